/*
 * Implements DrawSurface on a cairo context whose target is an image surface or an Xlib window.
 * Pixel-exact work (one-pixel lines, rectangles, single pixels, flood fill, image copies and
 * blends) writes bytes directly through MappedPixels. MappedPixels exposes the target's memory for
 * one rectangle and marks it dirty, or writes it back, when it goes out of scope. Wide lines,
 * polygons, ellipses, arcs, pies and text are drawn as cairo paths, inside save/restore, with a
 * cairo clip rebuilt from clipBounds. Pen, brush, colours, raster op and clip are plain fields
 * read at draw time; setFont alone changes the context at once.
 */
#include "platform/cairo/CairoSurface.h"

#include <cairo-xlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Fonts beyond this height would make cairo rasterise absurdly large glyphs.
constexpr int32_t kMaxFontHeight = 1000;
// Text longer than this is drawn in its first bytes only.
constexpr size_t kTextBufferBytes = 2048;

// An empty overlap collapses to zero size at its left and top edge instead of inverting. Example:
// {0,0,10,10} and {20,0,30,10} give {20,0,20,10}, so widths taken from the result are never
// negative.
SurfaceRect intersect(const SurfaceRect& a, const SurfaceRect& b) {
    SurfaceRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                  std::min(a.bottom, b.bottom)};
    if (r.right < r.left) {
        r.right = r.left;
    }
    if (r.bottom < r.top) {
        r.bottom = r.top;
    }
    return r;
}

bool isEmpty(const SurfaceRect& r) {
    return r.left >= r.right || r.top >= r.bottom;
}

// Rounded division by 255 for the product of two bytes. Example: 127*255 = 32385 gives 127, and
// 255*255 gives 255.
uint32_t div255(uint32_t value) {
    return (value + 128 + ((value + 128) >> 8)) >> 8;
}

// Colour bytes go in blue, green, red order, and alpha is forced to 255 whatever the operation, so
// the straight colour is also the premultiplied one. With notXorPen a black pen inverts the pixel
// (~(p^0) = ~p) and a white pen leaves it unchanged.
void writePixel(uint8_t* pixel, Rgb color, RasterOp op) {
    switch (op) {
        case RasterOp::copy:
            pixel[0] = color.blue;
            pixel[1] = color.green;
            pixel[2] = color.red;
            break;
        case RasterOp::orPen:
            pixel[0] |= color.blue;
            pixel[1] |= color.green;
            pixel[2] |= color.red;
            break;
        case RasterOp::notXorPen:
            pixel[0] = static_cast<uint8_t>(~(pixel[0] ^ color.blue));
            pixel[1] = static_cast<uint8_t>(~(pixel[1] ^ color.green));
            pixel[2] = static_cast<uint8_t>(~(pixel[2] ^ color.red));
            break;
    }
    pixel[3] = 0xFF;
}

// Image and Xlib targets report their size directly. Any other target is measured by its clip
// extents, taken with the clip and matrix reset inside save/restore, and clamped to
// 0..kMaxImageSide.
void surfaceSize(cairo_t* cr, int32_t& width, int32_t& height) {
    cairo_surface_t* target = cairo_get_target(cr);
    switch (cairo_surface_get_type(target)) {
        case CAIRO_SURFACE_TYPE_IMAGE:
            width = cairo_image_surface_get_width(target);
            height = cairo_image_surface_get_height(target);
            return;
        case CAIRO_SURFACE_TYPE_XLIB:
            width = cairo_xlib_surface_get_width(target);
            height = cairo_xlib_surface_get_height(target);
            return;
        default: {
            double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
            cairo_save(cr);
            cairo_reset_clip(cr);
            cairo_identity_matrix(cr);
            cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
            cairo_restore(cr);
            width = static_cast<int32_t>(std::clamp(x2, 0.0, double{kMaxImageSide}));
            height = static_cast<int32_t>(std::clamp(y2, 0.0, double{kMaxImageSide}));
            return;
        }
    }
}

// 8-bit text (Latin-1) as UTF-8 for cairo, in a fixed buffer.
struct Utf8Text {
    // Each byte from 0x80 upward becomes two UTF-8 bytes. Example: 0xE9 becomes C3 A9.
    explicit Utf8Text(const char* text) {
        size_t out = 0;
        // The loop stops once fewer than four bytes remain, which leaves room for one two-byte
        // character and the terminator.
        for (const char* in = text; *in != '\0' && out + 3 < buffer.size(); in++) {
            const auto byte = static_cast<uint8_t>(*in);
            if (byte < 0x80) {
                buffer[out++] = static_cast<char>(byte);
            } else {
                buffer[out++] = static_cast<char>(0xC0 | (byte >> 6));
                buffer[out++] = static_cast<char>(0x80 | (byte & 0x3F));
            }
        }
        buffer[out] = '\0';
    }
    const char* c_str() const { return buffer.data(); }
    std::array<char, kTextBufferBytes> buffer;
};

