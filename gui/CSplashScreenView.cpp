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
    if (CFrame* frame = getFrame()) {
        frame->setDirty(true);
        frame->setModalView(nullptr);
    }
    forget();
}
