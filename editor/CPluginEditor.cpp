#include "editor/CPluginEditor.h"

#include <bit>
#include <cstdio>

#include "editor/PanelLayout.h"
#include "editor/PanelPlugin.h"
#include "gui/CAnimKnob.h"
#include "gui/CBitmap.h"
#include "gui/CDrawContext.h"
#include "gui/CFrame.h"
#include "gui/CKickButton.h"
#include "gui/COptionMenu.h"
#include "gui/CSplashScreen.h"
#include "gui/CTextLabel.h"
#include "params/ParameterInfo.h"
#include "platform/WindowSystem.h"

namespace {

// The buttons and modifier keys at this moment, as a drawing context reads
// them; the idle pass has no context to ask.
std::int32_t currentMouseButtons() {
    return platform::windowSystem().mouseButtons();
}

constexpr char kLearnPrompt[] = "Waiting for incoming MIDI data...";
constexpr char kNoDescription[] = "";

constexpr std::int32_t kKnobFrames = 97;
constexpr std::int32_t kKnobFrameHeight = 40;
constexpr std::int32_t kKickFrameHeight = 48;
constexpr float kKnobDefaultValue = 0.5f;

constexpr CRect toRect(const PanelRect& r) {
    return CRect(r.left, r.top, r.right, r.bottom);
}

// Kick strength grows from the button's left edge: 0 there, 1 at its right edge.
constexpr std::int32_t kKickLeftEdge = kPanelKick.left;
constexpr double kKickStrengthPerPixel = static_cast<double>(0.02f);

// The popup's entries; the chosen index counts the separator.
constexpr std::int32_t kPopupEntryParameter = 0;
constexpr std::int32_t kPopupEntryBinding = 1;
constexpr std::int32_t kPopupEntryLearn = 3;
constexpr std::int32_t kMidiMenuStyle = k3DIn | kCheckStyle | kMultipleCheckStyle;

constexpr std::size_t kValueTextCapacity = 16;
constexpr std::size_t kPopupTextCapacity = 64 + 16;

void formatValueText(std::int32_t tag, float value, char (&text)[kValueTextCapacity]) {
    const double v = value;
    int written = 0;
    switch (tag) {
        case kDecay:
            written = std::snprintf(text, sizeof(text), "%3.2f Sec.", v * 13.0 + 2.0);
            break;
        case kOutputMix:
            written = std::snprintf(text, sizeof(text), "%3.f/%3.f %%", 100.0 - v * 100.0, v * 100.0);
            break;
        default:
            written = std::snprintf(text, sizeof(text), "%3.2f %%", v * 100.0);
            break;
    }
    if (written < 0) {
        text[0] = '\0';
    }
}

}  // namespace

CPluginEditor::CPluginEditor(PanelPlugin* owner) : AEffGUIEditor(owner), plugin(owner) {
    for (auto& slot : pendingValues) {
        slot.store(kNoPendingValue, std::memory_order_relaxed);
    }
    backgroundBitmap = new CBitmap(kBackgroundBitmapId);
    // The host sizes its window from this before any open. A picture that did
    // not load must still leave a panel the user can see and use.
    std::int32_t width = backgroundBitmap->getWidth();
    std::int32_t height = backgroundBitmap->getHeight();
    if (width <= 0 || height <= 0) {
        width = kPanelWidth;
        height = kPanelHeight;
    }
    rect.top = 0;
    rect.left = 0;
    rect.bottom = static_cast<std::int16_t>(height);
    rect.right = static_cast<std::int16_t>(width);
}

CPluginEditor::~CPluginEditor() {
    close();
    busyDepth = 0;
    releaseRetiredFrames();
    backgroundBitmap->forget();
}

CControl* CPluginEditor::getControl(std::int32_t index) const {
    return frame != nullptr && isParameterIndex(index) ? controls[index] : nullptr;
}

