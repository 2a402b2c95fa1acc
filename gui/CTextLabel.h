#pragma once
// A display that shows a stored text instead of its value.
#include "gui/CParamDisplay.h"

class CTextLabel : public CParamDisplay {
public:
    CTextLabel(const CRect& size, const char* text = nullptr, CBitmap* background = nullptr, std::int32_t style = 0);
    ~CTextLabel() override;

    void draw(CDrawContext* context) override;
    bool isTypeOf(const char* name) const override;

    // Keeps its own copy; does not mark the label dirty (callers do).
    virtual void setText(const char* txt);
    virtual const char* getText() const { return text; }

protected:
    char* text;
};
