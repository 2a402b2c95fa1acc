// MIDI through the atom input: control changes move the controls through the
// controller map and are reported on the atom output; a learn started from
// the panel (through the UI-side stand-in's messages) binds the controller;
// the bindings travel in the host's project through the state extension.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "lv2/Lv2PanelProxy.h"
#include "params/MidiCcMap.h"
#include "tests/lv2/Lv2TestHost.h"

namespace {

constexpr std::uint32_t kFrames = 64;

// The UI's writes, as a host would receive them.
struct Written {
    std::uint32_t port;
    std::uint32_t protocol;
    std::vector<std::uint8_t> bytes;
};

void recordWrite(LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t protocol, const void* buffer) {
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    static_cast<std::vector<Written>*>(controller)->push_back({port, protocol, {bytes, bytes + size}});
}

struct CcCase {
    std::uint8_t status;
    std::uint8_t controller;
    std::uint8_t data;
    std::int32_t moved;  // parameter, or -1 for none
};

}  // namespace

TEST(Lv2MidiTest, ControlChangesMoveTheirParametersAndAreReported) {
    const CcCase cases[] = {
        {0xBF, 20, 127, kInputVolume},  // channel 16
        {0xB0, 21, 0, kDecay},
        {0xB3, 64, 64, kKick},
        {0xB0, 0, 100, -1},    // bank select is never used
        {0xB0, 123, 100, -1},  // all notes off
        {0x90, 21, 100, -1},   // a note, not a control change
        {0xB0, 90, 100, -1},   // nothing bound
    };
    for (const CcCase& c : cases) {
        Lv2TestHost host(48000.0);
        ASSERT_TRUE(host.ok());
        host.activate();
        host.run(kFrames);
        host.addMidi(c.status, c.controller, c.data);
        host.run(kFrames);
        const auto reports = host.parameterReports();
        if (c.moved < 0) {
            EXPECT_TRUE(reports.empty()) << "status " << int(c.status) << " cc " << int(c.controller);
        } else {
            ASSERT_EQ(reports.size(), 1u) << "cc " << int(c.controller);
            EXPECT_EQ(reports[0].first, c.moved);
            EXPECT_EQ(reports[0].second, MidiCcMap::controllerValue(c.data));
        }
    }
}

TEST(Lv2MidiTest, LearnFromThePanelBindsTheNextController) {
    Lv2TestHost host(48000.0);
    ASSERT_TRUE(host.ok());
    host.activate();
    std::vector<Written> written;
    Lv2PanelProxy panel(host.urids(), &recordWrite, &written, nullptr);
    host.run(kFrames);  // the first run reports the learn state
    std::array<std::int32_t, kNumParams> bindings{};
    bool learning = true;
    ASSERT_TRUE(host.learnReport(learning, bindings));
    EXPECT_FALSE(learning);
    EXPECT_EQ(bindings[kDamp], 22);

    // The panel's menu: "MIDI Learn" on Damp.
    panel.startMidiLearn(kDamp);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].port, lv2ports::kControlIn);
    EXPECT_EQ(written[0].protocol, host.urids().atomEventTransfer);
    host.addAtom(reinterpret_cast<const LV2_Atom*>(written[0].bytes.data()));
    host.run(kFrames);
    ASSERT_TRUE(host.learnReport(learning, bindings));
    EXPECT_TRUE(learning);

    // The controller moved next is bound and sets Damp at once.
    host.addMidi(0xB5, 7, 100);
    host.run(kFrames);
    ASSERT_TRUE(host.learnReport(learning, bindings));
    EXPECT_FALSE(learning);
    EXPECT_EQ(bindings[kDamp], 7);
    EXPECT_EQ(bindings[kInputVolume], 20) << "learning takes nothing from other parameters";

    // The reports reach the panel: it shows the binding and the value, and
    // writes the value to the host's Damp port so the host shows it too.
    written.clear();
    const auto* sequence = reinterpret_cast<const LV2_Atom_Sequence*>(host.notifyBuffer());
    LV2_ATOM_SEQUENCE_FOREACH (sequence, event) {
        panel.dspMessage(&event->body);
    }
    EXPECT_FALSE(panel.isMidiLearning());
    EXPECT_EQ(panel.midiBinding(kDamp), 7);
    EXPECT_EQ(panel.getParameter(kDamp), MidiCcMap::controllerValue(100));
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].port, lv2ports::kFirstControl + kDamp);
    float portValue = 0.0f;
    std::memcpy(&portValue, written[0].bytes.data(), sizeof(portValue));
    EXPECT_EQ(portValue, MidiCcMap::controllerValue(100));

    // The echo into the port does not apply the value twice (a kick would restart).
    host.control(kDamp) = portValue;
    host.run(kFrames);
    EXPECT_TRUE(host.parameterReports().empty());

    // Clearing from the panel's menu.
    written.clear();
    panel.clearMidiBinding(kDamp);
    ASSERT_EQ(written.size(), 1u);
    host.addAtom(reinterpret_cast<const LV2_Atom*>(written[0].bytes.data()));
    host.addMidi(0xB0, 7, 1);
    host.run(kFrames);
    EXPECT_TRUE(host.parameterReports().empty());
    ASSERT_TRUE(host.learnReport(learning, bindings));
    EXPECT_EQ(bindings[kDamp], 0);
}

TEST(Lv2MidiTest, BindingsTravelWithTheProject) {
    std::string mapText;
    Lv2TestHost saving(48000.0);
    ASSERT_TRUE(saving.ok());
    saving.activate();
    std::vector<Written> written;
    Lv2PanelProxy panel(saving.urids(), &recordWrite, &written, nullptr);
    panel.startMidiLearn(kDecay);
    saving.addAtom(reinterpret_cast<const LV2_Atom*>(written[0].bytes.data()));
    saving.addMidi(0xB0, 99, 5);
    saving.run(kFrames);
    ASSERT_TRUE(saving.saveState());

    // Another machine: its own map file (none), the project's bindings.
    Lv2TestHost opening(44100.0);
    ASSERT_TRUE(opening.ok());
    ASSERT_TRUE(opening.restoreState(saving));
    opening.activate();
    opening.run(kFrames);  // the first run reports every value
    opening.addMidi(0xB0, 99, 127);
    opening.run(kFrames);
    const auto reports = opening.parameterReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].first, kDecay);
    EXPECT_EQ(reports[0].second, 1.0f);
}
