#pragma once
// The picture of a CSplashScreen while it is up: the frame's modal view.
// It holds one reference on itself and drops it when a left click dismisses it.
#include <cstdint>

#include "gui/CView.h"

class CSplashScreen;

class CSplashScreenView : public CView {
public:
    CSplashScreenView(const CRect& size, CSplashScreen* splashScreen);

    void draw(CDrawContext* context) override;
    void mouse(CDrawContext* context, CPoint& where, std::int32_t buttons = -1) override;

protected:
    CSplashScreen* splashScreen;
};
