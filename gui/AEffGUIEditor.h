#pragma once
// The editor as the host sees it, bound to the toolkit: owns the editor
// rectangle and the frame, repaints the frame's dirty views when the host
// idles the editor, keeps the host and the frame running while a control
// tracks the mouse (doIdleStuff), passes the controls' begin-edit and
// end-edit notifications on to the effect, hands keys to the frame and keeps
// the knob mode shared by every editor of the module.
#include <cstdint>

#include "host/AEffEditor.h"

class AudioEffect;
class CFrame;
namespace platform {
class WindowSystem;
}

// Dragging styles of the knobs (editor-wide, see setKnobMode).
enum : VstInt32 { kCircularMode = 0, kLinearMode = 2 };

class AEffGUIEditor : public AEffEditor {
public:
    explicit AEffGUIEditor(AudioEffect* effect);
    ~AEffGUIEditor() override;

    // Stores the address of rect; true.
    bool getRect(ERect** rect) override;
    // Repaints the frame's dirty views, unless called back from the host's
    // idle inside doIdleStuff.
    void idle() override;
    // True when the frame handled the key (focus view, modal view, tab).
    bool onKeyDown(VstKeyCode& keyCode) override;
    bool onKeyUp(VstKeyCode& keyCode) override;
    // A wheel turn at the pointer's position.
    bool onWheel(float distance) override;
    // Stores the mode for every editor of the module; true.
    bool setKnobMode(VstInt32 mode) override;

    // A parameter changed in the effect; the toolkit editor does nothing.
    virtual void setParameter(VstInt32 index, float value);
    // The effect's beginEdit and endEdit with the index unchanged.
    virtual void beginEdit(VstInt32 index);
    virtual void endEdit(VstInt32 index);
    // Called on every turn of a control's mouse-tracking loop: sleeps 4 ms
    // when called early; at most every 100 ms (once the last 50 ms of the
    // period have begun) runs idle, a pending paint and the host's idle.
    virtual void doIdleStuff();

    // Sleeps the calling thread.
    void wait(std::uint32_t milliseconds);
    // The system's millisecond tick count (wrapping).
    std::uint32_t getTicks();
    static VstInt32 getKnobMode() { return knobMode; }
    CFrame* getFrame() const { return frame; }

protected:
    ERect rect{0, 0, 0, 0};
    std::uint32_t lLastTicks = 0;
    bool inIdleStuff = false;
    CFrame* frame = nullptr;

    static VstInt32 knobMode;

private:
    // The window system whose component library this editor initialised.
    platform::WindowSystem* componentLibrary = nullptr;
};
