/*
 * Implements DrawSurface on a GDI device context in three ownership modes. A borrowed context is
 * left to its owner, a window context is released to its window, and a memory context built around
 * an owned GdiImage is deleted with the surface. Pens, brushes and fonts are created per call and
 * selected in; the first object each one displaces is kept so the destructor can put it back
 * before deleting the surface's own objects. Images are drawn by selecting them into cached
 * compatible source contexts, and coordinates are clamped to kReach before reaching GDI.
 * AlphaBlend and TransparentBlt are looked up at run time, with a plain copy or a hand-built mask
 * used when they are missing.
 */
#include "platform/win32/GdiSurface.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace platform {

namespace {

// GDI's coordinate space is smaller than 32 bits: geometry is cut to this
// box, far larger than any surface, before it reaches GDI.
constexpr int64_t kReach = int64_t{1} << 24;

// e.g. 20000000 becomes 16777216 and -20000000 becomes -16777216; values inside the box pass
// unchanged.
LONG reach(int64_t value) {
    return static_cast<LONG>(std::clamp(value, -kReach, kReach));
}

// Each edge is clamped on its own, so a rectangle wholly beyond the box collapses onto its edge
// with zero width or height.
RECT toRect(const SurfaceRect& rect) {
    return {reach(rect.left), reach(rect.top), reach(rect.right), reach(rect.bottom)};
}

COLORREF toColor(Rgb color) {
    return RGB(color.red, color.green, color.blue);
}

// AlphaBlend and TransparentBlt from msimg32, loaded on first use and kept
// for the life of the process.
struct BlendFunctions {
    using AlphaBlendFunction = BOOL(WINAPI*)(HDC, int, int, int, int, HDC, int, int, int, int, BLENDFUNCTION);
    using TransparentBltFunction = BOOL(WINAPI*)(HDC, int, int, int, int, HDC, int, int, int, int, UINT);
    AlphaBlendFunction alphaBlend = nullptr;
    TransparentBltFunction transparentBlt = nullptr;

    // The function-local static is initialised once, even when the first calls come at the same
    // time.
    static const BlendFunctions& get() {
        static const BlendFunctions functions = load();
        return functions;
    }

private:
    // Either pointer stays null when the library or the export is missing, and callers test each
    // one.
    static BlendFunctions load() {
        BlendFunctions functions;
        HMODULE library = LoadLibraryA("msimg32.dll");
        if (library != nullptr) {
            functions.alphaBlend =
                reinterpret_cast<AlphaBlendFunction>(reinterpret_cast<void*>(GetProcAddress(library, "AlphaBlend")));
            functions.transparentBlt = reinterpret_cast<TransparentBltFunction>(
                reinterpret_cast<void*>(GetProcAddress(library, "TransparentBlt")));
        }
        return functions;
    }
};

// Takes the window's client area when a window is given. Otherwise it uses the bitmap selected
// into the context if that is wider than 1 pixel, since a fresh memory context holds a 1 by 1
// stock bitmap. Failing that it uses the window that owns the context, and last of all the whole
// device.
void sizeOfContext(HDC dc, HWND window, int32_t& width, int32_t& height) {
    if (window != nullptr) {
        RECT client{};
        GetClientRect(window, &client);
        width = client.right - client.left;
        height = client.bottom - client.top;
        return;
    }
    BITMAP bitmap{};
    HGDIOBJ selected = GetCurrentObject(dc, OBJ_BITMAP);
    if (selected != nullptr && GetObjectA(selected, sizeof(bitmap), &bitmap) != 0 && bitmap.bmWidth > 1) {
        width = bitmap.bmWidth;
        height = std::abs(bitmap.bmHeight);
        return;
    }
    HWND owner = WindowFromDC(dc);
    if (owner != nullptr) {
        // The recursive call passes a non-null window, so it ends in the first branch.
        sizeOfContext(dc, owner, width, height);
        return;
    }
    width = GetDeviceCaps(dc, HORZRES);
    height = GetDeviceCaps(dc, VERTRES);
}

}  // namespace