bool CPluginEditor::open(void* ptr) {
    if (frame != nullptr) {
        close();
    }
    releaseRetiredFrames();
    systemWindow = ptr;

    // The knobs read the plug-in's values below; a change handed over from
    // here on is applied at the next idle pass, even if the knob read it too.
    for (auto& slot : pendingValues) {
        slot.store(kNoPendingValue, std::memory_order_relaxed);
    }
    const CRect size(0, 0, rect.right, rect.bottom);
    auto* newFrame = new CFrame(size, ptr, this);
    newFrame->setBackground(backgroundBitmap);
    buildPanel(newFrame);
    setKnobMode(kLinearMode);
    frame = newFrame;
    return true;
}

void CPluginEditor::buildPanel(CFrame* newFrame) {
    auto* aboutBitmap = new CBitmap(kAboutBitmapId);
    auto* knobBitmap = new CBitmap(kKnobBitmapId);
    auto* kickBitmap = new CBitmap(kKickBitmapId);
    const CPoint origin(0, 0);

    for (const PanelKnob& place : kPanelKnobs) {
        auto* knob = new CAnimKnob(toRect(place.rect), this, place.parameter, kKnobFrames, kKnobFrameHeight,
                                   knobBitmap, origin);
        controls[place.parameter] = knob;
        knob->setValue(plugin->getParameter(place.parameter));
        knob->setDefaultValue(kKnobDefaultValue);
        knob->setTransparency(true);
        newFrame->addView(knob);
    }

    auto* kick = new CKickButton(toRect(kPanelKick), this, kKick, kKickFrameHeight, kickBitmap, origin);
    controls[kKick] = kick;
    newFrame->addView(kick);

    const CRect aboutArea(0, 0, aboutBitmap->getWidth(), aboutBitmap->getHeight());
    splash = new CSplashScreen(toRect(kPanelAboutSpot), this, kControlTagSplash, aboutBitmap, aboutArea, origin);
    splash->setTransparency(true);
    newFrame->addView(splash);

    valueLabel = new CTextLabel(toRect(kPanelReadOut), nullptr, nullptr, 0);
    valueLabel->setFont(kNormalFontSmall);
    valueLabel->setFontColor(kWhiteCColor);
    valueLabel->setBackColor(kBlackCColor);
    valueLabel->setFrameColor(kGreyCColor);
    valueLabel->setHoriAlign(kCenterText);

    descriptionLabel = new CTextLabel(toRect(kPanelDescription), nullptr, nullptr, 0);
    descriptionLabel->setFont(kNormalFontSmall);
    descriptionLabel->setFontColor(kBlackCColor);
    descriptionLabel->setTransparency(true);
    descriptionLabel->setHoriAlign(kLeftText);
    newFrame->addView(descriptionLabel);
    shownDescription = kNoDescription;

    aboutBitmap->forget();
    knobBitmap->forget();
    kickBitmap->forget();
}

void CPluginEditor::close() {
    CFrame* closing = frame;
    // Null first: passes and updates that arrive from here on do nothing.
    frame = nullptr;
    if (closing != nullptr) {
        // The read-out is not always on the frame; the frame releases it only then.
        if (!valueLabelShown) {
            valueLabel->forget();
        }
        if (busyDepth > 0) {
            // A mouse loop or the popup still runs on this frame further up
            // the stack: take it off the screen now, destroy it later.
            closing->setOpenFlag(false);
            retiredFrames.push_back(closing);
        } else {
            delete closing;
        }
    }
    for (CControl*& control : controls) {
        control = nullptr;
    }
    splash = nullptr;
    descriptionLabel = nullptr;
    valueLabel = nullptr;
    shownDescription = nullptr;
    valueLabelIdles = 0;
    valueLabelShown = false;
    AEffGUIEditor::close();
}

void CPluginEditor::releaseRetiredFrames() {
    if (busyDepth > 0) {
        return;
    }
    for (CFrame* retired : retiredFrames) {
        delete retired;
    }
    retiredFrames.clear();
}

