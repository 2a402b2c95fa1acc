#pragma once
// The small records every toolkit class passes by value (points, rectangles,
// colours), the standard colours and fonts, and the enumerations shared by
// views, controls and drawing.
#include <algorithm>
#include <cstdint>

struct CRect;

namespace guiDetail {
// Coordinate arithmetic saturates: huge coordinates stay huge instead of
// wrapping around to the other side of the plane.
constexpr int32_t saturate(int64_t value) {
    return value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : static_cast<int32_t>(value);
}
constexpr int32_t add(int32_t a, int32_t b) {
    return saturate(int64_t{a} + b);
}
}  // namespace guiDetail

struct CPoint {
    int32_t h = 0;
    int32_t v = 0;

    constexpr CPoint() = default;
    constexpr CPoint(int32_t h_, int32_t v_) : h(h_), v(v_) {}

    CPoint& offset(int32_t dh, int32_t dv) {
        h = guiDetail::add(h, dh);
        v = guiDetail::add(v, dv);
        return *this;
    }
    // Inclusive on all four edges: the test for hit testing.
    constexpr bool isInside(const CRect& rect) const;

    constexpr bool operator==(const CPoint&) const = default;
};

struct CRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    constexpr CRect() = default;
    constexpr CRect(int32_t left_, int32_t top_, int32_t right_, int32_t bottom_)
        : left(left_), top(top_), right(right_), bottom(bottom_) {}

    // The set form orders each pair, unlike the constructor.
    CRect& operator()(int32_t left_, int32_t top_, int32_t right_, int32_t bottom_) {
        left = std::min(left_, right_);
        right = std::max(left_, right_);
        top = std::min(top_, bottom_);
        bottom = std::max(top_, bottom_);
        return *this;
    }

    CRect& offset(int32_t dh, int32_t dv) {
        left = guiDetail::add(left, dh);
        right = guiDetail::add(right, dh);
        top = guiDetail::add(top, dv);
        bottom = guiDetail::add(bottom, dv);
        return *this;
    }
    constexpr int32_t getWidth() const { return guiDetail::saturate(int64_t{right} - left); }
    constexpr int32_t getHeight() const { return guiDetail::saturate(int64_t{bottom} - top); }

    // Intersection in place; an empty result collapses to zero width or
    // height, never a negative one.
    CRect& bound(const CRect& rect) {
        left = std::max(left, rect.left);
        top = std::max(top, rect.top);
        right = std::min(right, rect.right);
        bottom = std::min(bottom, rect.bottom);
        if (bottom < top) {
            bottom = top;
        }
        if (right < left) {
            right = left;
        }
        return *this;
    }
    // Half-open, unlike CPoint::isInside.
    constexpr bool pointInside(const CPoint& point) const {
        return left <= point.h && point.h < right && top <= point.v && point.v < bottom;
    }
    // Rectangles that only touch along an edge overlap.
    constexpr bool rectOverlap(const CRect& rect) const {
        return !(rect.right < left || rect.left > right || rect.bottom < top || rect.top > bottom);
    }
    constexpr bool isEmpty() const { return left >= right || top >= bottom; }

    constexpr bool operator==(const CRect&) const = default;
};

constexpr bool CPoint::isInside(const CRect& rect) const {
    return rect.left <= h && h <= rect.right && rect.top <= v && v <= rect.bottom;
}

// Drawing uses red, green and blue only; alpha takes part in comparisons.
struct CColor {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t alpha = 0;

    constexpr bool operator==(const CColor&) const = default;
};

inline constexpr CColor kTransparentCColor{255, 255, 255, 0};
inline constexpr CColor kBlackCColor{0, 0, 0, 255};
inline constexpr CColor kWhiteCColor{255, 255, 255, 255};
inline constexpr CColor kGreyCColor{127, 127, 127, 255};
inline constexpr CColor kRedCColor{255, 0, 0, 255};
inline constexpr CColor kGreenCColor{0, 255, 0, 255};
inline constexpr CColor kBlueCColor{0, 0, 255, 255};
inline constexpr CColor kYellowCColor{255, 255, 0, 255};
inline constexpr CColor kMagentaCColor{255, 0, 255, 255};
inline constexpr CColor kCyanCColor{0, 255, 255, 255};

// The enumerations have a fixed underlying type: any 32-bit value may be
// passed, and the operations define what unknown values do.

// Font ids of the drawing context; an id outside the table is kSystemFont.
enum CFont : int32_t {
    kSystemFont = 0,
    kNormalFontVeryBig,
    kNormalFontBig,
    kNormalFont,
    kNormalFontSmall,
    kNormalFontSmaller,
    kNormalFontVerySmall,
    kSymbolFont,
    kNumStandardFonts
};

enum CTxtFace : int32_t { kNormalFace = 0, kBoldFace = 1, kItalicFace = 2, kUnderlineFace = 4 };

enum CHoriTxtAlign : int32_t { kLeftText = 0, kCenterText, kRightText };

enum CDrawStyle : int32_t { kDrawStroked = 0, kDrawFilled, kDrawFilledAndStroked };

enum CLineStyle : int32_t { kLineSolid = 0, kLineOnOffDash };

enum CDrawMode : int32_t { kCopyMode = 0, kOrMode, kXorMode };

enum CMouseWheelAxis : int32_t { kMouseWheelAxisX = 0, kMouseWheelAxisY };

enum CMessageResult : int32_t { kMessageUnknown = 0, kMessageNotified = 1 };

enum CViewUpdateMode : int32_t { kNormalUpdate = 0, kOnlyDirtyUpdate };

// Mouse buttons and modifier keys, as getMouseButtons reports them. kApple is
// never produced here. A button word of -1 means "read them from the context".
enum CButton : int32_t { kLButton = 1, kMButton = 2, kRButton = 4, kShift = 8, kControl = 16, kAlt = 32, kApple = 64 };

// Compared by address, not by text: only this object is the message.
inline constexpr char kMsgCheckIfViewContainer[] = "kMsgCheckIfViewContainer";
