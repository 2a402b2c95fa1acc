/*
 * Holds a control's value, range and tag, and counts it dirty while value differs from oldValue,
 * which setDirty forces apart or brings back together. Gestures reach the listener inside a
 * beginEdit/endEdit bracket sent through the frame. TrackingScope and trackingTurn keep that
 * bracket closed and stop the loop when the frame removes the control during the loop.
 */
#include "gui/CControl.h"

#include <cmath>
#include <cstring>

#include "gui/AEffGUIEditor.h"
#include "gui/CControlListener.h"
#include "gui/CDrawContext.h"
#include "gui/CFrame.h"

namespace {
// Any of these bits in the button word lets the listener claim the click.
constexpr std::int32_t kModifierBits = kShift | kControl | kAlt | kApple;
// The platform layer reports no double-click time; this is the shortest the
// toolkit accepts. Nothing in the editor asks for double clicks.
constexpr std::int32_t kDoubleClickMs = 250;
}  // namespace

// oldValue 1 against value 0 keeps a new control dirty until its first draw.
CControl::CControl(const CRect& size_, CControlListener* listener_, std::int32_t tag_, CBitmap* background)
    : CView(size_),
      listener(listener_),
      tag(tag_),
      oldValue(1.0f),
      defaultValue(0.5f),
      value(0.0f),
      vmin(0.0f),
      vmax(1.0f),
      wheelInc(0.1f),
      lastTicks(-1),
      delta(kDoubleClickMs),
      backOffset(0, 0) {
    setTransparency(false);
    setMouseEnabled(true);
    setBackground(background);
}

CControl::~CControl() = default;

bool CControl::isDirty() const {
    // A NaN on either side counts as a change.
    return value != oldValue || CView::isDirty();
}

void CControl::setDirty(bool val) {
    CView::setDirty(val);
    if (val) {
        // Picks a marker that value cannot equal: value -1 gets 0, anything else gets -1. Example:
        // value 0.3 sets oldValue to -1, so isDirty stays true until setDirty(false).
        oldValue = value == -1.0f ? 0.0f : -1.0f;
    } else {
        oldValue = value;
    }
}

bool CControl::removed(CView* parent) {
    if (tracking) {
        // endEdit later reads this flag to route through trackingEditor instead of the frame.
        detachedWhileTracking = true;
    }
    return CView::removed(parent);
}

bool CControl::isTypeOf(const char* name) const {
    return std::strcmp(name, "CControl") == 0 || CView::isTypeOf(name);
}

void CControl::doIdleStuff() {
    if (CFrame* frame = getFrame()) {
        frame->doIdleStuff();
    }
}

void CControl::beginEdit() {
    if (CFrame* frame = getFrame()) {
        frame->setFocusView(this);
        frame->beginEdit(tag);
    }
}

void CControl::endEdit() {
    if (detachedWhileTracking) {
        // The frame that held this control may be gone already; the editor
        // that heard the begin-edit still closes the bracket.
        if (trackingEditor != nullptr) {
            trackingEditor->endEdit(tag);
        }
        return;
    }
    if (CFrame* frame = getFrame()) {
        frame->endEdit(tag);
    }
}

void CControl::copyBackOffset() {
    backOffset = CPoint(size.left, size.top);
}

void CControl::bounceValue() {
    if (value > vmax) {
        value = vmax;
    } else if (value < vmin) {
        value = vmin;
    } else if (std::isnan(value)) {
        // A NaN would otherwise pass every test above and travel on to the
        // listener; the lower bound is the defined answer.
        value = vmin;
    }
}

bool CControl::checkDefaultValue(CDrawContext* context, std::int32_t buttons) {
    // Only a left click with exactly Control; any further modifier bit makes it an ordinary click.
    if (buttons != (kLButton | kControl)) {
        return false;
    }
    beginEdit();
    value = getDefaultValue();
    if (isDirty() && listener != nullptr) {
        listener->valueChanged(context, this);
    }
    endEdit();
    return true;
}

bool CControl::isDoubleClick() {
    CFrame* frame = getFrame();
    const auto ticks = static_cast<std::int32_t>(frame != nullptr ? frame->getTicks() : 0);
    // Example with delta 250: clicks at 1000, 1200 and 1300 give false, true, false, because a
    // detected pair resets lastTicks to 0.
    if (lastTicks > 0 && ticks < lastTicks + delta) {
        lastTicks = 0;
        return true;
    }
    lastTicks = ticks;
    return false;
}

bool CControl::modifierClickConsumed(CDrawContext* context, std::int32_t buttons) {
    return listener != nullptr && (buttons & kModifierBits) != 0 &&
           listener->controlModifierClicked(context, this, buttons) != 0;
}

bool CControl::trackingTurn(CDrawContext* context, CPoint& where) {
    if (detachedWhileTracking) {
        return false;
    }
    getMouseLocation(context, where);
    // doIdleStuff can run the host's idle, which may close the editor or remove this control, so
    // the flag is checked again.
    doIdleStuff();
    if (detachedWhileTracking) {
        return false;
    }
    const CFrame* frame = getFrame();
    return frame != nullptr && frame->isOpen();
}

// active is false when a loop is already running, so a nested scope changes nothing and its
// destructor undoes nothing.
CControl::TrackingScope::TrackingScope(CControl& control) : owner(control), active(!control.tracking) {
    if (active) {
        owner.tracking = true;
        owner.detachedWhileTracking = false;
        const CFrame* frame = owner.getFrame();
        owner.trackingEditor = frame != nullptr ? frame->getEditor() : nullptr;
        // Paired with forget in the destructor.
        owner.remember();
    }
}

CControl::TrackingScope::~TrackingScope() {
    if (active) {
        owner.tracking = false;
        owner.detachedWhileTracking = false;
        owner.trackingEditor = nullptr;
        owner.forget();
    }
}