void CPluginEditor::idle() {
    if (frame == nullptr || !frame->isOpen()) {
        if (busyDepth == 0) {
            releaseRetiredFrames();
        }
        return;
    }
    ++busyDepth;
    // Input the window system still holds goes first: a press must reach its
    // control (and open its gesture) before this pass reacts to the button
    // being down, on every window system and whatever the timing.
    frame->deliverPendingInput();
    if (frame == nullptr || !frame->isOpen()) {
        --busyDepth;
        releaseRetiredFrames();
        return;
    }
    CPoint where;
    frame->getCurrentLocation(where);

    // Hover: the first control under the pointer, edges included.
    bool overControl = false;
    for (std::int32_t i = 0; i < kNumParams && frame != nullptr; ++i) {
        CRect area;
        controls[i]->getViewSize(area);
        if (!where.isInside(area)) {
            continue;
        }
        overControl = true;
        showDescription(kParameterDescriptions[i]);
        if (currentMouseButtons() == kRButton) {
            runMidiPopup(i, where);
        }
        break;
    }
    if (frame != nullptr && !overControl) {
        showDescription(plugin->isMidiLearning() ? kLearnPrompt : kNoDescription);
    }

    // The read-out stays for a fixed number of passes after the last change.
    if (frame != nullptr && valueLabelShown && ++valueLabelIdles > kValueLabelIdleLimit) {
        frame->removeView(valueLabel, false);
        valueLabelShown = false;
        frame->setDirty(true);
    }

    if (frame != nullptr) {
        kickStep(where, true);
    }

    if (frame != nullptr) {
        applyPendingValues();
        AEffGUIEditor::idle();
    }
    --busyDepth;
    releaseRetiredFrames();
}

void CPluginEditor::kickStep(const CPoint& where, bool mayKick) {
    // Kick: a left press over the button kicks once, with a strength from
    // where it was hit; anything else over the button re-arms it.
    if (controls[kKick] == nullptr || !controls[kKick]->hitTest(where, -1)) {
        return;
    }
    if (currentMouseButtons() == kLButton) {
        // The button being down is not enough: until its press has reached
        // the panel (a message still on its way), kicking here would hand the
        // button a lit value before its gesture starts, and the gesture would
        // then show the button dark while held.
        if (mayKick && CFrame::isPressInProgress() && plugin->getParameter(kKick) == 0.0f) {
            const auto strength = static_cast<float>((where.h - kKickLeftEdge) * kKickStrengthPerPixel);
            plugin->setParameter(kKick, strength);
        }
    } else if (plugin->getParameter(kKick) != 0.0f) {
        plugin->setParameter(kKick, 0.0f);
    }
}

void CPluginEditor::showDescription(const char* text) {
    if (text == shownDescription) {
        return;
    }
    shownDescription = text;
    descriptionLabel->setText(text);
    descriptionLabel->setValue(text[0] != '\0' ? 1.0f : 0.0f);
    descriptionLabel->setDirty(true);
}