// Font faces resolved once per face, weight and slant and kept for the life
// of the process: contexts are made for every event, and resolving a face
// each time would cost a fontconfig match (and leaks memory in cairo).
cairo_font_face_t* fontFace(const char* face, bool bold, bool italic) {
    struct Entry {
        std::string face;
        bool bold;
        bool italic;
        cairo_font_face_t* fontFace;
    };
    static std::mutex guard;
    static std::vector<Entry> faces;
    const std::lock_guard<std::mutex> lock(guard);
    for (const Entry& entry : faces) {
        if (entry.bold == bold && entry.italic == italic && entry.face == face) {
            return entry.fontFace;
        }
    }
    cairo_font_face_t* created =
        cairo_toy_font_face_create(face, italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                                   bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    faces.push_back({face, bold, italic, created});
    return created;
}

}  // namespace

// The target's pixels in a rectangle: the image itself, or a mapping of the
// area of another surface (a window) that is written back when done.
class CairoSurface::MappedPixels {
public:
    // An empty area leaves the access invalid, so callers simply return. For an image target the
    // data points into the surface's own memory at the area's corner. Any other target is mapped
    // to an image of just that area. origin is set to the area's corner, and callers pass surface
    // coordinates to at().
    MappedPixels(cairo_surface_t* target_, const SurfaceRect& area_) : target(target_), area(area_) {
        if (isEmpty(area)) {
            return;
        }
        // The flush lands cairo's pending drawing in memory before raw bytes are read or written.
        cairo_surface_flush(target);
        if (cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_IMAGE) {
            uint8_t* data = cairo_image_surface_get_data(target);
            if (data == nullptr) {
                return;
            }
            access.stride = cairo_image_surface_get_stride(target);
            access.data =
                data + static_cast<ptrdiff_t>(area.top) * access.stride + static_cast<ptrdiff_t>(area.left) * 4;
        } else {
            const cairo_rectangle_int_t extents{area.left, area.top, area.right - area.left, area.bottom - area.top};
            mapped = cairo_surface_map_to_image(target, &extents);
            // Only ARGB32 is accepted, because every caller indexes 4 bytes per pixel in blue,
            // green, red, alpha order. A rejected mapping is still handed back.
            if (cairo_surface_status(mapped) != CAIRO_STATUS_SUCCESS ||
                cairo_image_surface_get_format(mapped) != CAIRO_FORMAT_ARGB32) {
                cairo_surface_unmap_image(target, mapped);
                mapped = nullptr;
                return;
            }
            cairo_surface_flush(mapped);
            access.stride = cairo_image_surface_get_stride(mapped);
            access.data = cairo_image_surface_get_data(mapped);
        }
        access.originX = area.left;
        access.originY = area.top;
    }
    // A mapping is marked dirty and unmapped, which writes it back to the window. A direct image
    // area is marked dirty so cairo drops any cached copy. Callers keep the object scoped so this
    // happens before their next cairo call.
    ~MappedPixels() {
        if (mapped != nullptr) {
            cairo_surface_mark_dirty(mapped);
            cairo_surface_unmap_image(target, mapped);
        } else if (access.data != nullptr) {
            cairo_surface_mark_dirty_rectangle(target, area.left, area.top, area.right - area.left,
                                               area.bottom - area.top);
        }
    }
    MappedPixels(const MappedPixels&) = delete;
    MappedPixels& operator=(const MappedPixels&) = delete;

    bool valid() const { return access.data != nullptr; }
    const PixelAccess& pixels() const { return access; }

private:
    cairo_surface_t* target;
    SurfaceRect area;
    cairo_surface_t* mapped = nullptr;
    PixelAccess access;
};

// A borrowed context is saved first, so the destructor's restore undoes the antialias, font and
// clip changes made through this surface. Shapes are drawn without antialiasing so their edges
// fall on whole pixels.
CairoSurface::CairoSurface(cairo_t* context, bool owned) : cr(context), ownsContext(owned) {
    if (!ownsContext) {
        cairo_save(cr);
    }
    surfaceSize(cr, surfaceWidth, surfaceHeight);
    clip = {0, 0, surfaceWidth, surfaceHeight};
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
}

// The context is created on the owned image's surface. The image outlives the context because
// ownImage is declared after cr only if the header orders it so, which is why grab moves it out
// explicitly.
CairoSurface::CairoSurface(std::unique_ptr<CairoImage> image)
    : cr(cairo_create(image->cairoSurface())), ownsContext(true), ownImage(std::move(image)) {
    surfaceSize(cr, surfaceWidth, surfaceHeight);
    clip = {0, 0, surfaceWidth, surfaceHeight};
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
}

