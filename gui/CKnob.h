#pragma once
// A rotary knob: dragged in a straight line or around its centre, turned by
// the wheel and the arrow keys. Angles count counter-clockwise from the
// positive horizontal axis, with the vertical axis pointing down.
#include <cstdint>

#include "gui/CControl.h"

class CKnob : public CControl {
public:
    CKnob(const CRect& size, CControlListener* listener, std::int32_t tag, CBitmap* background, CBitmap* handleBitmap,
          const CPoint& offset);
    ~CKnob() override;

    void draw(CDrawContext* context) override;
    void mouse(CDrawContext* context, CPoint& where, std::int32_t buttons = -1) override;
    std::int32_t onKeyDown(VstKeyCode& keyCode) override;
    bool onWheel(CDrawContext* context, const CPoint& where, float distance) override;
    bool isTypeOf(const char* name) const override;

    virtual void drawHandle(CDrawContext* context);
    virtual void setStartAngle(float val);
    virtual float getStartAngle() const { return startAngle; }
    virtual void setRangeAngle(float val);
    virtual float getRangeAngle() const { return rangeAngle; }
    virtual void valueToPoint(CPoint& point) const;
    virtual float valueFromPoint(CPoint& point) const;
    virtual void setInsetValue(std::int32_t val) { inset = val; }
    virtual void setColorShadowHandle(CColor color);
    virtual void setColorHandle(CColor color);
    virtual void setHandleBitmap(CBitmap* bitmap);
    virtual void setZoomFactor(float val) { zoomFactor = val; }
    virtual float getZoomFactor() const { return zoomFactor; }

protected:
    void compute();

    CPoint offset;
    CColor colorHandle;
    CColor colorShadowHandle;
    CBitmap* handleBitmap;
    std::int32_t inset;
    float startAngle;
    float rangeAngle;
    float halfAngle;
    float aCoef;
    float bCoef;
    float radius;
    float zoomFactor;

private:
    // Adds steps of wheelInc (a tenth of it with Shift) and tells the
    // listener, inside an edit bracket, when the picture changed.
    void stepValue(CDrawContext* context, float steps, bool fine);
};
