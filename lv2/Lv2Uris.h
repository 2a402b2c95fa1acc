#pragma once
// The names Quorl's LV2 bundle is known by, and the port layout that the DSP,
// the UI and the Turtle generator share. Ours alone: ferrowind.example is a
// reserved name nobody else can own.
#include <cstdint>

#include "params/ParameterIndex.h"

namespace lv2uris {

inline constexpr char kPlugin[] = "http://ferrowind.example/lv2/quorl";
inline constexpr char kUi[] = "http://ferrowind.example/lv2/quorl#ui";
inline constexpr char kNamespace[] = "http://ferrowind.example/lv2/quorl#";

// Messages on the atom ports (objects of these types) and their keys.
inline constexpr char kLearnStart[] = "http://ferrowind.example/lv2/quorl#LearnStart";
inline constexpr char kLearnCancel[] = "http://ferrowind.example/lv2/quorl#LearnCancel";
inline constexpr char kBindingClear[] = "http://ferrowind.example/lv2/quorl#BindingClear";
inline constexpr char kStateRequest[] = "http://ferrowind.example/lv2/quorl#StateRequest";
inline constexpr char kParameterChange[] = "http://ferrowind.example/lv2/quorl#ParameterChange";
inline constexpr char kLearnState[] = "http://ferrowind.example/lv2/quorl#LearnState";
inline constexpr char kParameter[] = "http://ferrowind.example/lv2/quorl#parameter";
inline constexpr char kValue[] = "http://ferrowind.example/lv2/quorl#value";
inline constexpr char kLearning[] = "http://ferrowind.example/lv2/quorl#learning";
inline constexpr char kBindings[] = "http://ferrowind.example/lv2/quorl#bindings";

// Binaries inside Quorl.lv2. The DSP keeps the module's name, so its MIDI map
// file is Quorl.dat as beside the VST 2 module.
inline constexpr char kDspBinary[] = "Quorl.so";
inline constexpr char kUiBinary[] = "Quorl_ui.so";

}  // namespace lv2uris

// Port indices: audio in and out, the ten controls in parameter order, the
// atom input (MIDI and the UI's messages) and the atom output (reports).
namespace lv2ports {

inline constexpr std::uint32_t kAudioIn = 0;
inline constexpr std::uint32_t kAudioOut = 1;
inline constexpr std::uint32_t kFirstControl = 2;
inline constexpr std::uint32_t kControlIn = kFirstControl + kNumParams;
inline constexpr std::uint32_t kNotifyOut = kControlIn + 1;
inline constexpr std::uint32_t kCount = kNotifyOut + 1;
// Room the generator asks hosts to give the atom ports: a report of every
// parameter and the bindings fits easily.
inline constexpr std::uint32_t kAtomBufferBytes = 8192;

constexpr bool isControl(std::uint32_t port) {
    return port >= kFirstControl && port < kControlIn;
}

}  // namespace lv2ports