CairoSurface::~CairoSurface() {
    cairo_surface_t* surface = target();
    if (cairo_surface_get_type(surface) == CAIRO_SURFACE_TYPE_XLIB) {
        // What was drawn reaches the server now, not at the next event read.
        cairo_surface_flush(surface);
        // The Xlib display's output buffer is flushed too, not just cairo's.
        XFlush(cairo_xlib_surface_get_display(surface));
    }
    if (ownsContext) {
        cairo_destroy(cr);
    } else {
        cairo_restore(cr);
    }
}

// The new surface gets an owned context on the same target. Pen, brush, clip and font are not
// copied, and it draws no text until setFont is called on it.
std::unique_ptr<DrawSurface> CairoSurface::share() {
    return std::make_unique<CairoSurface>(cairo_create(target()), true);
}

bool CairoSurface::setPen(PenStyle style, int32_t width, Rgb color) {
    penStyle = style;
    // Negative widths become 0, which lineTo and polyline treat like 1 (one-pixel plotting).
    penWidth = std::clamp(width, 0, kMaxImageSide);
    penColor = color;
    return true;
}

bool CairoSurface::setBrush(Rgb color) {
    brushColor = color;
    return true;
}

void CairoSurface::setBackgroundColor(Rgb color) {
    backgroundColor = color;
}

void CairoSurface::setTextColor(Rgb color) {
    textColor = color;
}

bool CairoSurface::setFont(const FontSpec& newFont) {
    font = newFont;
    if (font.face == nullptr) {
        font.face = "Arial";
    }
    // A negative height asks for the same size.
    font.height = std::clamp(font.height < 0 ? -font.height : font.height, 1, kMaxFontHeight);
    cairo_set_font_face(cr, fontFace(font.face, font.bold, font.italic));
    cairo_set_font_size(cr, font.height);
    cairo_font_options_t* options = cairo_font_options_create();
    // Whole-pixel advances, so that widths and positions are exact.
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
    // fontSet is set even when cairo reports an error; the return value carries that status.
    fontSet = true;
    return cairo_status(cr) == CAIRO_STATUS_SUCCESS;
}

void CairoSurface::setRasterOp(RasterOp op) {
    rasterOp = op;
}

// The clip is stored as given. clipBounds intersects it with the surface on every use, so a clip
// that is inverted or outside the surface only makes drawing empty.
void CairoSurface::setClip(const SurfaceRect& newClip) {
    clip = newClip;
}

void CairoSurface::resetClip() {
    clip = {0, 0, surfaceWidth, surfaceHeight};
}

SurfaceRect CairoSurface::clipBounds() const {
    return intersect(clip, {0, 0, surfaceWidth, surfaceHeight});
}

// Replaces any cairo clip on the context, so every caller wraps it in cairo_save/cairo_restore.
void CairoSurface::applyCairoClip() {
    const SurfaceRect bounds = clipBounds();
    cairo_reset_clip(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top);
    cairo_clip(cr);
}

void CairoSurface::setSourceColor(Rgb color) {
    cairo_set_source_rgb(cr, color.red / 255.0, color.green / 255.0, color.blue / 255.0);
}

void CairoSurface::moveTo(SurfacePoint point) {
    position = point;
}

// Pens up to one pixel wide are plotted pixel by pixel; wider ones are stroked by cairo. The
// position moves to point either way.
void CairoSurface::lineTo(SurfacePoint point) {
    if (penWidth <= 1) {
        plotLine(position, point);
    } else {
        const SurfacePoint points[2] = {position, point};
        strokeWide(points, 2);
    }
    position = point;
}

// Unlike lineTo, this leaves the current position unchanged.
void CairoSurface::polyline(const SurfacePoint* points, int32_t count) {
    if (points == nullptr || count < 2) {
        return;
    }
    if (penWidth > 1) {
        strokeWide(points, count);
        return;
    }
    for (int32_t i = 1; i < count; i++) {
        plotLine(points[i - 1], points[i]);
    }
}

