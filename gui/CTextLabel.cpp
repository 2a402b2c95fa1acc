/*
 * Keeps its own heap copy of the text and paints it through the inherited drawText, in place of a
 * value.
 */
#include "gui/CTextLabel.h"

#include <cstring>
#include <new>

CTextLabel::CTextLabel(const CRect& size_, const char* txt, CBitmap* background, std::int32_t style_)
    : CParamDisplay(size_, background, style_), text(nullptr) {
    setText(txt);
}

CTextLabel::~CTextLabel() {
    delete[] text;
}

bool CTextLabel::isTypeOf(const char* name) const {
    return std::strcmp(name, "CTextLabel") == 0 || CParamDisplay::isTypeOf(name);
}

void CTextLabel::setText(const char* txt) {
    if (txt == text) {
        return;
    }
    char* copy = nullptr;
    if (txt != nullptr) {
        const std::size_t length = std::strlen(txt);
        // A failed allocation leaves the label with no text instead of throwing; the old copy is
        // freed all the same.
        copy = new (std::nothrow) char[length + 1];
        if (copy != nullptr) {
            std::memcpy(copy, txt, length + 1);
        }
    }
    // Freed only after the copy is made, so txt may point into the old text.
    delete[] text;
    text = copy;
}

void CTextLabel::draw(CDrawContext* context) {
    drawText(context, text);
    setDirty(false);
}