// Selects a picture into one of the surface's source contexts and puts the
// context's own bitmap back afterwards (a bitmap can be selected into one
// context at a time).
class GdiSurface::Selected {
public:
    Selected(HDC context_, NativeImage& image)
        : context(context_), previous(SelectObject(context_, static_cast<HBITMAP>(image.nativeHandle()))) {}
    ~Selected() { SelectObject(context, previous); }
    Selected(const Selected&) = delete;
    Selected& operator=(const Selected&) = delete;
    HDC get() const { return context; }

private:
    HDC context;
    HGDIOBJ previous;
};

// The size comes from sizeOfContext. Transparent background mode is the default that drawText
// returns to.
GdiSurface::GdiSurface(HDC context, Ownership ownership_, HWND window_)
    : dc(context), ownership(ownership_), window(window_) {
    sizeOfContext(dc, window, surfaceWidth, surfaceHeight);
    SetBkMode(dc, TRANSPARENT);
}

// The memory context is compatible with the screen. The image's bitmap is selected in, and the
// displaced original is kept for the destructor.
GdiSurface::GdiSurface(std::unique_ptr<GdiImage> image)
    : dc(CreateCompatibleDC(nullptr)),
      ownership(Ownership::memoryContext),
      window(nullptr),
      ownImage(std::move(image)) {
    originalBitmap = SelectObject(dc, ownImage->handle());
    surfaceWidth = ownImage->width();
    surfaceHeight = ownImage->height();
    SetBkMode(dc, TRANSPARENT);
}

// The original pen, brush and font go back in before the surface's own objects are deleted,
// because GDI cannot delete an object still selected into a context. A borrowed context also loses
// its clip and returns to copy-pen drawing. The image's bitmap is unselected before its memory
// context is deleted.
GdiSurface::~GdiSurface() {
    if (originalPen != nullptr) {
        SelectObject(dc, originalPen);
    }
    if (originalBrush != nullptr) {
        SelectObject(dc, originalBrush);
    }
    if (originalFont != nullptr) {
        SelectObject(dc, originalFont);
    }
    if (ownership == Ownership::borrowed) {
        SelectClipRgn(dc, nullptr);
        SetROP2(dc, R2_COPYPEN);
    }
    for (HGDIOBJ object : {static_cast<HGDIOBJ>(pen), static_cast<HGDIOBJ>(brush), static_cast<HGDIOBJ>(font)}) {
        if (object != nullptr) {
            DeleteObject(object);
        }
    }
    for (HDC source : sources) {
        if (source != nullptr) {
            DeleteDC(source);
        }
    }
    if (ownership == Ownership::memoryContext) {
        if (originalBitmap != nullptr) {
            SelectObject(dc, originalBitmap);
        }
        DeleteDC(dc);
    } else if (ownership == Ownership::windowContext) {
        ReleaseDC(window, dc);
    }
}

std::unique_ptr<DrawSurface> GdiSurface::share() {
    // The share borrows the same context and never releases it, so it must not outlive this
    // surface. Its size is read back through sizeOfContext, from the selected image for a memory
    // context. Its destructor clears the clip on the shared context.
    return std::make_unique<GdiSurface>(dc, Ownership::borrowed);
}

HDC GdiSurface::sourceContext(int index) {
    // Made on first use, compatible with this surface's context, and deleted with the surface.
    if (sources[index] == nullptr) {
        sources[index] = CreateCompatibleDC(dc);
    }
    return sources[index];
}

// Makes the object current, keeping what the context held first and deleting
// the surface's previous object of its kind.
template <typename Handle>
void GdiSurface::makeCurrent(Handle object, HGDIOBJ& original, Handle& current) {
    // original is set only the first time for each kind, so after many setPen calls the destructor
    // still restores the context's own pen. The previous surface-made object is deleted only after
    // the new one replaces it in the context.
    HGDIOBJ old = SelectObject(dc, object);
    if (original == nullptr) {
        original = old;
    }
    if (current != nullptr) {
        DeleteObject(current);
    }
    current = object;
}

