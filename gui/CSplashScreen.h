#pragma once
// An invisible hot spot: a left click lays a picture over a larger part of
// the frame as its modal view, and a left click on the picture takes it away.
// The value is 1 while the picture is up.
#include <cstdint>

#include "gui/CControl.h"

class CSplashScreen : public CControl {
public:
    CSplashScreen(const CRect& size, CControlListener* listener, std::int32_t tag, CBitmap* background,
                  const CRect& toDisplay, const CPoint& offset);

    void draw(CDrawContext* context) override;
    bool hitTest(const CPoint& where, std::int32_t buttons = -1) override;
    void mouse(CDrawContext* context, CPoint& where, std::int32_t buttons = -1) override;
    bool isTypeOf(const char* name) const override;

    virtual void unSplash(CDrawContext* context = nullptr);

    void setBitmapTransparency(std::uint8_t val);
    std::uint8_t getBitmapTransparency() const { return bitmapTransparency; }
    const CPoint& getOffset() const { return offset; }
    const CRect& getDisplayRect() const { return toDisplay; }
    // The picture drawn with the splash's transparency rule into dest.
    void drawPicture(CDrawContext* context, const CRect& dest, bool transparent);

protected:
    CRect toDisplay;
    CPoint offset;
    std::uint8_t bitmapTransparency;
};