// One-pixel lines, end pixel excluded. Only the part of the line inside the
// clip is walked, so huge coordinates cost no more than short lines.
void CairoSurface::plotLine(SurfacePoint from, SurfacePoint to) {
    const SurfaceRect bounds = clipBounds();
    if (isEmpty(bounds)) {
        return;
    }
    const int64_t dx = int64_t{to.x} - from.x;
    const int64_t dy = int64_t{to.y} - from.y;
    // steps is the longer axis length. Pixels are placed for steps 0..steps-1, which leaves out
    // the end pixel.
    const int64_t steps = std::max(std::abs(dx), std::abs(dy));
    if (steps == 0) {
        return;
    }
    // The steps whose pixel can lie inside the clip box, found from the major
    // axis; the minor coordinate is checked per pixel.
    const bool xMajor = std::abs(dx) >= std::abs(dy);
    const int64_t major0 = xMajor ? from.x : from.y;
    const int64_t majorDirection = (xMajor ? dx : dy) < 0 ? -1 : 1;
    const int64_t lowMajor = xMajor ? bounds.left : bounds.top;
    const int64_t highMajor = (xMajor ? bounds.right : bounds.bottom) - 1;
    // Example: from.x -1000 to 10 along x, with the clip at x 0..99. first is 1000 and last is
    // capped at steps-1 = 1009, so only ten steps are walked.
    int64_t first = majorDirection > 0 ? lowMajor - major0 : major0 - highMajor;
    int64_t last = majorDirection > 0 ? highMajor - major0 : major0 - lowMajor;
    first = std::max<int64_t>(first, 0);
    last = std::min<int64_t>(last, steps - 1);
    if (first > last) {
        return;
    }
    MappedPixels mapped(target(), bounds);
    if (!mapped.valid()) {
        return;
    }
    const PixelAccess& pixels = mapped.pixels();
    const int64_t minorDelta = xMajor ? dy : dx;
    const int64_t minor0 = xMajor ? from.y : from.x;
    for (int64_t step = first; step <= last; step++) {
        // Dots count from the line's start rather than from the clip, so clipping does not shift
        // the pattern.
        if (penStyle == PenStyle::dotted && (step & 1) != 0) {
            continue;
        }
        // Nearest pixel to the ideal line, ties rounded away from the start.
        const int64_t numerator = 2 * minorDelta * step + steps;
        // This is floor((2*minorDelta*step + steps) / (2*steps)), written out because C++ division
        // truncates toward zero. Example: dy 1, steps 2, step 1 gives 4/4 = 1.
        const int64_t minorOffset =
            numerator >= 0 ? numerator / (2 * steps) : -((-numerator + 2 * steps - 1) / (2 * steps));
        const int64_t major = major0 + majorDirection * step;
        const int64_t minor = minor0 + minorOffset;
        const int64_t x = xMajor ? major : minor;
        const int64_t y = xMajor ? minor : major;
        if (x < bounds.left || x >= bounds.right || y < bounds.top || y >= bounds.bottom) {
            continue;
        }
        // Only one-pixel lines apply rasterOp; the cairo paths in this class draw with the SOURCE
        // operator.
        writePixel(pixels.at(static_cast<int32_t>(x), static_cast<int32_t>(y)), penColor, rasterOp);
    }
}