bool GdiSurface::setPen(PenStyle style, int32_t width, Rgb color) {
    // Widths are clamped to 0..kMaxImageSide, and GDI draws a width-0 pen one pixel wide. On
    // failure the current pen stays.
    HPEN newPen =
        CreatePen(style == PenStyle::dotted ? PS_DOT : PS_SOLID, std::clamp(width, 0, kMaxImageSide), toColor(color));
    if (newPen == nullptr) {
        return false;
    }
    makeCurrent(newPen, originalPen, pen);
    return true;
}

bool GdiSurface::setBrush(Rgb color) {
    HBRUSH newBrush = CreateSolidBrush(toColor(color));
    if (newBrush == nullptr) {
        return false;
    }
    makeCurrent(newBrush, originalBrush, brush);
    return true;
}

void GdiSurface::setBackgroundColor(Rgb color) {
    SetBkColor(dc, toColor(color));
}

void GdiSurface::setTextColor(Rgb color) {
    SetTextColor(dc, toColor(color));
}

// A negative spec.height is taken as its magnitude; e.g. -12 and 12 both give character height 12,
// because the negative value passed to CreateFontA asks for character height rather than cell
// height. A null face falls back to Arial.
bool GdiSurface::setFont(const FontSpec& spec) {
    // Fonts beyond this height are not worth making.
    const int32_t height = std::clamp(spec.height < 0 ? -spec.height : spec.height, 1, 1000);
    HFONT newFont = CreateFontA(
        -height, 0, 0, 0, spec.bold ? FW_BOLD : FW_NORMAL, spec.italic ? TRUE : FALSE, spec.underline ? TRUE : FALSE,
        FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
        VARIABLE_PITCH | (spec.decorative ? FF_DECORATIVE : FF_SWISS), spec.face != nullptr ? spec.face : "Arial");
    if (newFont == nullptr) {
        return false;
    }
    makeCurrent(newFont, originalFont, font);
    return true;
}

void GdiSurface::setRasterOp(RasterOp op) {
    // Any other op draws with a plain copy.
    SetROP2(dc, op == RasterOp::orPen ? R2_MERGEPEN : op == RasterOp::notXorPen ? R2_NOTXORPEN : R2_COPYPEN);
}

void GdiSurface::setClip(const SurfaceRect& clip) {
    const RECT r = toRect(clip);
    // Right and bottom are raised to at least left and top, so a reversed clip becomes an empty
    // region that hides all drawing. SelectClipRgn copies the region, so it can be deleted at
    // once.
    HRGN region = CreateRectRgn(r.left, r.top, std::max(r.left, r.right), std::max(r.top, r.bottom));
    SelectClipRgn(dc, region);
    DeleteObject(region);
}

void GdiSurface::resetClip() {
    SelectClipRgn(dc, nullptr);
}

void GdiSurface::moveTo(SurfacePoint point) {
    // Only the stored position moves. Each segment sets GDI's own position afresh, so lineTo
    // always draws from this value.
    position = point;
}

void GdiSurface::lineTo(SurfacePoint point) {
    lineSegment(position, point);
    position = point;
}

// Draws count-1 separate segments; fewer than two points draw nothing. Each segment leaves out its
// end pixel, which is where the next segment starts.
void GdiSurface::polyline(const SurfacePoint* points, int32_t count) {
    if (points == nullptr) {
        return;
    }
    for (int32_t i = 1; i < count; i++) {
        lineSegment(points[i - 1], points[i]);
    }
}

