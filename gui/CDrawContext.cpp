/*
 * Implements the drawing context on top of a platform DrawSurface. Each drawing call shifts its
 * coordinates by offset and passes them to the surface, and does nothing when the context has no
 * surface. Pen, brush, font, raster mode and clip are cached in members. Every setter except
 * setFontColor returns early when the value is unchanged, and initState pushes a full starting
 * state right after construction. Mouse queries and the double-click and drag wait loops poll the
 * window system in 10 ms steps.
 */
#include "gui/CDrawContext.h"

#include <array>
#include <cmath>
#include <new>
#include <utility>

#include "gui/CFrame.h"
#include "platform/DrawSurface.h"
#include "platform/WindowSystem.h"

namespace {

// Face name and default pixel height of one standard font; the height is used when setFont is
// given size 0.
struct FontEntry {
    const char* face;
    int32_t height;
};

// Indexed directly by CFont, so entries must follow the enum order. setFont maps out-of-range ids
// to kSystemFont before it indexes the table.
constexpr std::array<FontEntry, kNumStandardFonts> kFonts{{
    {"Arial", 12},   // kSystemFont, always bold
    {"Arial", 18},   // kNormalFontVeryBig
    {"Arial", 14},   // kNormalFontBig
    {"Arial", 12},   // kNormalFont
    {"Arial", 11},   // kNormalFontSmall
    {"Arial", 10},   // kNormalFontSmaller
    {"Arial", 9},    // kNormalFontVerySmall
    {"Symbol", 13},  // kSymbolFont
}};

// Polygons up to this size are drawn without allocating.
constexpr int32_t kPolygonBufferPoints = 30;

// Drops alpha, since surfaces take only red, green and blue; getPoint puts alpha back as 255.
platform::Rgb rgb(CColor color) {
    return {color.red, color.green, color.blue};
}

// Every offset shift and one-pixel adjustment in this file goes through guiDetail::add instead of
// a plain +.
int32_t shifted(int32_t value, int32_t by) {
    return guiDetail::add(value, by);
}

}  // namespace

// A native context takes precedence over the window; the window's own surface is opened only when
// no native context is given. offsetScreen keeps its default when the window system cannot report
// the window's origin. clipRect is only recorded here and is not sent to the surface. A later
// setClipRect with the same device rectangle therefore returns early.
CDrawContext::CDrawContext(CFrame* frame, void* systemContext, void* window) : pWindow(window), pFrame(frame) {
    clipRect = defaultClip();
    if (systemContext != nullptr) {
        surface = platform::wrapNativeContext(systemContext);
    } else if (window != nullptr) {
        surface = platform::openWindowSurface(window);
    }
    if (window != nullptr) {
        int h = 0;
        int v = 0;
        if (platform::windowSystem().windowScreenOrigin(window, h, v)) {
            offsetScreen = CPoint(h, v);
        }
    }
    // Must come after surface is set, or the starting pen, brush, font and mode never reach the
    // surface.
    initState();
}

// Takes ownership of the given surface and keeps the caller's clip instead of defaultClip.
CDrawContext::CDrawContext(CFrame* frame, std::unique_ptr<platform::DrawSurface> ownSurface, const CRect& clip)
    : pWindow(nullptr), pFrame(frame), clipRect(clip), surface(std::move(ownSurface)) {
    initState();
}

CDrawContext::~CDrawContext() = default;

// Each setter compares with the stored value, so the start values are chosen
// to differ from these and every one of them reaches the surface.
void CDrawContext::initState() {
    setFrameColor(kWhiteCColor);
    setLineStyle(kLineSolid);
    setLineWidth(1);
    setFillColor(kBlackCColor);
    setFontColor(kWhiteCColor);
    setFont(kSystemFont, 0, 0);
    setDrawMode(kCopyMode);
}

// Null when the context has no surface.
void* CDrawContext::getSystemContext() const {
    return surface ? surface->nativeContext() : nullptr;
}

void CDrawContext::moveTo(const CPoint& point) {
    if (surface) {
        surface->moveTo({shifted(point.h, offset.h), shifted(point.v, offset.v)});
    }
}

void CDrawContext::lineTo(const CPoint& point) {
    if (surface) {
        surface->lineTo({shifted(point.h, offset.h), shifted(point.v, offset.v)});
    }
}