void CPluginEditor::runMidiPopup(std::int32_t index, const CPoint& where) {
    // One popup at a time: a pass that runs while the native popup is open
    // (the platform keeps dispatching host timers) opens no second one.
    if (popupMenu != nullptr) {
        return;
    }
    char name[64] = {};
    plugin->getParameterName(index, name);
    char parameterEntry[kPopupTextCapacity];
    std::snprintf(parameterEntry, sizeof(parameterEntry), "Parameter: %s", name);
    char binding[16] = "Not Set";
    const std::int32_t cc = plugin->midiBinding(index);
    if (cc >= 1) {
        std::snprintf(binding, sizeof(binding), "%i", static_cast<int>(cc));
    }
    char bindingEntry[kPopupTextCapacity];
    std::snprintf(bindingEntry, sizeof(bindingEntry), "MIDI CC#: %s", binding);

    CFrame* menuFrame = frame;
    const CRect at(where.h, where.v, where.h, where.v);
    popupMenu = new COptionMenu(at, this, kControlTagPopup, nullptr, nullptr, kMidiMenuStyle);
    popupMenu->setFont(kNormalFont);
    popupMenu->setFontColor(kWhiteCColor);
    popupMenu->setBackColor(kRedCColor);
    popupMenu->setFrameColor(kWhiteCColor);
    popupMenu->setHoriAlign(kLeftText);
    popupMenu->addEntry(parameterEntry);
    popupMenu->addEntry(bindingEntry);
    popupMenu->addEntry("-");
    popupMenu->addEntry("MIDI Learn");

    // Our own reference keeps the menu alive should the host close the
    // editor while the popup is open.
    COptionMenu* menu = popupMenu;
    menu->remember();
    menuFrame->addView(menu);
    menu->takeFocus(nullptr);
    const std::int32_t result = menu->getLastResult();
    menuFrame->removeView(menu, true);
    menu->forget();
    popupMenu = nullptr;

    switch (result) {
        case kPopupEntryParameter:
            plugin->cancelMidiLearn();
            break;
        case kPopupEntryBinding:
            plugin->clearMidiBinding(index);
            break;
        case kPopupEntryLearn:
            plugin->startMidiLearn(index);
            break;
        default:
            break;  // dismissed
    }
}

void CPluginEditor::setParameter(VstInt32 index, float value) {
    if (static_cast<std::uint32_t>(index) >= static_cast<std::uint32_t>(kNumParams)) {
        return;
    }
    pendingValues[index].store(std::bit_cast<std::uint32_t>(value), std::memory_order_relaxed);
}

void CPluginEditor::applyPendingValues() {
    for (std::int32_t i = 0; i < kNumParams; ++i) {
        const std::uint32_t bits = pendingValues[i].exchange(kNoPendingValue, std::memory_order_relaxed);
        if (bits != kNoPendingValue && controls[i] != nullptr) {
            // The control repaints at the frame's next update if its picture changes.
            controls[i]->setValue(std::bit_cast<float>(bits));
        }
    }
}

void CPluginEditor::beginEdit(VstInt32 index) {
    ++busyDepth;
    AEffGUIEditor::beginEdit(index);
}

void CPluginEditor::endEdit(VstInt32 index) {
    // The popup ends with an end edit that no begin edit opened.
    if (index != kControlTagPopup && busyDepth > 0) {
        --busyDepth;
    }
    // A kick released over the button is re-armed inside its gesture, so the
    // host sees Kick back at 0 before the gesture ends. Released elsewhere,
    // the kick stays up and the button, which ends every gesture dark, shows
    // it again.
    if (index == kKick && frame != nullptr && frame->isOpen() && controls[kKick] != nullptr) {
        CPoint where;
        frame->getCurrentLocation(where);
        kickStep(where, false);
        controls[kKick]->setValue(plugin->getParameter(kKick));
    }
    AEffGUIEditor::endEdit(index);
}

void CPluginEditor::valueChanged(CDrawContext*, CControl* control) {
    const std::int32_t tag = control->getTag();
    if (static_cast<std::uint32_t>(tag) <= static_cast<std::uint32_t>(kOutputMix)) {
        const float value = control->getValue();
        char text[kValueTextCapacity];
        formatValueText(tag, value, text);
        showValueText(text);
        plugin->setParameter(tag, value);
    }
    control->setDirty(true);
}

void CPluginEditor::showValueText(const char* text) {
    // A gesture that outlives a close still changes its parameter, unseen.
    if (frame == nullptr) {
        return;
    }
    if (!valueLabelShown) {
        frame->addView(valueLabel);
        valueLabelShown = true;
    }
    valueLabelIdles = 0;
    valueLabel->setText(text);
    valueLabel->setDirty(true);
}