// The part of the segment inside GDI's reach, with the end pixel still left
// out where the end lies inside it.
void GdiSurface::lineSegment(SurfacePoint from, SurfacePoint to) {
    // Liang-Barsky clipping against the box of ±kReach. For each edge, p is the motion along its
    // normal and q the distance inside it. A segment parallel to an edge and outside it is
    // dropped; entering edges raise t0 and leaving edges lower t1.
    double x0 = from.x, y0 = from.y, x1 = to.x, y1 = to.y;
    double t0 = 0.0, t1 = 1.0;
    const double dx = x1 - x0, dy = y1 - y0;
    const double limit = static_cast<double>(kReach);
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 + limit, limit - x0, y0 + limit, limit - y0};
    for (int i = 0; i < 4; i++) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0) {
                return;
            }
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0) {
            t0 = std::max(t0, t);
        } else {
            t1 = std::min(t1, t);
        }
    }
    // t0 > t1 means the segment misses the box. e.g. from (0, 0) to (2^25, 0), t1 = 2^24 / 2^25 =
    // 0.5, so GDI gets a line from (0, 0) to (2^24, 0).
    if (t0 > t1) {
        return;
    }
    MoveToEx(dc, static_cast<int>(std::lround(x0 + t0 * dx)), static_cast<int>(std::lround(y0 + t0 * dy)), nullptr);
    LineTo(dc, static_cast<int>(std::lround(x0 + t1 * dx)), static_cast<int>(std::lround(y0 + t1 * dy)));
}

void GdiSurface::fillRect(const SurfaceRect& rect) {
    const RECT r = toRect(rect);
    // Nothing is filled before setBrush succeeds, and empty or reversed rectangles are skipped.
    // FillRect takes the brush directly and draws no outline.
    if (brush != nullptr && r.left < r.right && r.top < r.bottom) {
        FillRect(dc, &r, brush);
    }
}

template <typename Draw>
void GdiSurface::withoutPen(Draw draw) {
    // The stock null pen makes Polygon, Ellipse and Pie fill without an outline; the surface's pen
    // is selected back afterwards.
    HGDIOBJ previous = SelectObject(dc, GetStockObject(NULL_PEN));
    draw();
    SelectObject(dc, previous);
}

void GdiSurface::fillPolygon(const SurfacePoint* points, int32_t count) {
    // Fewer than three points draw nothing.
    if (points == nullptr || count < 3) {
        return;
    }
    // Polygons up to this size need no allocation.
    constexpr int32_t kFixed = 64;
    POINT fixed[kFixed];
    std::unique_ptr<POINT[]> allocated;
    POINT* target = fixed;
    if (count > kFixed) {
        // With nothrow, a failed allocation draws nothing instead of throwing.
        allocated.reset(new (std::nothrow) POINT[static_cast<size_t>(count)]);
        if (!allocated) {
            return;
        }
        target = allocated.get();
    }
    for (int32_t i = 0; i < count; i++) {
        target[i] = {reach(points[i].x), reach(points[i].y)};
    }
    withoutPen([&] { Polygon(dc, target, count); });
}

void GdiSurface::fillEllipse(const SurfaceRect& bounds) {
    const RECT r = toRect(bounds);
    withoutPen([&] { Ellipse(dc, r.left, r.top, r.right, r.bottom); });
}

void GdiSurface::arc(const SurfaceRect& bounds, SurfacePoint start, SurfacePoint end) {
    const RECT r = toRect(bounds);
    // Outlined with the current pen; the start and end points are clamped like the bounds.
    Arc(dc, r.left, r.top, r.right, r.bottom, reach(start.x), reach(start.y), reach(end.x), reach(end.y));
}

void GdiSurface::fillPie(const SurfaceRect& bounds, SurfacePoint start, SurfacePoint end) {
    const RECT r = toRect(bounds);
    withoutPen(
        [&] { Pie(dc, r.left, r.top, r.right, r.bottom, reach(start.x), reach(start.y), reach(end.x), reach(end.y)); });
}

void GdiSurface::setPixel(SurfacePoint point, Rgb color) {
    // Points outside the surface draw nothing; inside it the clip applies as usual.
    if (point.x >= 0 && point.x < surfaceWidth && point.y >= 0 && point.y < surfaceHeight) {
        SetPixel(dc, point.x, point.y, toColor(color));
    }
}

