/*
 * Shows the splash's picture as the frame's modal view and takes it down on a left click. It
 * copies the splash's transparency flag and background when built, paints through the splash's
 * drawPicture, and shares holdsOwnReference between mouse and removed so that the view's own
 * reference is released only once.
 */
#include "gui/CSplashScreenView.h"

#include "gui/CBitmap.h"
#include "gui/CFrame.h"
#include "gui/CSplashScreen.h"

CSplashScreenView::CSplashScreenView(const CRect& size_, CSplashScreen* splash) : CView(size_), splashScreen(splash) {
    setTransparency(splashScreen->getTransparency());
    setBackground(splashScreen->getBackground());
}

void CSplashScreenView::draw(CDrawContext* context) {
    if (pBackground != nullptr) {
        splashScreen->drawPicture(context, size, bTransparencyEnabled);
    }
    setDirty(false);
}

void CSplashScreenView::mouse(CDrawContext* context, CPoint&, std::int32_t buttons) {
    if ((buttons & kLButton) == 0) {
        return;
    }
    splashScreen->unSplash(context);
    // Cleared before the frame lets go of the view, so removed does not call forget a second time.
    holdsOwnReference = false;
    if (CFrame* frame = getFrame()) {
        frame->setDirty(true);
        frame->setModalView(nullptr);
    }
    forget();
}

bool CSplashScreenView::removed(CView* parent) {
    const bool answer = CView::removed(parent);
    if (holdsOwnReference) {
        // Taken away while up: the container's own reference keeps this view
        // alive until the removal is over.
        holdsOwnReference = false;
        forget();
    }
    return answer;
}
