#pragma once
// A control that paints a background, an optional frame and one line of
// text in its own font and colours; it shows its value as text.
#include <cstdint>

#include "gui/CControl.h"

using CParamDisplayConvert = void (*)(float value, char* text);
using CParamDisplayConvertWithData = void (*)(float value, char* text, void* userData);
using CParamDisplayString2Float = bool (*)(const char* text, float& value);

// Style bits of displays, labels and option menus.
enum : std::int32_t {
    kShadowText = 0x4,
    k3DIn = 0x80,
    k3DOut = 0x100,
    kPopupStyle = 0x200,
    kCheckStyle = 0x400,
    kNoTextStyle = 0x800,
    kNoDrawStyle = 0x1000,
    kNoFrame = 0x4000,
    kMultipleCheckStyle = 0x1,
};

class CParamDisplay : public CControl {
public:
    // Size of the text buffer handed to the converters, terminator included.
    static constexpr std::int32_t kTextBufferSize = 256;

    CParamDisplay(const CRect& size, CBitmap* background = nullptr, std::int32_t style = 0);

    void draw(CDrawContext* context) override;
    bool isTypeOf(const char* name) const override;

    virtual void setFont(CFont fontID);
    virtual void setFontColor(CColor color);
    virtual void setBackColor(CColor color);
    virtual void setFrameColor(CColor color);
    virtual void setShadowColor(CColor color);
    virtual void setHoriAlign(CHoriTxtAlign align);
    virtual void setStringConvert(CParamDisplayConvertWithData convert, void* userData);
    virtual void setStringConvert(CParamDisplayConvert convert);
    virtual void setString2FloatConvert(CParamDisplayString2Float convert);
    virtual void setStyle(std::int32_t val);
    virtual void setTxtFace(std::int32_t val);
    virtual void setTextTransparency(bool val) { textTransparencyEnabled = val; }

    CFont getFont() const { return fontID; }
    CColor getFontColor() const { return fontColor; }
    CColor getBackColor() const { return backColor; }
    CColor getFrameColor() const { return frameColor; }
    CColor getShadowColor() const { return shadowColor; }
    CHoriTxtAlign getHoriAlign() const { return horiTxtAlign; }
    std::int32_t getStyle() const { return style; }
    std::int32_t getTxtFace() const { return txtFace; }
    bool getTextTransparency() const { return textTransparencyEnabled; }

    // Formats the value as draw shows it, into a buffer of kTextBufferSize.
    void formatValue(char* text) const;
    void drawText(CDrawContext* context, const char* text, CBitmap* newBack = nullptr);

protected:
    CParamDisplayConvert stringConvert;
    CParamDisplayConvertWithData stringConvertWithData;
    CParamDisplayString2Float string2FloatConvert;
    void* userData;
    CHoriTxtAlign horiTxtAlign;
    std::int32_t style;
    CFont fontID;
    std::int32_t txtFace;
    CColor fontColor;
    CColor backColor;
    CColor frameColor;
    CColor shadowColor;
    bool textTransparencyEnabled;
};