// Read whatever the clip, as the other backends do.
Rgb GdiSurface::getPixel(SurfacePoint point) const {
    if (point.x < 0 || point.x >= surfaceWidth || point.y < 0 || point.y >= surfaceHeight) {
        return {};
    }
    // The current clip is copied out, removed for the read and put back. GetClipRgn answers 1 only
    // when a clip was set, so a context without a clip is left without one.
    HRGN saved = CreateRectRgn(0, 0, 0, 0);
    const int hadClip = GetClipRgn(dc, saved);
    SelectClipRgn(dc, nullptr);
    const COLORREF color = GetPixel(dc, point.x, point.y);
    SelectClipRgn(dc, hadClip == 1 ? saved : nullptr);
    DeleteObject(saved);
    // A failed read gives the zero Rgb, the same as a point outside the surface.
    if (color == CLR_INVALID) {
        return {};
    }
    return {GetRValue(color), GetGValue(color), GetBValue(color)};
}

void GdiSurface::floodFill(SurfacePoint start) {
    if (start.x < 0 || start.x >= surfaceWidth || start.y < 0 || start.y >= surfaceHeight) {
        return;
    }
    // Fills, with the current brush, the connected area that has the start pixel's colour,
    // stopping at any other colour.
    ExtFloodFill(dc, start.x, start.y, GetPixel(dc, start.x, start.y), FLOODFILLSURFACE);
}

void GdiSurface::drawText(const char* text, const SurfaceRect& rect, TextAlign align, bool opaque) {
    if (text == nullptr) {
        return;
    }
    RECT r = toRect(rect);
    if (r.left >= r.right || r.top >= r.bottom) {
        return;
    }
    // A single line, vertically centred, with & drawn as it is. opaque paints the background
    // colour behind the text for this call only; the mode then goes back to transparent.
    const UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX |
                        (align == TextAlign::center  ? DT_CENTER
                         : align == TextAlign::right ? DT_RIGHT
                                                     : DT_LEFT);
    SetBkMode(dc, opaque ? OPAQUE : TRANSPARENT);
    DrawTextA(dc, text, -1, &r, format);
    SetBkMode(dc, TRANSPARENT);
}

int32_t GdiSurface::textWidth(const char* text) {
    if (text == nullptr) {
        return 0;
    }
    SIZE extent{};
    const size_t length = std::strlen(text);
    // The length is capped at INT32_MAX so the cast to int cannot overflow. The result is 0 for
    // null text or a failed call.
    if (!GetTextExtentPoint32A(dc, text, static_cast<int>(std::min<size_t>(length, INT32_MAX)), &extent)) {
        return 0;
    }
    return extent.cx;
}

// The surface's bounds; the clip region limits the rest.
bool GdiSurface::clipArea(int32_t sourceWidth, int32_t sourceHeight, SurfacePoint& source, SurfaceRect& dest) const {
    return limitCopyArea(sourceWidth, sourceHeight, {0, 0, surfaceWidth, surfaceHeight}, source, dest);
}

void GdiSurface::drawImage(NativeImage& image, SurfacePoint source, const SurfaceRect& destination) {
    SurfaceRect dest = destination;
    if (!clipArea(image.width(), image.height(), source, dest)) {
        return;
    }
    const Selected picture(sourceContext(0), image);
    // A straight copy with no stretching and no blending, alpha byte included.
    BitBlt(dc, dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top, picture.get(), source.x, source.y,
           SRCCOPY);
}

void GdiSurface::blendImage(NativeImage& image, SurfacePoint source, const SurfaceRect& destination, uint8_t alpha,
                            bool perPixelAlpha) {
    SurfaceRect dest = destination;
    // alpha 0 draws nothing. With AlphaBlend, alpha scales the whole picture, and perPixelAlpha
    // also applies each pixel's premultiplied alpha. Without it, only an opaque request (alpha
    // 255, no per-pixel alpha) is drawn, as a copy; any other request draws nothing.
    if (alpha == 0 || !clipArea(image.width(), image.height(), source, dest)) {
        return;
    }
    const BlendFunctions& functions = BlendFunctions::get();
    const Selected picture(sourceContext(0), image);
    const int width = dest.right - dest.left;
    const int height = dest.bottom - dest.top;
    if (functions.alphaBlend != nullptr) {
        const BLENDFUNCTION blend{AC_SRC_OVER, 0, alpha, static_cast<BYTE>(perPixelAlpha ? AC_SRC_ALPHA : 0)};
        functions.alphaBlend(dc, dest.left, dest.top, width, height, picture.get(), source.x, source.y, width, height,
                             blend);
    } else if (alpha == 255 && !perPixelAlpha) {
        BitBlt(dc, dest.left, dest.top, width, height, picture.get(), source.x, source.y, SRCCOPY);
    }
}

