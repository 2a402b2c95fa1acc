#pragma once
// Native 2-D drawing behind the toolkit's drawing contexts: one surface per
// native device context (a window's, an off-screen buffer's, or one handed to
// us by the window system), with the current pen, brush, font, clip and raster
// operation kept by the surface, as a device context keeps them.
//
// Coordinates are device pixels; rectangles are half-open (right and bottom
// exclusive). The toolkit's pixel rules (which pixels a rectangle or a line
// covers, the text inset) are applied by the caller: a surface draws exactly
// what it is asked to. Every operation clips to the surface and to the current
// clip rectangle, so no argument can make a surface write outside its pixels.
#include <cstdint>
#include <memory>

namespace platform {

struct SurfacePoint {
    int32_t x = 0;
    int32_t y = 0;
};

struct SurfaceRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

struct Rgb {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    bool operator==(const Rgb&) const = default;
};

enum class PenStyle { solid, dotted };

// How the pen combines with the destination: copy, OR, or NOT (destination XOR pen).
enum class RasterOp { copy, orPen, notXorPen };

enum class TextAlign { left, center, right };

struct FontSpec {
    const char* face = "Arial";
    int32_t height = 12;  // character height in pixels, internal leading not counted
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool decorative = false;  // decorative family (symbols) rather than a proportional sans-serif
};

// A picture in the format the surfaces consume directly: 32 bits per pixel,
// bytes blue, green, red, alpha, colours premultiplied by alpha. The row order
// in memory is the backend's; row() hides it.
class NativeImage {
public:
    virtual ~NativeImage() = default;
    int32_t width() const { return imageWidth; }
    int32_t height() const { return imageHeight; }
    // Row y (0 is the picture's top row): width() * 4 bytes. Null when the
    // image keeps a native format without pixel access.
    virtual uint8_t* row(int32_t y) = 0;
    // To be called after writing pixels through row().
    virtual void pixelsChanged() = 0;
    // The backend's own object (HBITMAP, cairo_surface_t*).
    virtual void* nativeHandle() const = 0;

protected:
    NativeImage(int32_t width, int32_t height) : imageWidth(width), imageHeight(height) {}
    int32_t imageWidth;
    int32_t imageHeight;
};

// The largest picture a surface or image is made for; bigger requests are refused.
constexpr int32_t kMaxImageSide = 16384;
constexpr int64_t kMaxImagePixels = int64_t{1} << 26;

// A transparent black picture; null when the size is not positive, exceeds the
// limits above, or memory is short.
std::unique_ptr<NativeImage> createImage(int32_t width, int32_t height);
// A bitmap resource of the module in its native format (no alpha); null when
// there is none.
std::unique_ptr<NativeImage> loadBitmapResource(int32_t id);

class DrawSurface {
public:
    virtual ~DrawSurface() = default;
    DrawSurface(const DrawSurface&) = delete;
    DrawSurface& operator=(const DrawSurface&) = delete;

    // The native device context (HDC, cairo_t*).
    virtual void* nativeContext() const = 0;

    // State. The set functions answer false when the native object cannot be
    // made; the previous one then stays in use.
    virtual bool setPen(PenStyle style, int32_t width, Rgb color) = 0;
    virtual bool setBrush(Rgb color) = 0;
    virtual void setBackgroundColor(Rgb color) = 0;  // behind opaque text
    virtual void setTextColor(Rgb color) = 0;
    virtual bool setFont(const FontSpec& font) = 0;
    virtual void setRasterOp(RasterOp op) = 0;
    virtual void setClip(const SurfaceRect& clip) = 0;
    virtual void resetClip() = 0;

