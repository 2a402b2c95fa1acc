#pragma once
// A drawing surface on a cairo context. Pixel-exact work (lines, fills,
// pixels, picture copies and blends) is done on the target's pixels, mapped
// to memory when the target is not an image surface; text and curved shapes
// go through cairo with antialiasing off for the shapes.
#include <cairo.h>

#include "platform/DrawSurface.h"
#include "platform/cairo/CairoImage.h"

namespace platform {

class CairoSurface : public ImageSurface {
public:
    // owned: the context is destroyed with the surface; otherwise its state
    // is saved now and restored at destruction.
    CairoSurface(cairo_t* context, bool owned);
    // An off-screen surface on its own image.
    explicit CairoSurface(std::unique_ptr<CairoImage> image);
    ~CairoSurface() override;

    void* nativeContext() const override { return cr; }
    cairo_surface_t* target() const { return cairo_get_target(cr); }

    bool setPen(PenStyle style, int32_t width, Rgb color) override;
    bool setBrush(Rgb color) override;
    void setBackgroundColor(Rgb color) override;
    void setTextColor(Rgb color) override;
    bool setFont(const FontSpec& font) override;
    void setRasterOp(RasterOp op) override;
    void setClip(const SurfaceRect& clip) override;
    void resetClip() override;

    void moveTo(SurfacePoint point) override;
    void lineTo(SurfacePoint point) override;
    void polyline(const SurfacePoint* points, int32_t count) override;
    void fillRect(const SurfaceRect& rect) override;
    void fillPolygon(const SurfacePoint* points, int32_t count) override;
    void fillEllipse(const SurfaceRect& bounds) override;
    void arc(const SurfaceRect& bounds, SurfacePoint start, SurfacePoint end) override;
    void fillPie(const SurfaceRect& bounds, SurfacePoint start, SurfacePoint end) override;
    void setPixel(SurfacePoint point, Rgb color) override;
    Rgb getPixel(SurfacePoint point) const override;
    void floodFill(SurfacePoint start) override;

    void drawText(const char* text, const SurfaceRect& rect, TextAlign align, bool opaque) override;
    int32_t textWidth(const char* text) override;

    void drawImage(NativeImage& image, SurfacePoint source, const SurfaceRect& dest) override;
    void blendImage(NativeImage& image, SurfacePoint source, const SurfaceRect& dest, uint8_t alpha,
                    bool perPixelAlpha) override;
    void drawImageKeyed(NativeImage& image, SurfacePoint source, const SurfaceRect& dest, Rgb key) override;
    void drawImageMasked(NativeImage& image, NativeImage& mask, SurfacePoint source, const SurfaceRect& dest) override;
    void copyFrom(const DrawSurface& other, SurfacePoint source, const SurfaceRect& dest) override;
    std::unique_ptr<NativeImage> grab(const SurfaceRect& rect) override;

    NativeImage& image() override { return *ownImage; }
    std::unique_ptr<DrawSurface> share() override;

private:
    // Pixels of a rectangle of the target, for direct work.
    struct PixelAccess {
        uint8_t* data = nullptr;  // the pixel at (originX, originY)
        int32_t stride = 0;
        int32_t originX = 0;
        int32_t originY = 0;
        uint8_t* at(int32_t x, int32_t y) const {
            return data + static_cast<ptrdiff_t>(y - originY) * stride + static_cast<ptrdiff_t>(x - originX) * 4;
        }
    };
    class MappedPixels;

    SurfaceRect clipBounds() const;  // clip within the surface
    void applyCairoClip();
    void setSourceColor(Rgb color);
    void plotLine(SurfacePoint from, SurfacePoint to);
    void strokeWide(const SurfacePoint* points, int32_t count);
    void piePath(const SurfaceRect& bounds, SurfacePoint start, SurfacePoint end, bool withCentre);
    void drawCurve(const SurfaceRect& bounds, SurfacePoint start, SurfacePoint end, bool pie);
    // The part of an image area that exists in the image and lands inside the clip.
    bool clipImageArea(const NativeImage& image, SurfacePoint& source, SurfaceRect& dest) const;
    template <typename RowFunction>
    void forImageRows(NativeImage& image, SurfacePoint source, const SurfaceRect& destination, RowFunction rowFunction);

    cairo_t* cr;
    bool ownsContext;
    std::unique_ptr<CairoImage> ownImage;
    int32_t surfaceWidth = 0;
    int32_t surfaceHeight = 0;
    SurfaceRect clip;
    SurfacePoint position;
    PenStyle penStyle = PenStyle::solid;
    int32_t penWidth = 1;
    Rgb penColor;
    Rgb brushColor;
    Rgb backgroundColor{255, 255, 255};
    Rgb textColor;
    RasterOp rasterOp = RasterOp::copy;
    FontSpec font;
    bool fontSet = false;
};

}  // namespace platform
