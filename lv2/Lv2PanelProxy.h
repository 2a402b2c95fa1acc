#pragma once
// Stands in for the plug-in object on the UI side of an LV2 plug-in, where
// the sound runs apart from the panel: the panel's parameter changes become
// writes to the control ports, its MIDI learn commands messages on the atom
// input, and its gestures touch notifications; what the host and the DSP
// report (port values, MIDI moves, learn state) becomes parameter changes
// and learn state the panel reads. User-interface thread only.
#include <array>
#include <cstdint>

#include <lv2/atom/atom.h>
#include <lv2/ui/ui.h>

#include "editor/PanelPlugin.h"
#include "lv2/Lv2Urids.h"
#include "params/ParameterIndex.h"

class AEffGUIEditor;

class Lv2PanelProxy : public PanelPlugin {
public:
    // touch may be null when the host offers none.
    Lv2PanelProxy(const Lv2Urids& urids, LV2UI_Write_Function write, LV2UI_Controller controller,
                  const LV2UI_Touch* touch);
    // Destroys the panel still attached.
    ~Lv2PanelProxy() override;

    // From the host: a control port's value (no write back).
    void portValue(std::uint32_t port, float value);
    // From the DSP, through the notify port.
    void dspMessage(const LV2_Atom* atom);
    // Asks the DSP for its values and learn state.
    void requestState();

    // The panel's side.
    void setEditor(AEffEditor* newEditor) override;
    void processReplacing(float**, float**, VstInt32) override {}
    void setParameter(VstInt32 index, float value) override;
    float getParameter(VstInt32 index) override;
    void getParameterName(VstInt32 index, char* text) override;
    bool beginEdit(VstInt32 index) override;
    bool endEdit(VstInt32 index) override;
    void startMidiLearn(VstInt32 index) override;
    void cancelMidiLearn() override;
    void clearMidiBinding(VstInt32 index) override;
    bool isMidiLearning() const override { return learning; }
    VstInt32 midiBinding(VstInt32 index) const override;

private:
    // Sets the value the panel shows, and writes it to the port when asked.
    void showValue(VstInt32 index, float value, bool writePort);
    void sendMessage(LV2_URID type, VstInt32 parameter);
    void touch(VstInt32 index, bool grabbed);

    const Lv2Urids& urids;
    LV2UI_Write_Function write;
    LV2UI_Controller controller;
    const LV2UI_Touch* touchFeature;
    AEffGUIEditor* panel = nullptr;
    std::array<float, kNumParams> values{};
    std::array<std::int32_t, kNumParams> bindings{};
    bool learning = false;
};
