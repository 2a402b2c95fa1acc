/*
 * Draws a momentary button and tracks a press on it. draw picks the strip frame from the value.
 * mouse flips the value away from its entry state while the left button is held inside the view
 * and reports each change to the listener inside a beginEdit/endEdit bracket. On release it sets
 * the value back to zero.
 */
#include "gui/CKickButton.h"

#include <cstring>

#include "gui/CBitmap.h"
#include "gui/CControlListener.h"
#include "gui/CDrawContext.h"

CKickButton::CKickButton(const CRect& size_, CControlListener* listener_, std::int32_t tag_,
                         std::int32_t heightOfOneImage_, CBitmap* background, const CPoint& offset_)
    : CControl(size_, listener_, tag_, background), offset(offset_), heightOfOneImage(heightOfOneImage_) {}

CKickButton::CKickButton(const CRect& size_, CControlListener* listener_, std::int32_t tag_, CBitmap* background,
                         const CPoint& offset_)
    : CKickButton(size_, listener_, tag_, size_.getHeight(), background, offset_) {}

bool CKickButton::isTypeOf(const char* name) const {
    return std::strcmp(name, "CKickButton") == 0 || CControl::isTypeOf(name);
}

void CKickButton::draw(CDrawContext* context) {
    CPoint source = offset;
    bounceValue();
    // A height of zero or less never moves the source, so the first frame is shown for every
    // value.
    if (value != 0.0f && heightOfOneImage > 0) {
        source.v += heightOfOneImage;
    }
    if (pBackground != nullptr) {
        if (bTransparencyEnabled) {
            pBackground->drawTransparent(context, size, source);
        } else {
            pBackground->draw(context, size, source);
        }
    }
    setDirty(false);
}

void CKickButton::mouse(CDrawContext* context, CPoint& where, std::int32_t buttons) {
    if (!bMouseEnabled) {
        return;
    }
    // -1 asks the context for the buttons; with no context none count, and the press is ignored
    // below.
    if (buttons == -1) {
        buttons = context != nullptr ? context->getMouseButtons() : 0;
    }
    if (modifierClickConsumed(context, buttons)) {
        return;
    }
    if ((buttons & kLButton) == 0) {
        return;
    }
    TrackingScope scope(*this);
    if (!scope.entered()) {
        return;
    }
    const float entry = value;
    // The pressed state is the opposite of the entry state: an entry of 0 gives 1, and any other
    // entry gives 0.
    const float pressed = entry == 0.0f ? 1.0f : 0.0f;
    beginEdit();
    // Tracking runs only while exactly the left button is down, with no modifier; otherwise the
    // press counts once, at once.
    if (context != nullptr && context->getMouseButtons() == kLButton) {
        CPoint current = where;
        do {
            // Edges count as inside: a point on size.right or size.bottom still shows the pressed
            // state.
            const bool inside =
                size.left <= current.h && current.h <= size.right && size.top <= current.v && current.v <= size.bottom;
            value = inside ? pressed : entry;
            if (isDirty() && listener != nullptr) {
                listener->valueChanged(context, this);
            }
            if (!trackingTurn(context, current)) {
                break;
            }
        } while (context->getMouseButtons() == kLButton);
    } else {
        value = pressed;
        if (listener != nullptr) {
            listener->valueChanged(context, this);
        }
    }
    // The release reports zero unless the button was detached while tracking.
    value = 0.0f;
    if (listener != nullptr && !isDetachedWhileTracking()) {
        listener->valueChanged(context, this);
    }
    endEdit();
}
