/*
 * Shows a bitmap as a splash image while its value is non-zero and toggles that value on left
 * clicks. Turning the value on opens a CSplashScreenView as the frame's modal view and notifies
 * the listener. unSplash turns the value off again and notifies the listener, but only if the
 * value was on. The bitmap is drawn opaque, alpha-blended or with plain transparency depending on
 * bitmapTransparency.
 */
#include "gui/CSplashScreen.h"

#include <cstring>

#include "gui/CBitmap.h"
#include "gui/CControlListener.h"
#include "gui/CDrawContext.h"
#include "gui/CFrame.h"
#include "gui/CSplashScreenView.h"

CSplashScreen::CSplashScreen(const CRect& size_, CControlListener* listener_, std::int32_t tag_, CBitmap* background,
                             const CRect& toDisplay_, const CPoint& offset_)
    : CControl(size_, listener_, tag_, background), toDisplay(toDisplay_), offset(offset_), bitmapTransparency(255) {}

bool CSplashScreen::isTypeOf(const char* name) const {
    return std::strcmp(name, "CSplashScreen") == 0 || CControl::isTypeOf(name);
}

void CSplashScreen::setBitmapTransparency(std::uint8_t val) {
    bitmapTransparency = val;
    // 255 means fully opaque, so any other level switches on transparent drawing.
    setTransparency(val != 255);
}

void CSplashScreen::drawPicture(CDrawContext* context, const CRect& dest, bool transparent) {
    CRect target = dest;
    if (!transparent) {
        pBackground->draw(context, target, offset);
    } else if (bitmapTransparency != 0) {
        pBackground->drawAlphaBlend(context, target, offset, bitmapTransparency);
    } else {
        pBackground->drawTransparent(context, target, offset);
    }
}

void CSplashScreen::draw(CDrawContext* context) {
    // The picture is drawn into the toDisplay rectangle, not the control's own size, and only
    // while the value is non-zero.
    if (value != 0.0f && pBackground != nullptr) {
        drawPicture(context, toDisplay, bTransparencyEnabled);
    }
    setDirty(false);
}

bool CSplashScreen::hitTest(const CPoint& where, std::int32_t buttons) {
    // Accepts only left-button hits, or hits where the buttons are not known (-1).
    return CControl::hitTest(where, buttons) && (buttons == -1 || (buttons & kLButton) != 0);
}

void CSplashScreen::mouse(CDrawContext* context, CPoint&, std::int32_t buttons) {
    if (!bMouseEnabled) {
        return;
    }
    if (buttons == -1) {
        buttons = context != nullptr ? context->getMouseButtons() : 0;
    }
    if (modifierClickConsumed(context, buttons)) {
        return;
    }
    if ((buttons & kLButton) == 0) {
        return;
    }
    // Each left click flips the value between 0 and 1; a click that turns it off returns without
    // notifying the listener.
    value = value == 0.0f ? 1.0f : 0.0f;
    if (value == 0.0f) {
        return;
    }
    auto* view = new CSplashScreenView(toDisplay, this);
    CFrame* frame = getFrame();
    // The listener hears of the change only when the frame accepts the modal view.
    if (frame != nullptr && frame->setModalView(view)) {
        if (listener != nullptr) {
            listener->valueChanged(context, this);
        }
    } else {
        // Nobody else holds the refused view.
        view->forget();
    }
    setDirty(true);
}

void CSplashScreen::unSplash(CDrawContext* context) {
    if (value == 0.0f) {
        return;
    }
    value = 0.0f;
    if (listener != nullptr) {
        listener->valueChanged(context, this);
    }
}
