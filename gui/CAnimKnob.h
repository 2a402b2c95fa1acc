#pragma once
// A knob whose picture is one frame of a vertical strip, chosen by the value:
// frame 0 (the minimum) on top. It repaints only when the frame would change.
#include <cstdint>

#include "gui/CKnob.h"

class CAnimKnob : public CKnob {
public:
    CAnimKnob(const CRect& size, CControlListener* listener, std::int32_t tag, std::int32_t subPixmaps,
              std::int32_t heightOfOneImage, CBitmap* background, const CPoint& offset);
    // Frame height = view height; frame count from the strip's height.
    CAnimKnob(const CRect& size, CControlListener* listener, std::int32_t tag, CBitmap* background,
              const CPoint& offset);

    void draw(CDrawContext* context) override;
    bool isDirty() const override;
    bool isTypeOf(const char* name) const override;

    void setInverseBitmap(bool val) { inverseBitmap = val; }
    // Top of the strip frame shown for the current value, in strip pixels;
    // always the top of a frame inside the strip.
    std::int32_t frameOffset() const;

protected:
    std::int32_t subPixmaps;
    std::int32_t heightOfOneImage;
    bool inverseBitmap;
    CPoint lastDrawnPoint;
};