// Reads numberOfLines pairs as separate segments, so points needs 2 * numberOfLines entries. For
// example, 2 lines draw 0→1 and 2→3. A count of zero or less draws nothing.
void CDrawContext::drawLines(const CPoint* points, int32_t numberOfLines) {
    if (points == nullptr) {
        return;
    }
    for (int32_t line = 0; line < numberOfLines; line++) {
        moveTo(points[2 * line]);
        lineTo(points[2 * line + 1]);
    }
}

namespace {

// The points moved by the offset, in a fixed buffer or, for long polygons, a
// temporary one; empty when that cannot be allocated.
class ShiftedPoints {
public:
    // Up to 30 points use the member array with no heap use; 31 or more allocate. A null pointer,
    // a count of zero or less, or a failed allocation leaves size 0, and callers then draw
    // nothing. data may point into this object's own array, so it is valid only while this object
    // lives.
    ShiftedPoints(const CPoint* points, int32_t count, const CPoint& offset) {
        if (points == nullptr || count <= 0) {
            return;
        }
        platform::SurfacePoint* target = fixed.data();
        if (count > kPolygonBufferPoints) {
            allocated.reset(new (std::nothrow) platform::SurfacePoint[static_cast<size_t>(count)]);
            if (!allocated) {
                return;
            }
            target = allocated.get();
        }
        for (int32_t i = 0; i < count; i++) {
            target[i] = {shifted(points[i].h, offset.h), shifted(points[i].v, offset.v)};
        }
        data = target;
        size = count;
    }
    // Null with size 0 means there is nothing to draw.
    const platform::SurfacePoint* data = nullptr;
    int32_t size = 0;

private:
    std::array<platform::SurfacePoint, kPolygonBufferPoints> fixed;
    std::unique_ptr<platform::SurfacePoint[]> allocated;
};

}  // namespace

// Nothing reaches the surface for null points, a non-positive count or a failed allocation.
void CDrawContext::polyLine(const CPoint* points, int32_t numberOfPoints) {
    if (!surface) {
        return;
    }
    const ShiftedPoints shiftedPoints(points, numberOfPoints, offset);
    if (shiftedPoints.size > 0) {
        surface->polyline(shiftedPoints.data, shiftedPoints.size);
    }
}

void CDrawContext::fillPolygon(const CPoint* points, int32_t numberOfPoints) {
    if (!surface) {
        return;
    }
    const ShiftedPoints shiftedPoints(points, numberOfPoints, offset);
    if (shiftedPoints.size > 0) {
        surface->fillPolygon(shiftedPoints.data, shiftedPoints.size);
    }
}

// Fills before stroking, so with kDrawFilledAndStroked the outline is painted over the fill.
void CDrawContext::drawPolygon(const CPoint* points, int32_t numberOfPoints, CDrawStyle drawStyle) {
    if (drawStyle == kDrawFilled || drawStyle == kDrawFilledAndStroked) {
        fillPolygon(points, numberOfPoints);
    }
    if (drawStyle == kDrawStroked || drawStyle == kDrawFilledAndStroked) {
        polyLine(points, numberOfPoints);
    }
}

// The fill uses the shifted rectangle as it is, without fillRect's one-pixel inset. The outline
// runs through right-1 and bottom-1 and repeats its first point to close. For example, rect
// (0,0,10,10) with a zero offset fills (0,0,10,10) and outlines (0,0),(9,0),(9,9),(0,9),(0,0).
void CDrawContext::drawRect(const CRect& rect, CDrawStyle drawStyle) {
    if (!surface) {
        return;
    }
    const int32_t left = shifted(rect.left, offset.h);
    const int32_t top = shifted(rect.top, offset.v);
    const int32_t right = shifted(rect.right, offset.h);
    const int32_t bottom = shifted(rect.bottom, offset.v);
    if (drawStyle == kDrawFilled || drawStyle == kDrawFilledAndStroked) {
        surface->fillRect({left, top, right, bottom});
    }
    if (drawStyle == kDrawStroked || drawStyle == kDrawFilledAndStroked) {
        // Through the rectangle's own outermost pixels.
        const platform::SurfacePoint outline[5] = {{left, top},
                                                   {shifted(right, -1), top},
                                                   {shifted(right, -1), shifted(bottom, -1)},
                                                   {left, shifted(bottom, -1)},
                                                   {left, top}};
        surface->polyline(outline, 5);
    }
}

