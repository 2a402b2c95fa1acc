/*
 * Binds the host's editor calls to the frame: construction registers with the effect and takes the
 * component library, which destruction releases. idle repaints the frame; doIdleStuff, called on
 * each turn of a control's tracking loop, runs that repaint, a paint-only event pump and the
 * host's idle at most once per period. Keys and the wheel go to the frame, and edit brackets go to
 * an AudioEffectX owner.
 */
#include "gui/AEffGUIEditor.h"

#include "gui/CDrawContext.h"
#include "gui/CFrame.h"
#include "host/AudioEffectX.h"
#include "platform/WindowSystem.h"

VstInt32 AEffGUIEditor::knobMode = kCircularMode;

namespace {

constexpr std::uint32_t kEarlySleepMilliseconds = 4;
constexpr std::uint32_t kIdlePeriodMilliseconds = 100;
constexpr std::uint32_t kIdleMarginMilliseconds = 50;

}  // namespace

AEffGUIEditor::AEffGUIEditor(AudioEffect* owner) : AEffEditor(owner) {
    // Seeds the deadline with the current tick, so the first doIdleStuff is not early and runs the
    // idle work at once.
    lLastTicks = getTicks();
    if (effect != nullptr) {
        effect->setEditor(this);
    }
    // The frames' drag and drop needs the component library.
    if (platform::windowSystem().initComponentLibrary()) {
        componentLibrary = &platform::windowSystem();
    }
}

AEffGUIEditor::~AEffGUIEditor() {
    if (componentLibrary != nullptr) {
        componentLibrary->exitComponentLibrary();
    }
}

bool AEffGUIEditor::getRect(ERect** rectOut) {
    if (rectOut == nullptr) {
        return false;
    }
    *rectOut = &rect;
    return true;
}

void AEffGUIEditor::idle() {
    // The host's idle inside doIdleStuff may idle the editor again: the
    // repaint already ran.
    if (inIdleStuff) {
        return;
    }
    AEffEditor::idle();
    if (frame != nullptr) {
        frame->idle();
    }
}

bool AEffGUIEditor::onKeyDown(VstKeyCode& keyCode) {
    return frame != nullptr && frame->onKeyDown(keyCode) == 1;
}

bool AEffGUIEditor::onKeyUp(VstKeyCode& keyCode) {
    return frame != nullptr && frame->onKeyUp(keyCode) == 1;
}

bool AEffGUIEditor::onWheel(float distance) {
    if (frame == nullptr) {
        return false;
    }
    // A temporary context only to read the pointer position; forget drops it after the frame has
    // handled the wheel.
    CDrawContext* context = new CDrawContext(frame, nullptr, systemWindow);
    CPoint where;
    context->getMouseLocation(where);
    const bool handled = frame->onWheel(context, where, distance);
    context->forget();
    return handled;
}

bool AEffGUIEditor::setKnobMode(VstInt32 mode) {
    knobMode = mode;
    return true;
}

void AEffGUIEditor::setParameter(VstInt32 /*index*/, float /*value*/) {}

void AEffGUIEditor::beginEdit(VstInt32 index) {
    if (auto* owner = dynamic_cast<AudioEffectX*>(effect)) {
        owner->beginEdit(index);
    }
}

void AEffGUIEditor::endEdit(VstInt32 index) {
    if (auto* owner = dynamic_cast<AudioEffectX*>(effect)) {
        owner->endEdit(index);
    }
}

void AEffGUIEditor::doIdleStuff() {
    std::uint32_t now = getTicks();
    // lLastTicks holds the next deadline. Example: deadline 1000, now 930 becomes 934 after the 4
    // ms sleep, which is below 950, so nothing runs; from 950 on the work runs.
    if (now < lLastTicks) {
        // Early: a short sleep keeps a mouse loop from spinning, and the idle
        // work waits for the last part of the period.
        wait(kEarlySleepMilliseconds);
        now += kEarlySleepMilliseconds;
        if (now < lLastTicks - kIdleMarginMilliseconds) {
            return;
        }
    }
    idle();
    platform::windowSystem().pumpEvents(platform::PumpMode::kPaintOnly);
    // The next deadline counts from now, including any sleep just taken.
    lLastTicks = now + kIdlePeriodMilliseconds;
    inIdleStuff = true;
    if (effect != nullptr) {
        effect->masterIdle();
    }
    inIdleStuff = false;
}

void AEffGUIEditor::wait(std::uint32_t milliseconds) {
    platform::windowSystem().sleep(milliseconds);
}

std::uint32_t AEffGUIEditor::getTicks() {
    return platform::windowSystem().ticks();
}