    // Pen: lines from the current position, the end pixel excluded.
    virtual void moveTo(SurfacePoint point) = 0;
    virtual void lineTo(SurfacePoint point) = 0;
    virtual void polyline(const SurfacePoint* points, int32_t count) = 0;
    // Brush, no outline.
    virtual void fillRect(const SurfaceRect& rect) = 0;  // exactly the rectangle's pixels
    virtual void fillPolygon(const SurfacePoint* points, int32_t count) = 0;
    virtual void fillEllipse(const SurfaceRect& bounds) = 0;
    // Counter-clockwise from the ray towards start to the ray towards end,
    // on the ellipse inscribed in bounds: the arc with the pen, the pie with the brush.
    virtual void arc(const SurfaceRect& bounds, SurfacePoint start, SurfacePoint end) = 0;
    virtual void fillPie(const SurfaceRect& bounds, SurfacePoint start, SurfacePoint end) = 0;
    virtual void setPixel(SurfacePoint point, Rgb color) = 0;
    virtual Rgb getPixel(SurfacePoint point) const = 0;  // black outside the surface
    // With the brush, the 4-connected area having the start pixel's colour.
    virtual void floodFill(SurfacePoint start) = 0;

    // One line of text in the current font and text colour, centred
    // vertically in rect, aligned horizontally to rect's edges, clipped to
    // rect; opaque also fills the glyph cells with the background colour.
    virtual void drawText(const char* text, const SurfaceRect& rect, TextAlign align, bool opaque) = 0;
    virtual int32_t textWidth(const char* text) = 0;

    // Pictures: the area of dest's size at source in the image, to dest.
    virtual void drawImage(NativeImage& image, SurfacePoint source, const SurfaceRect& dest) = 0;
    // Source over: constant alpha 0..255, with the image's own premultiplied
    // alpha when perPixelAlpha.
    virtual void blendImage(NativeImage& image, SurfacePoint source, const SurfaceRect& dest, uint8_t alpha,
                            bool perPixelAlpha) = 0;
    // A copy that keeps the destination where the source pixel's colour is key.
    virtual void drawImageKeyed(NativeImage& image, SurfacePoint source, const SurfaceRect& dest, Rgb key) = 0;
    // A copy that keeps the destination where the mask is white (mask pixels
    // are white or black, mask at the same source position as the image).
    virtual void drawImageMasked(NativeImage& image, NativeImage& mask, SurfacePoint source,
                                 const SurfaceRect& dest) = 0;
    // Pixels from another surface of the same backend.
    virtual void copyFrom(const DrawSurface& other, SurfacePoint source, const SurfaceRect& dest) = 0;
    // A copy of rect's pixels as an image (for masks); null when it cannot be made.
    virtual std::unique_ptr<NativeImage> grab(const SurfaceRect& rect) = 0;

protected:
    DrawSurface() = default;
};

// An off-screen surface of the given size backed by an image, initially
// transparent black; null when it cannot be made. image() gives its pixels.
class ImageSurface : public DrawSurface {
public:
    virtual NativeImage& image() = 0;
    // Another surface drawing onto the same pixels (as a second device context
    // on one window); it must not outlive this one.
    virtual std::unique_ptr<DrawSurface> share() = 0;
};
std::unique_ptr<ImageSurface> createImageSurface(int32_t width, int32_t height);

// A surface on a native device context that somebody else owns (a paint
// context); it restores the context's original objects when destroyed.
std::unique_ptr<DrawSurface> wrapNativeContext(void* nativeContext);

// Limits a copy of dest's size from source, in a source of the given size,
// to the part that exists there and lands inside bounds; false when nothing
// is left. Works at any coordinates without overflowing.
bool limitCopyArea(int32_t sourceWidth, int32_t sourceHeight, const SurfaceRect& bounds, SurfacePoint& source,
                   SurfaceRect& dest);

// A surface on a native window (its device context, released when the
// surface is destroyed); null when the window cannot be drawn into.
// The window system in use decides how: a test's window system without a
// display installs its own opener, which answers surfaces on its buffers.
using WindowSurfaceOpener = std::unique_ptr<DrawSurface> (*)(void* window);
std::unique_ptr<DrawSurface> openWindowSurface(void* window);
// Replaces the opener (null restores the platform's); answers the previous one.
WindowSurfaceOpener setWindowSurfaceOpener(WindowSurfaceOpener opener);
// The platform's own opener (an X11 window of the module's connection, a
// Windows window's device context).
std::unique_ptr<DrawSurface> openNativeWindowSurface(void* window);

}  // namespace platform
