#pragma once
// A drawing surface on a GDI device context: a memory context with its own
// DIB section (off-screen buffers), a window's context (released at the
// end), or a context somebody else owns (a paint). The context's pen, brush,
// font and clip are the surface's state; the objects it held before are put
// back when the surface ends. Pictures go through msimg32's AlphaBlend and
// TransparentBlt, looked up when first needed.
#include <windows.h>

#include "platform/DrawSurface.h"
#include "platform/win32/GdiImage.h"

namespace platform {

class GdiSurface : public ImageSurface {
public:
    enum class Ownership { borrowed, windowContext, memoryContext };

    GdiSurface(HDC context, Ownership ownership, HWND window = nullptr);
    // An off-screen surface on its own picture.
    explicit GdiSurface(std::unique_ptr<GdiImage> image);
    ~GdiSurface() override;

    void* nativeContext() const override { return dc; }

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
    // A memory context holding one picture for the length of a blit.
    class Selected;

    void lineSegment(SurfacePoint from, SurfacePoint to);
    // Limits a copy of dest's size from source to the part that exists in a
    // source of the given size and lands on this surface.
    bool clipArea(int32_t sourceWidth, int32_t sourceHeight, SurfacePoint& source, SurfaceRect& dest) const;
    HDC sourceContext(int index);
    template <typename Draw>
    void withoutPen(Draw draw);
    template <typename Handle>
    void makeCurrent(Handle object, HGDIOBJ& original, Handle& current);

    HDC dc;
    Ownership ownership;
    HWND window;
    std::unique_ptr<GdiImage> ownImage;
    HGDIOBJ originalBitmap = nullptr;
    HGDIOBJ originalPen = nullptr;
    HGDIOBJ originalBrush = nullptr;
    HGDIOBJ originalFont = nullptr;
    HPEN pen = nullptr;
    HBRUSH brush = nullptr;
    HFONT font = nullptr;
    HDC sources[2] = {nullptr, nullptr};
    int32_t surfaceWidth = 0;
    int32_t surfaceHeight = 0;
    SurfacePoint position;
};

}  // namespace platform