void GdiSurface::drawImageKeyed(NativeImage& image, SurfacePoint source, const SurfaceRect& destination, Rgb key) {
    SurfaceRect dest = destination;
    if (!clipArea(image.width(), image.height(), source, dest)) {
        return;
    }
    const Selected picture(sourceContext(0), image);
    const int width = dest.right - dest.left;
    const int height = dest.bottom - dest.top;
    const BlendFunctions& functions = BlendFunctions::get();
    // TransparentBlt compares the whole 32-bit pixel on some systems, alpha
    // byte included: pictures whose pixels can be read get a mask made here,
    // from red, green and blue only.
    if (functions.transparentBlt != nullptr && image.row(0) == nullptr) {
        functions.transparentBlt(dc, dest.left, dest.top, width, height, picture.get(), source.x, source.y, width,
                                 height, toColor(key));
        return;
    }
    // A 1-bit mask, set where the key colour is, then destination XOR
    // source, AND mask, XOR source.
    HBITMAP maskBitmap = nullptr;
    if (image.row(0) != nullptr) {
        // Rows of a 1-bit bitmap given to CreateBitmap are padded to 16 bits; e.g. width 20 gives
        // (20 + 15) / 16 * 2 = 4 bytes per row.
        const size_t stride = (static_cast<size_t>(width) + 15) / 16 * 2;
        std::vector<uint8_t> bits(stride * static_cast<size_t>(height), 0);
        for (int y = 0; y < height; y++) {
            // Rows are read top-down through row(), so the mask's first row matches the picture's
            // top row whatever the memory order. Only the blue, green and red bytes are compared.
            const uint8_t* pixel = image.row(source.y + y) + static_cast<size_t>(source.x) * 4;
            for (int x = 0; x < width; x++, pixel += 4) {
                if (pixel[2] == key.red && pixel[1] == key.green && pixel[0] == key.blue) {
                    // The most significant bit is the leftmost pixel; e.g. x = 10 sets bit 0x20 of
                    // byte 1.
                    bits[stride * static_cast<size_t>(y) + static_cast<size_t>(x) / 8] |=
                        static_cast<uint8_t>(0x80 >> (x % 8));
                }
            }
        }
        maskBitmap = CreateBitmap(width, height, 1, 1, bits.data());
    } else {
        // A picture without reachable pixels gets a blank mask here, which GDI fills below.
        maskBitmap = CreateBitmap(width, height, 1, 1, nullptr);
    }
    HDC maskContext = CreateCompatibleDC(dc);
    if (maskBitmap != nullptr && maskContext != nullptr) {
        HGDIOBJ previous = SelectObject(maskContext, maskBitmap);
        if (image.row(0) == nullptr) {
            // Copying colour into a monochrome bitmap sets to 1 the pixels that match the source
            // context's background colour. Setting that colour to the key therefore builds the
            // mask.
            const COLORREF oldSourceBack = SetBkColor(picture.get(), toColor(key));
            BitBlt(maskContext, 0, 0, width, height, picture.get(), source.x, source.y, SRCCOPY);
            SetBkColor(picture.get(), oldSourceBack);
        }
        // Set mask bits come out white, clear ones black.
        const COLORREF oldBack = SetBkColor(dc, RGB(255, 255, 255));
        const COLORREF oldText = SetTextColor(dc, RGB(0, 0, 0));
        // Where the mask is white (key colour), the two XORs cancel and the destination stays.
        // Where it is black, the AND clears the destination and the last XOR leaves the picture.
        BitBlt(dc, dest.left, dest.top, width, height, picture.get(), source.x, source.y, SRCINVERT);
        BitBlt(dc, dest.left, dest.top, width, height, maskContext, 0, 0, SRCAND);
        BitBlt(dc, dest.left, dest.top, width, height, picture.get(), source.x, source.y, SRCINVERT);
        SetBkColor(dc, oldBack);
        SetTextColor(dc, oldText);
        SelectObject(maskContext, previous);
    }
    // If either object could not be made, nothing is drawn, but whichever was made is still freed.
    if (maskContext != nullptr) {
        DeleteDC(maskContext);
    }
    if (maskBitmap != nullptr) {
        DeleteObject(maskBitmap);
    }
}

