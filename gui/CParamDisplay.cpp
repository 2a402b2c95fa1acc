/*
 * Draws a control as a background bitmap or filled rectangle, an optional frame or 3D bevel, and
 * one line of text. The text comes from the control's value through an optional converter. Each
 * style setter stores its value and marks the control dirty only when the value actually changes.
 * draw formats the value and passes it to drawText, which subclasses also call with their own text
 * and an optional replacement background.
 */
#include "gui/CParamDisplay.h"

#include <cstdio>
#include <cstring>

#include "gui/CBitmap.h"
#include "gui/CDrawContext.h"

CParamDisplay::CParamDisplay(const CRect& size_, CBitmap* background, std::int32_t style_)
    : CControl(size_, nullptr, 0, background),
      stringConvert(nullptr),
      stringConvertWithData(nullptr),
      string2FloatConvert(nullptr),
      userData(nullptr),
      horiTxtAlign(kCenterText),
      style(style_),
      fontID(kNormalFont),
      txtFace(0),
      fontColor(kWhiteCColor),
      backColor(kBlackCColor),
      frameColor(kBlackCColor),
      shadowColor(kRedCColor),
      textTransparencyEnabled(true) {
    backOffset = CPoint(0, 0);
    // A display that never draws starts out clean, so it is not scheduled for redraw.
    if (style & kNoDrawStyle) {
        setDirty(false);
    }
}

bool CParamDisplay::isTypeOf(const char* name) const {
    return std::strcmp(name, "CParamDisplay") == 0 || CControl::isTypeOf(name);
}

namespace {
// Needs operator!= on T; storing an equal value leaves the dirty state unchanged.
template <typename T>
void storeMarkingDirty(CParamDisplay& display, T& field, const T& newValue) {
    if (field != newValue) {
        display.setDirty(true);
    }
    field = newValue;
}
}  // namespace

void CParamDisplay::setFont(CFont val) {
    storeMarkingDirty(*this, fontID, val);
}

void CParamDisplay::setFontColor(CColor color) {
    storeMarkingDirty(*this, fontColor, color);
}

void CParamDisplay::setBackColor(CColor color) {
    storeMarkingDirty(*this, backColor, color);
}

void CParamDisplay::setFrameColor(CColor color) {
    storeMarkingDirty(*this, frameColor, color);
}

void CParamDisplay::setShadowColor(CColor color) {
    storeMarkingDirty(*this, shadowColor, color);
}

void CParamDisplay::setHoriAlign(CHoriTxtAlign align) {
    storeMarkingDirty(*this, horiTxtAlign, align);
}

void CParamDisplay::setStyle(std::int32_t val) {
    storeMarkingDirty(*this, style, val);
}

void CParamDisplay::setTxtFace(std::int32_t val) {
    storeMarkingDirty(*this, txtFace, val);
}

void CParamDisplay::setStringConvert(CParamDisplayConvertWithData convert, void* data) {
    stringConvertWithData = convert;
    userData = data;
}

void CParamDisplay::setStringConvert(CParamDisplayConvert convert) {
    stringConvert = convert;
}

void CParamDisplay::setString2FloatConvert(CParamDisplayString2Float convert) {
    string2FloatConvert = convert;
}

// The converter with user data takes priority over the plain one. Without any converter, a value
// of 0.5 becomes "0.50". The last byte is always set to the terminator, whatever a converter
// wrote.
void CParamDisplay::formatValue(char* text) const {
    text[0] = 0;
    if (stringConvertWithData != nullptr) {
        stringConvertWithData(value, text, userData);
    } else if (stringConvert != nullptr) {
        stringConvert(value, text);
    } else {
        std::snprintf(text, kTextBufferSize, "%2.2f", static_cast<double>(value));
    }
    text[kTextBufferSize - 1] = 0;
}

void CParamDisplay::draw(CDrawContext* context) {
    char text[kTextBufferSize];
    formatValue(text);
    drawText(context, text);
}

void CParamDisplay::drawText(CDrawContext* context, const char* text, CBitmap* newBack) {
    // Cleared first, so a display in kNoDrawStyle also counts as drawn.
    setDirty(false);
    if (style & kNoDrawStyle) {
        return;
    }
    // A replacement bitmap passed by the caller overrides the control's own background for this
    // one draw.
    CBitmap* back = newBack != nullptr ? newBack : pBackground;
    if (back != nullptr) {
        if (bTransparencyEnabled) {
            back->drawTransparent(context, size, backOffset);
        } else {
            back->draw(context, size, backOffset);
        }
    } else if (!bTransparencyEnabled) {
        context->setFillColor(backColor);
        context->fillRect(size);
        if (!(style & (k3DIn | k3DOut | kNoFrame))) {
            context->setFrameColor(frameColor);
            context->drawRect(size);
        }
    }

    // Draws the bevel inside a rectangle shrunk by one pixel at the right, top and bottom. k3DIn
    // draws the top-left edges in backColor and the bottom-right edges in frameColor; k3DOut swaps
    // the two colours.
    if (style & (k3DIn | k3DOut)) {
        CRect r = size;
        r.right -= 1;
        r.top += 1;
        r.bottom -= 1;
        context->setLineWidth(1);
        context->setFrameColor((style & k3DIn) ? backColor : frameColor);
        CPoint p(r.left, r.bottom);
        context->moveTo(p);
        p = CPoint(r.left, r.top);
        context->lineTo(p);
        p = CPoint(r.right, r.top);
        context->lineTo(p);
        context->setFrameColor((style & k3DIn) ? frameColor : backColor);
        p = CPoint(r.right, r.top);
        context->moveTo(p);
        p = CPoint(r.right, r.bottom);
        context->lineTo(p);
        p = CPoint(r.left, r.bottom);
        context->lineTo(p);
    }

    if ((style & kNoTextStyle) || text == nullptr) {
        return;
    }
    CRect oldClip;
    context->getClipRect(oldClip);
    CRect newClip = size;
    // Text is clipped to the part of the control inside the current clip; the old clip is restored
    // afterwards.
    newClip.bound(oldClip);
    context->setClipRect(newClip);
    context->setFont(fontID, 0, txtFace);
    const bool opaque = !textTransparencyEnabled;
    // The shadow is drawn one pixel down and to the right, before the text, so the text sits on
    // top of it.
    if (style & kShadowText) {
        CRect shadowSize = size;
        shadowSize.offset(1, 1);
        context->setFontColor(shadowColor);
        context->drawString(text, shadowSize, opaque, horiTxtAlign);
    }
    context->setFontColor(fontColor);
    context->drawString(text, size, opaque, horiTxtAlign);
    context->setClipRect(oldClip);
}
