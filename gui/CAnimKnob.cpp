#include "gui/CAnimKnob.h"

#include <cmath>
#include <cstring>

#include "gui/CBitmap.h"
#include "gui/CDrawContext.h"

CAnimKnob::CAnimKnob(const CRect& size_, CControlListener* listener_, std::int32_t tag_, std::int32_t subPixmaps_,
                     std::int32_t heightOfOneImage_, CBitmap* background, const CPoint& offset_)
    : CKnob(size_, listener_, tag_, background, nullptr, offset_),
      subPixmaps(subPixmaps_),
      heightOfOneImage(heightOfOneImage_),
      inverseBitmap(false),
      lastDrawnPoint(0, 0) {
    inset = 0;
}

CAnimKnob::CAnimKnob(const CRect& size_, CControlListener* listener_, std::int32_t tag_, CBitmap* background,
                     const CPoint& offset_)
    : CKnob(size_, listener_, tag_, background, nullptr, offset_),
      subPixmaps(0),
      heightOfOneImage(size_.getHeight()),
      inverseBitmap(false),
      lastDrawnPoint(0, 0) {
    if (background != nullptr && heightOfOneImage > 0) {
        subPixmaps = background->getHeight() / heightOfOneImage;
    }
    inset = 0;
}

bool CAnimKnob::isTypeOf(const char* name) const {
    return std::strcmp(name, "CAnimKnob") == 0 || CKnob::isTypeOf(name);
}

std::int32_t CAnimKnob::frameOffset() const {
    // A strip of one frame or less, or frames of no height, has only frame 0.
    if (subPixmaps <= 1 || heightOfOneImage <= 0 || !(value >= 0.0f)) {
        return 0;
    }
    const std::int64_t last = static_cast<std::int64_t>(subPixmaps - 1) * heightOfOneImage;
    const double share = inverseBitmap ? 1.0 - static_cast<double>(value) : static_cast<double>(value);
    // A float times a strip height below 2^29 pixels is exact in double, so
    // truncating the product gives the strip row the value points at.
    const double exact = share * static_cast<double>(last);
    if (!(exact > 0.0)) {
        return 0;
    }
    if (exact >= static_cast<double>(last)) {
        // Values above the range show the last frame instead of running off the strip.
        return static_cast<std::int32_t>(last);
    }
    const auto y = static_cast<std::int64_t>(exact);
    return static_cast<std::int32_t>(y - y % heightOfOneImage);
}

void CAnimKnob::draw(CDrawContext* context) {
    if (pBackground != nullptr) {
        const CPoint source(0, frameOffset());
        if (bTransparencyEnabled) {
            pBackground->drawTransparent(context, size, source);
        } else {
            pBackground->draw(context, size, source);
        }
    }
    valueToPoint(lastDrawnPoint);
    setDirty(false);
}

bool CAnimKnob::isDirty() const {
    if (!CView::isDirty()) {
        CPoint point;
        valueToPoint(point);
        if (point == lastDrawnPoint) {
            return false;
        }
    }
    return CKnob::isDirty();
}
