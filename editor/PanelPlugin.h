#pragma once
// The effect object as the panel needs it: the parameters (through the
// effect base), the gesture brackets, and the MIDI learn commands and state
// its menu shows. The VST 2 plug-in is one; a plug-in format whose panel
// lives apart from its sound (LV2) gives the panel a stand-in that turns
// these calls into messages.
#include "host/AudioEffectX.h"

class PanelPlugin : public AudioEffectX {
public:
    PanelPlugin(audioMasterCallback host, VstInt32 programCount, VstInt32 paramCount);
    ~PanelPlugin() override;

    // MIDI learn, on the user-interface thread while MIDI may arrive on another.
    virtual void startMidiLearn(VstInt32 index) = 0;
    virtual void cancelMidiLearn() = 0;
    virtual void clearMidiBinding(VstInt32 index) = 0;
    virtual bool isMidiLearning() const = 0;
    // The controller bound to a parameter; 0 when none.
    virtual VstInt32 midiBinding(VstInt32 index) const = 0;
};