void GdiSurface::drawImageMasked(NativeImage& image, NativeImage& mask, SurfacePoint source,
                                 const SurfaceRect& destination) {
    SurfaceRect dest = destination;
    // The mask must be at least the picture's size. With the XOR, AND, XOR sequence, the
    // destination shows where the mask is white and the picture where it is black. Two source
    // contexts are needed because both pictures stay selected for all three blits.
    if (mask.width() < image.width() || mask.height() < image.height() ||
        !clipArea(image.width(), image.height(), source, dest)) {
        return;
    }
    const Selected picture(sourceContext(0), image);
    const Selected keep(sourceContext(1), mask);
    const int width = dest.right - dest.left;
    const int height = dest.bottom - dest.top;
    BitBlt(dc, dest.left, dest.top, width, height, picture.get(), source.x, source.y, SRCINVERT);
    BitBlt(dc, dest.left, dest.top, width, height, keep.get(), source.x, source.y, SRCAND);
    BitBlt(dc, dest.left, dest.top, width, height, picture.get(), source.x, source.y, SRCINVERT);
}

void GdiSurface::copyFrom(const DrawSurface& other, SurfacePoint source, const SurfaceRect& destination) {
    // other must be a GdiSurface; static_cast does not check. The source area is limited by the
    // other surface's size.
    const auto& from = static_cast<const GdiSurface&>(other);
    SurfaceRect dest = destination;
    if (!clipArea(from.surfaceWidth, from.surfaceHeight, source, dest)) {
        return;
    }
    BitBlt(dc, dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top, from.dc, source.x, source.y,
           SRCCOPY);
}

std::unique_ptr<NativeImage> GdiSurface::grab(const SurfaceRect& rect) {
    // 64-bit differences keep right - left from overflowing for any pair of 32-bit edges. The area
    // may extend past the surface, and its origin is clamped by reach.
    const int64_t width = int64_t{rect.right} - rect.left;
    const int64_t height = int64_t{rect.bottom} - rect.top;
    if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide) {
        return nullptr;
    }
    std::unique_ptr<GdiImage> image = GdiImage::create(static_cast<int32_t>(width), static_cast<int32_t>(height));
    if (!image) {
        return nullptr;
    }
    {
        // The scope ends the selection before the flush and return, so the caller can select the
        // image elsewhere. The GdiFlush after it makes the copied bits visible through row().
        const Selected target(sourceContext(0), *image);
        BitBlt(target.get(), 0, 0, static_cast<int>(width), static_cast<int>(height), dc, reach(rect.left),
               reach(rect.top), SRCCOPY);
    }
    GdiFlush();
    return image;
}

std::unique_ptr<ImageSurface> createImageSurface(int32_t width, int32_t height) {
    // Null when the size is refused; otherwise a surface drawing into a zero-filled image that it
    // owns.
    std::unique_ptr<GdiImage> image = GdiImage::create(width, height);
    if (!image) {
        return nullptr;
    }
    return std::make_unique<GdiSurface>(std::move(image));
}

std::unique_ptr<DrawSurface> wrapNativeContext(void* nativeContext) {
    if (nativeContext == nullptr) {
        return nullptr;
    }
    // The surface borrows the context and leaves it to the caller; its size is read from the
    // context.
    return std::make_unique<GdiSurface>(static_cast<HDC>(nativeContext), GdiSurface::Ownership::borrowed);
}

}  // namespace platform
