#pragma once
// The picture of a CSplashScreen while it is up: the frame's modal view.
// It holds one reference on itself and drops it when a left click dismisses
// it, or when the frame takes it away while it is still up (the frame
// closing): nothing else would release it then.
#include <cstdint>

#include "gui/CView.h"

class CSplashScreen;

class CSplashScreenView : public CView {
public:
    CSplashScreenView(const CRect& size, CSplashScreen* splashScreen);

    void draw(CDrawContext* context) override;
    void mouse(CDrawContext* context, CPoint& where, std::int32_t buttons = -1) override;
    bool removed(CView* parent) override;

protected:
    CSplashScreen* splashScreen;

private:
    bool holdsOwnReference = true;
};