void CairoSurface::strokeWide(const SurfacePoint* points, int32_t count) {
    cairo_save(cr);
    applyCairoClip();
    cairo_new_path(cr);
    for (int32_t i = 0; i < count; i++) {
        // Adding 0.5 puts the path on pixel centres, so an odd-width stroke covers whole pixels.
        const double x = points[i].x + 0.5;
        const double y = points[i].y + 0.5;
        if (i == 0) {
            cairo_move_to(cr, x, y);
        } else {
            cairo_line_to(cr, x, y);
        }
    }
    cairo_set_line_width(cr, penWidth);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    if (penStyle == PenStyle::dotted) {
        // Dash and gap are each one pen width long.
        const double dashes[2] = {double(penWidth), double(penWidth)};
        cairo_set_dash(cr, dashes, 2, 0);
    }
    setSourceColor(penColor);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void CairoSurface::fillRect(const SurfaceRect& rect) {
    const SurfaceRect area = intersect(rect, clipBounds());
    MappedPixels mapped(target(), area);
    if (!mapped.valid()) {
        return;
    }
    // 0xAARRGGBB as a native 32-bit word, stored the same way as the other pixel writes. Example:
    // red gives 0xFFFF0000. An empty area makes MappedPixels invalid and nothing is written.
    const uint32_t value =
        0xFF000000u | (uint32_t{brushColor.red} << 16) | (uint32_t{brushColor.green} << 8) | brushColor.blue;
    for (int32_t y = area.top; y < area.bottom; y++) {
        auto* row = reinterpret_cast<uint32_t*>(mapped.pixels().at(area.left, y));
        std::fill(row, row + (area.right - area.left), value);
    }
}

void CairoSurface::fillPolygon(const SurfacePoint* points, int32_t count) {
    if (points == nullptr || count < 3) {
        return;
    }
    cairo_save(cr);
    applyCairoClip();
    cairo_new_path(cr);
    for (int32_t i = 0; i < count; i++) {
        if (i == 0) {
            // Vertices lie on integer corners, not pixel centres. Under the even-odd rule,
            // overlapping parts of a self-crossing polygon stay unfilled.
            cairo_move_to(cr, points[i].x, points[i].y);
        } else {
            cairo_line_to(cr, points[i].x, points[i].y);
        }
    }
    cairo_close_path(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    setSourceColor(brushColor);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_fill(cr);
    cairo_restore(cr);
}

void CairoSurface::fillEllipse(const SurfaceRect& bounds) {
    const double width = double(bounds.right) - bounds.left;
    const double height = double(bounds.bottom) - bounds.top;
    if (width <= 0 || height <= 0) {
        return;
    }
    cairo_save(cr);
    applyCairoClip();
    cairo_new_path(cr);
    // The context is scaled to a unit circle so one cairo_arc traces the ellipse. The matrix is
    // reset before filling.
    cairo_translate(cr, bounds.left + width / 2, bounds.top + height / 2);
    cairo_scale(cr, width / 2, height / 2);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_identity_matrix(cr);
    setSourceColor(brushColor);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_fill(cr);
    cairo_restore(cr);
}

// The ellipse's arc (or pie) counter-clockwise on screen from the ray towards
// start to the ray towards end; equal rays give the whole ellipse.
void CairoSurface::piePath(const SurfaceRect& bounds, SurfacePoint start, SurfacePoint end, bool withCentre) {
    const double width = double(bounds.right) - bounds.left;
    const double height = double(bounds.bottom) - bounds.top;
    const double cx = bounds.left + width / 2;
    const double cy = bounds.top + height / 2;
    // Angles in the unit circle's space, y growing downwards: counter-clockwise
    // on screen is decreasing angle.
    const double a1 = std::atan2((start.y - cy) / (height / 2), (start.x - cx) / (width / 2));
    double a2 = std::atan2((end.y - cy) / (height / 2), (end.x - cx) / (width / 2));
    // a2 is forced below a1 so cairo_arc_negative runs from a1 down to a2. Equal rays give a full
    // turn. Example: a1 = 0 and a2 = π/2 (straight down on screen) turn into a 3π/2 sweep through
    // the top.
    if (a2 >= a1) {
        a2 -= 2 * kPi;
    }
    cairo_new_path(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, width / 2, height / 2);
    if (withCentre) {
        cairo_move_to(cr, 0, 0);
    }
    cairo_arc_negative(cr, 0, 0, 1, a1, a2);
    if (withCentre) {
        cairo_close_path(cr);
    }
    // Resetting the matrix before stroking keeps the line width in pixels rather than scaled by
    // the radii.
    cairo_identity_matrix(cr);
}

void CairoSurface::arc(const SurfaceRect& bounds, SurfacePoint start, SurfacePoint end) {
    drawCurve(bounds, start, end, false);
}

void CairoSurface::fillPie(const SurfaceRect& bounds, SurfacePoint start, SurfacePoint end) {
    drawCurve(bounds, start, end, true);
}

// An arc with the pen, or a pie with the brush.
void CairoSurface::drawCurve(const SurfaceRect& bounds, SurfacePoint start, SurfacePoint end, bool pie) {
    // The sizes are computed in double so huge coordinates cannot overflow.
    if (double(bounds.right) - bounds.left <= 0 || double(bounds.bottom) - bounds.top <= 0) {
        return;
    }
    cairo_save(cr);
    applyCairoClip();
    piePath(bounds, start, end, pie);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    if (pie) {
        setSourceColor(brushColor);
        cairo_fill(cr);
    } else {
        // A zero-width pen still strokes one pixel. Pen style is not used for arcs.
        cairo_set_line_width(cr, std::max(penWidth, 1));
        setSourceColor(penColor);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

// Always a copy, whatever rasterOp is set. The clip applies here.
void CairoSurface::setPixel(SurfacePoint point, Rgb color) {
    const SurfaceRect bounds = clipBounds();
    if (point.x < bounds.left || point.x >= bounds.right || point.y < bounds.top || point.y >= bounds.bottom) {
        return;
    }
    MappedPixels mapped(target(), {point.x, point.y, point.x + 1, point.y + 1});
    if (mapped.valid()) {
        writePixel(mapped.pixels().at(point.x, point.y), color, RasterOp::copy);
    }
}

// Checks only the surface edges, not the clip. It answers the stored bytes, which are
// premultiplied.
Rgb CairoSurface::getPixel(SurfacePoint point) const {
    if (point.x < 0 || point.x >= surfaceWidth || point.y < 0 || point.y >= surfaceHeight) {
        return {};
    }
    MappedPixels mapped(target(), {point.x, point.y, point.x + 1, point.y + 1});
    if (!mapped.valid()) {
        return {};
    }
    const uint8_t* pixel = mapped.pixels().at(point.x, point.y);
    return {pixel[2], pixel[1], pixel[0]};
}

void CairoSurface::floodFill(SurfacePoint start) {
    const SurfaceRect bounds = clipBounds();
    if (start.x < bounds.left || start.x >= bounds.right || start.y < bounds.top || start.y >= bounds.bottom) {
        return;
    }
    MappedPixels mapped(target(), bounds);
    if (!mapped.valid()) {
        return;
    }
    const PixelAccess& pixels = mapped.pixels();
    auto colourAt = [&](int32_t x, int32_t y) {
        const uint8_t* pixel = pixels.at(x, y);
        return Rgb{pixel[2], pixel[1], pixel[0]};
    };
    const Rgb seed = colourAt(start.x, start.y);
    // When the seed colour equals the brush colour, filled pixels would still match the seed, so
    // the same spans would be queued again without end.
    if (seed == brushColor) {
        return;
    }
    // Scan-line fill: each entry is a pixel whose row span is still to be filled.
    std::vector<SurfacePoint> pending{start};
    while (!pending.empty()) {
        const SurfacePoint point = pending.back();
        pending.pop_back();
        // An entry may already have been filled through another span, in which case it no longer
        // matches the seed.
        if (!(colourAt(point.x, point.y) == seed)) {
            continue;
        }
        int32_t left = point.x;
        while (left > bounds.left && colourAt(left - 1, point.y) == seed) {
            left--;
        }
        int32_t right = point.x;
        while (right + 1 < bounds.right && colourAt(right + 1, point.y) == seed) {
            right++;
        }
        for (int32_t x = left; x <= right; x++) {
            writePixel(pixels.at(x, point.y), brushColor, RasterOp::copy);
        }
        for (const int32_t y : {point.y - 1, point.y + 1}) {
            if (y < bounds.top || y >= bounds.bottom) {
                continue;
            }
            bool inRun = false;
            for (int32_t x = left; x <= right; x++) {
                const bool matches = colourAt(x, y) == seed;
                if (matches && !inRun) {
                    pending.push_back({x, y});
                }
                inRun = matches;
            }
        }
    }
}

void CairoSurface::drawText(const char* text, const SurfaceRect& rect, TextAlign align, bool opaque) {
    // Nothing is drawn until setFont has succeeded at least once on this surface.
    if (text == nullptr || !fontSet) {
        return;
    }
    const SurfaceRect area = intersect(rect, clipBounds());
    if (isEmpty(area)) {
        return;
    }
    const Utf8Text utf8(text);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, utf8.c_str(), &extents);
    cairo_font_extents_t fontExtents;
    cairo_font_extents(cr, &fontExtents);
    const auto width = static_cast<int64_t>(std::lround(extents.x_advance));
    const auto ascent = static_cast<int64_t>(std::lround(fontExtents.ascent));
    const auto lineHeight = ascent + static_cast<int64_t>(std::lround(fontExtents.descent));

    int64_t x = rect.left;
    if (align == TextAlign::center) {
        // Positions come from the full rect, not the clipped area, so clipping does not move the
        // text. Example: rect 0..100 and text width 40 give x = 30.
        x = rect.left + (int64_t{rect.right} - rect.left - width) / 2;
    } else if (align == TextAlign::right) {
        x = rect.right - width;
    }
    const int64_t top = rect.top + (int64_t{rect.bottom} - rect.top - lineHeight) / 2;

    cairo_save(cr);
    // Any earlier cairo clip is replaced by area alone for the text.
    cairo_reset_clip(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, area.left, area.top, area.right - area.left, area.bottom - area.top);
    cairo_clip(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    if (opaque) {
        // With opaque set, only the text's advance box is filled, not the whole rect.
        cairo_rectangle(cr, double(x), double(top), double(width), double(lineHeight));
        setSourceColor(backgroundColor);
        cairo_fill(cr);
    }
    setSourceColor(textColor);
    cairo_move_to(cr, double(x), double(top + ascent));
    cairo_show_text(cr, utf8.c_str());
    if (font.underline) {
        // Example: height 12 gives a thickness of 1, placed 1 pixel below the baseline; height 28
        // gives 2 and 2.
        const int64_t thickness = std::max<int64_t>(1, font.height / 14);
        const int64_t underlineTop = top + ascent + std::max<int64_t>(1, font.height / 10);
        cairo_new_path(cr);
        cairo_rectangle(cr, double(x), double(underlineTop), double(width), double(thickness));
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

int32_t CairoSurface::textWidth(const char* text) {
    if (text == nullptr || !fontSet) {
        return 0;
    }
    const Utf8Text utf8(text);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, utf8.c_str(), &extents);
    // The advance is rounded and clamped to 0..INT32_MAX.
    return static_cast<int32_t>(std::clamp(std::lround(extents.x_advance), 0L, long{INT32_MAX}));
}

bool CairoSurface::clipImageArea(const NativeImage& image, SurfacePoint& source, SurfaceRect& dest) const {
    return limitCopyArea(image.width(), image.height(), clipBounds(), source, dest);
}

// Runs rowFunction(sourceRow, to, width) for each row of the part of the
// image area that exists and lands inside the clip; sourceRow points at the
// first source pixel of the row.
template <typename RowFunction>
void CairoSurface::forImageRows(NativeImage& image, SurfacePoint source, const SurfaceRect& destination,
                                RowFunction rowFunction) {
    SurfaceRect dest = destination;
    // An image without pixel access (row(0) is null) draws nothing.
    if (!clipImageArea(image, source, dest) || image.row(0) == nullptr) {
        return;
    }
    MappedPixels mapped(target(), dest);
    if (!mapped.valid()) {
        return;
    }
    const int32_t width = dest.right - dest.left;
    for (int32_t y = dest.top; y < dest.bottom; y++) {
        rowFunction(source.y + (y - dest.top), source.x, mapped.pixels().at(dest.left, y), width);
    }
}

void CairoSurface::drawImage(NativeImage& image, SurfacePoint source, const SurfaceRect& destination) {
    forImageRows(image, source, destination, [&](int32_t row, int32_t column, uint8_t* to, int32_t width) {
        // Copies raw bytes, alpha included, with no blending. memmove tolerates overlap when image
        // is the target's own pixels.
        std::memmove(to, image.row(row) + size_t(column) * 4, size_t(width) * 4);
    });
}

void CairoSurface::blendImage(NativeImage& image, SurfacePoint source, const SurfaceRect& destination, uint8_t alpha,
                              bool perPixelAlpha) {
    if (alpha == 0) {
        return;
    }
    const uint32_t k = alpha;
    forImageRows(image, source, destination, [&](int32_t row, int32_t column, uint8_t* to, int32_t width) {
        const uint8_t* from = image.row(row) + size_t(column) * 4;
        for (int32_t x = 0; x < width; x++, from += 4, to += 4) {
            if (!perPixelAlpha) {
                for (int c = 0; c < 3; c++) {
                    // With a constant alpha only, the source colour counts as opaque and its own
                    // alpha is ignored. Example: k 128, source 255, destination 0 gives 128.
                    to[c] = static_cast<uint8_t>(div255(from[c] * k + to[c] * (255 - k)));
                }
                to[3] = static_cast<uint8_t>(k + div255(to[3] * (255 - k)));
            } else if (k == 255) {
                const uint32_t sourceAlpha = from[3];
                if (sourceAlpha == 255) {
                    std::memcpy(to, from, 4);
                } else if (sourceAlpha != 0) {
                    for (int c = 0; c < 4; c++) {
                        to[c] = static_cast<uint8_t>(
                            std::min<uint32_t>(255, from[c] + div255(to[c] * (255 - sourceAlpha))));
                    }
                }
            } else {
                // The source alpha and colours are first scaled by k, then combined the same way;
                // the min caps rounding overshoot at 255.
                const uint32_t sourceAlpha = div255(from[3] * k);
                for (int c = 0; c < 4; c++) {
                    to[c] = static_cast<uint8_t>(
                        std::min<uint32_t>(255, div255(from[c] * k) + div255(to[c] * (255 - sourceAlpha))));
                }
            }
        }
    });
}

void CairoSurface::drawImageKeyed(NativeImage& image, SurfacePoint source, const SurfaceRect& destination, Rgb key) {
    forImageRows(image, source, destination, [&](int32_t row, int32_t column, uint8_t* to, int32_t width) {
        const uint8_t* from = image.row(row) + size_t(column) * 4;
        for (int32_t x = 0; x < width; x++, from += 4, to += 4) {
            // The three colour bytes must match the key exactly; alpha is not compared.
            if (from[2] != key.red || from[1] != key.green || from[0] != key.blue) {
                std::memcpy(to, from, 4);
            }
        }
    });
}

void CairoSurface::drawImageMasked(NativeImage& image, NativeImage& mask, SurfacePoint source,
                                   const SurfaceRect& destination) {
    // The mask must cover the image so the same row and column can index both.
    if (mask.width() < image.width() || mask.height() < image.height() || mask.row(0) == nullptr) {
        return;
    }
    forImageRows(image, source, destination, [&](int32_t row, int32_t column, uint8_t* to, int32_t width) {
        const uint8_t* from = image.row(row) + size_t(column) * 4;
        const uint8_t* keep = mask.row(row) + size_t(column) * 4;
        for (int32_t x = 0; x < width; x++, from += 4, keep += 4, to += 4) {
            // Only the mask's first byte is tested: zero (black) copies the pixel, any other value
            // keeps the destination.
            if (keep[0] == 0) {
                std::memcpy(to, from, 4);
            }
        }
    });
}

void CairoSurface::copyFrom(const DrawSurface& other, SurfacePoint source, const SurfaceRect& destination) {
    // other is taken to be a CairoSurface, since the interface asks for the same backend.
    const auto& from = static_cast<const CairoSurface&>(other);
    cairo_surface_t* sourceSurface = from.target();
    SurfaceRect dest = destination;
    if (!limitCopyArea(from.surfaceWidth, from.surfaceHeight, clipBounds(), source, dest)) {
        return;
    }
    int64_t sx = source.x;
    int64_t sy = source.y;

    // Raw row copies are used only between two different image surfaces. A copy within one surface
    // may overlap and goes through a snapshot instead.
    if (cairo_surface_get_type(sourceSurface) == CAIRO_SURFACE_TYPE_IMAGE &&
        cairo_surface_get_type(target()) == CAIRO_SURFACE_TYPE_IMAGE && sourceSurface != target()) {
        cairo_surface_flush(sourceSurface);
        const uint8_t* data = cairo_image_surface_get_data(sourceSurface);
        const int32_t stride = cairo_image_surface_get_stride(sourceSurface);
        MappedPixels mapped(target(), dest);
        if (data == nullptr || !mapped.valid()) {
            return;
        }
        for (int32_t y = dest.top; y < dest.bottom; y++) {
            std::memcpy(mapped.pixels().at(dest.left, y), data + (sy + (y - dest.top)) * int64_t{stride} + sx * 4,
                        size_t(dest.right - dest.left) * 4);
        }
        return;
    }
    // Windows and copies within one surface: cairo does it.
    cairo_save(cr);
    cairo_reset_clip(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top);
    cairo_clip(cr);
    cairo_surface_t* pattern = sourceSurface;
    cairo_surface_t* copy = nullptr;
    if (sourceSurface == target()) {
        // Overlapping areas need a snapshot of the source first.
        copy = cairo_surface_create_similar_image(target(), CAIRO_FORMAT_ARGB32, dest.right - dest.left,
                                                  dest.bottom - dest.top);
        cairo_t* copyContext = cairo_create(copy);
        cairo_set_source_surface(copyContext, sourceSurface, double(-sx), double(-sy));
        cairo_set_operator(copyContext, CAIRO_OPERATOR_SOURCE);
        cairo_paint(copyContext);
        cairo_destroy(copyContext);
        pattern = copy;
        sx = 0;
        sy = 0;
    }
    // The offset puts source pixel (sx, sy) at (dest.left, dest.top). Example: sx 5 and dest.left
    // 20 give 15.
    cairo_set_source_surface(cr, pattern, double(dest.left - sx), double(dest.top - sy));
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_restore(cr);
    if (copy != nullptr) {
        cairo_surface_destroy(copy);
    }
}

std::unique_ptr<NativeImage> CairoSurface::grab(const SurfaceRect& rect) {
    const int64_t width = int64_t{rect.right} - rect.left;
    const int64_t height = int64_t{rect.bottom} - rect.top;
    // Each side is checked here; createImage also enforces the pixel-count limit.
    if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide) {
        return nullptr;
    }
    std::unique_ptr<NativeImage> image = createImage(int32_t(width), int32_t(height));
    if (!image) {
        return nullptr;
    }
    auto imageSurface =
        std::make_unique<CairoSurface>(std::unique_ptr<CairoImage>(static_cast<CairoImage*>(image.release())));
    imageSurface->copyFrom(*this, {rect.left, rect.top}, {0, 0, int32_t(width), int32_t(height)});
    // The image is taken back before the temporary surface is destroyed, so only its context goes.
    std::unique_ptr<CairoImage> result = std::move(imageSurface->ownImage);
    return result;
}

std::unique_ptr<ImageSurface> createImageSurface(int32_t width, int32_t height) {
    cairo_surface_t* surface = CairoImage::createSurface(width, height);
    if (surface == nullptr) {
        return nullptr;
    }
    return std::make_unique<CairoSurface>(std::make_unique<CairoImage>(surface));
}

std::unique_ptr<DrawSurface> wrapNativeContext(void* nativeContext) {
    if (nativeContext == nullptr) {
        return nullptr;
    }
    // The borrowed context is not destroyed; the constructor's save is matched by the destructor's
    // restore.
    return std::make_unique<CairoSurface>(static_cast<cairo_t*>(nativeContext), false);
}

}  // namespace platform