// Only left and top move in by one pixel after the offset. For example, (0,0,10,10) with a zero
// offset becomes (1,1,10,10).
void CDrawContext::fillRect(const CRect& rect) {
    if (surface) {
        surface->fillRect({shifted(shifted(rect.left, offset.h), 1), shifted(shifted(rect.top, offset.v), 1),
                           shifted(rect.right, offset.h), shifted(rect.bottom, offset.v)});
    }
}

// Uses one point, the top centre, as both start and end of the arc. For example, rect (0,0,20,10)
// gives (10,0).
void CDrawContext::frameEllipse(const CRect& rect) {
    const CPoint top(rect.left + rect.getWidth() / 2, rect.top);
    drawArc(rect, top, top);
}

// All four edges move by +1 after the offset, unlike fillRect. For example, (0,0,10,10) becomes
// (1,1,11,11).
void CDrawContext::fillEllipse(const CRect& rect) {
    if (surface) {
        surface->fillEllipse({shifted(shifted(rect.left, offset.h), 1), shifted(shifted(rect.top, offset.v), 1),
                              shifted(shifted(rect.right, offset.h), 1), shifted(shifted(rect.bottom, offset.v), 1)});
    }
}

// The bounding box grows by one pixel on the right and bottom only, so (0,0,10,10) becomes
// (0,0,11,11). The two points are only shifted by the offset.
void CDrawContext::drawArc(const CRect& rect, const CPoint& point1, const CPoint& point2) {
    if (surface) {
        surface->arc({shifted(rect.left, offset.h), shifted(rect.top, offset.v),
                      shifted(shifted(rect.right, offset.h), 1), shifted(shifted(rect.bottom, offset.v), 1)},
                     {shifted(point1.h, offset.h), shifted(point1.v, offset.v)},
                     {shifted(point2.h, offset.h), shifted(point2.v, offset.v)});
    }
}

// Converts angles into the point form the other drawArc takes. The radius is always larger than
// the rectangle, so the rays end outside it. For example, rect (0,0,100,50) gives radius
// 2*(100+50)+2 = 302 and centre (50,25). At 90° the point is about (50, 25-302) = (50,-277).
void CDrawContext::drawArc(const CRect& rect, float startAngle, float endAngle, CDrawStyle drawStyle) {
    // Rays towards points far outside the ellipse, at the given angles
    // (degrees, counter-clockwise from three o'clock).
    const double radius = 2.0 * (std::abs(double(rect.getWidth())) + std::abs(double(rect.getHeight()))) + 2.0;
    const double centreH = rect.left + rect.getWidth() / 2.0;
    const double centreV = rect.top + rect.getHeight() / 2.0;
    auto rayPoint = [&](float degrees) {
        const double radians = double{degrees} * 3.14159265358979323846 / 180.0;
        const double h = centreH + radius * std::cos(radians);
        // Subtracted because v grows downwards, which makes positive angles turn counter-clockwise
        // on screen.
        const double v = centreV - radius * std::sin(radians);
        auto clampToInt = [](double value) {
            // NaN fails both comparisons and becomes INT32_MIN; values beyond either limit are
            // clamped before lround.
            if (!(value > INT32_MIN)) {
                return INT32_MIN;
            }
            if (!(value < INT32_MAX)) {
                return INT32_MAX;
            }
            return static_cast<int32_t>(std::lround(value));
        };
        return CPoint(clampToInt(h), clampToInt(v));
    };
    const CPoint start = rayPoint(startAngle);
    const CPoint end = rayPoint(endAngle);
    // Fill goes first, so the stroked arc lies on top when both are drawn.
    if (drawStyle == kDrawFilled || drawStyle == kDrawFilledAndStroked) {
        fillArc(rect, start, end);
    }
    if (drawStyle == kDrawStroked || drawStyle == kDrawFilledAndStroked) {
        drawArc(rect, start, end);
    }
}

// The box gets the same left/top inset as fillRect; the two ray points get only the offset.
void CDrawContext::fillArc(const CRect& rect, const CPoint& point1, const CPoint& point2) {
    if (surface) {
        surface->fillPie({shifted(shifted(rect.left, offset.h), 1), shifted(shifted(rect.top, offset.v), 1),
                          shifted(rect.right, offset.h), shifted(rect.bottom, offset.v)},
                         {shifted(point1.h, offset.h), shifted(point1.v, offset.v)},
                         {shifted(point2.h, offset.h), shifted(point2.v, offset.v)});
    }
}

void CDrawContext::drawPoint(const CPoint& point, CColor color) {
    if (surface) {
        surface->setPixel({shifted(point.h, offset.h), shifted(point.v, offset.v)}, rgb(color));
    }
}

