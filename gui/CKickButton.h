#pragma once
// A momentary button drawn from a two-frame strip: on only while the left
// button is held over it. Any nonzero value shows the pressed frame.
#include <cstdint>

#include "gui/CControl.h"

class CKickButton : public CControl {
public:
    CKickButton(const CRect& size, CControlListener* listener, std::int32_t tag, std::int32_t heightOfOneImage,
                CBitmap* background, const CPoint& offset);
    // Frame height = view height.
    CKickButton(const CRect& size, CControlListener* listener, std::int32_t tag, CBitmap* background,
                const CPoint& offset);

    void draw(CDrawContext* context) override;
    void mouse(CDrawContext* context, CPoint& where, std::int32_t buttons = -1) override;
    bool isTypeOf(const char* name) const override;

protected:
    CPoint offset;
    std::int32_t heightOfOneImage;
};