// Returns black when there is no surface; the alpha is always 255 because surfaces carry none.
CColor CDrawContext::getPoint(const CPoint& point) {
    if (!surface) {
        return kBlackCColor;
    }
    const platform::Rgb pixel = surface->getPixel({shifted(point.h, offset.h), shifted(point.v, offset.v)});
    return {pixel.red, pixel.green, pixel.blue, 255};
}

void CDrawContext::floodFill(const CPoint& start) {
    if (surface) {
        surface->floodFill({shifted(start.h, offset.h), shifted(start.v, offset.v)});
    }
}

// Builds the whole pen from style, width and frame colour together, so each of the three setters
// rebuilds it. kLineOnOffDash maps to dotted, and any other style to solid.
void CDrawContext::rebuildPen() {
    if (surface) {
        surface->setPen(lineStyle == kLineOnOffDash ? platform::PenStyle::dotted : platform::PenStyle::solid,
                        frameWidth, rgb(frameColor));
    }
}

void CDrawContext::setLineStyle(CLineStyle style) {
    if (style == lineStyle) {
        return;
    }
    lineStyle = style;
    rebuildPen();
}

void CDrawContext::setLineWidth(int32_t width) {
    if (width == frameWidth) {
        return;
    }
    frameWidth = width;
    rebuildPen();
}

void CDrawContext::setFrameColor(CColor color) {
    if (color == frameColor) {
        return;
    }
    frameColor = color;
    rebuildPen();
}

void CDrawContext::setDrawMode(CDrawMode mode) {
    if (mode == drawMode) {
        return;
    }
    drawMode = mode;
    if (surface) {
        // kOrMode maps to orPen, kXorMode to notXorPen, and every other mode to copy.
        surface->setRasterOp(mode == kOrMode    ? platform::RasterOp::orPen
                             : mode == kXorMode ? platform::RasterOp::notXorPen
                                                : platform::RasterOp::copy);
    }
}

void CDrawContext::setFillColor(CColor color) {
    if (color == fillColor) {
        return;
    }
    fillColor = color;
    if (surface) {
        // Background colour and brush are both set to the fill colour.
        surface->setBackgroundColor(rgb(color));
        surface->setBrush(rgb(color));
    }
}

// Has no equality check, so every call reaches the surface.
void CDrawContext::setFontColor(CColor color) {
    fontColor = color;
    if (surface) {
        surface->setTextColor(rgb(color));
    }
}

void CDrawContext::setFont(CFont newFontId, int32_t size, int32_t style) {
    // Negative and too-large ids both fall back here, so kFonts is never indexed out of range.
    if (newFontId < 0 || newFontId >= kNumStandardFonts) {
        newFontId = kSystemFont;
    }
    const FontEntry& entry = kFonts[static_cast<size_t>(newFontId)];
    // Compares the resolved size, so setFont(kNormalFont, 0) and setFont(kNormalFont, 12) count as
    // the same font and the second call returns early.
    const int32_t newSize = size != 0 ? size : entry.height;
    if (newFontId == fontId && newSize == fontSize && style == fontStyle) {
        return;
    }
    fontId = newFontId;
    fontSize = newSize;
    fontStyle = style;
    if (surface) {
        platform::FontSpec font;
        font.face = entry.face;
        font.height = newSize;
        // The system font is bold whatever style says; the symbol font is marked decorative.
        font.bold = (style & kBoldFace) != 0 || newFontId == kSystemFont;
        font.italic = (style & kItalicFace) != 0;
        font.underline = (style & kUnderlineFace) != 0;
        font.decorative = newFontId == kSymbolFont;
        surface->setFont(font);
    }
}

// The frame's view size, or (0,0,1000,1000) when there is no frame.
CRect CDrawContext::defaultClip() const {
    CRect clip(0, 0, 1000, 1000);
    if (pFrame != nullptr) {
        pFrame->getViewSize(clip);
    }
    return clip;
}

// The clip is compared and stored in device coordinates, after adding offset. With offset (5,5),
// clip (0,0,10,10) is stored as (5,5,15,15). getClipRect subtracts the offset again, so a
// get-then-set round trip is unchanged.
void CDrawContext::setClipRect(const CRect& clip) {
    CRect device = clip;
    device.left = shifted(clip.left, offset.h);
    device.right = shifted(clip.right, offset.h);
    device.top = shifted(clip.top, offset.v);
    device.bottom = shifted(clip.bottom, offset.v);
    if (device == clipRect) {
        return;
    }
    clipRect = device;
    if (surface) {
        surface->setClip({device.left, device.top, device.right, device.bottom});
    }
}

// Fills and returns the caller's rectangle.
CRect& CDrawContext::getClipRect(CRect& clip) const {
    clip = clipRect;
    clip.left = shifted(clip.left, -offset.h);
    clip.right = shifted(clip.right, -offset.h);
    clip.top = shifted(clip.top, -offset.v);
    clip.bottom = shifted(clip.bottom, -offset.v);
    return clip;
}

// Has no equality check, and the default clip is not shifted by offset.
void CDrawContext::resetClipRect() {
    clipRect = defaultClip();
    if (surface) {
        surface->setClip({clipRect.left, clipRect.top, clipRect.right, clipRect.bottom});
    }
}

// Returns 0 for a null string or when there is no surface.
int32_t CDrawContext::getStringWidth(const char* string) {
    if (string == nullptr || !surface) {
        return 0;
    }
    return surface->textWidth(string);
}

void CDrawContext::drawString(const char* string, const CRect& rect, bool opaque, CHoriTxtAlign hAlign) {
    if (string == nullptr || !surface) {
        return;
    }
    platform::SurfaceRect box{shifted(rect.left, offset.h), shifted(rect.top, offset.v), shifted(rect.right, offset.h),
                              shifted(rect.bottom, offset.v)};
    // Any value other than kCenterText or kRightText is treated as left alignment.
    platform::TextAlign align = platform::TextAlign::left;
    if (hAlign == kCenterText) {
        align = platform::TextAlign::center;
    } else if (hAlign == kRightText) {
        align = platform::TextAlign::right;
    } else {
        // Left-aligned text starts one pixel inside the rectangle.
        box.left = shifted(box.left, 1);
    }
    surface->drawText(string, box, align, opaque);
}

// The window system answers with the toolkit's bit values, swapped buttons
// already taken into account.
int32_t CDrawContext::getMouseButtons() {
    // The mask drops any other bits the window system reports.
    return platform::windowSystem().mouseButtons() & (kLButton | kMButton | kRButton | kShift | kControl | kAlt);
}

// Leaves point unchanged when the window system cannot report the pointer.
void CDrawContext::getMouseLocation(CPoint& point) {
    int h = 0;
    int v = 0;
    if (platform::windowSystem().pointerOnScreen(h, v)) {
        point = CPoint(guiDetail::add(h, -offsetScreen.h), guiDetail::add(v, -offsetScreen.v));
    }
}

namespace {

// The box a pointer may stay in before it counts as moved.
CRect stillBox(const CPoint& where) {
    // Two pixels to each side. For example, (100,50) gives (98,48,102,52).
    return CRect(where.h - 2, where.v - 2, where.h + 2, where.v + 2);
}

}  // namespace

// Returns true only if, within 500 ms, the left button is seen up and then down again with the
// pointer still inside the box. Leaving the box or timing out returns false. Unlike waitDrag, this
// loop runs no frame idle work.
bool CDrawContext::waitDoubleClick() {
    platform::WindowSystem& system = platform::windowSystem();
    CPoint start;
    getMouseLocation(start);
    const CRect box = stillBox(start);
    const std::uint32_t begin = system.ticks();
    bool released = false;
    // The system double-click time; no window system tells it, so the
    // common default.
    while (system.ticks() - begin < kDoubleClickMilliseconds) {
        CPoint where;
        getMouseLocation(where);
        if (!box.pointInside(where)) {
            return false;
        }
        const bool down = (getMouseButtons() & kLButton) != 0;
        if (!down) {
            released = true;
        } else if (released) {
            return true;
        }
        system.sleep(10);
    }
    return false;
}

// Returns true once the pointer leaves the box while the left button is held, and false if the
// button is released first. There is no time limit, and the frame's idle work runs on each pass.
bool CDrawContext::waitDrag() {
    platform::WindowSystem& system = platform::windowSystem();
    CPoint start;
    getMouseLocation(start);
    const CRect box = stillBox(start);
    while ((getMouseButtons() & kLButton) != 0) {
        CPoint where;
        getMouseLocation(where);
        if (!box.pointInside(where)) {
            return true;
        }
        idleWhileWaiting();
        system.sleep(10);
    }
    return false;
}

void CDrawContext::idleWhileWaiting() {
    if (pFrame != nullptr) {
        pFrame->doIdleStuff();
    }
}
