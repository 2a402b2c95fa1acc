#pragma once
// A picture as a cairo image surface: premultiplied ARGB32, which in memory
// is blue, green, red, alpha on little-endian machines, rows top-down.
#include <cairo.h>

#include "platform/DrawSurface.h"

namespace platform {

class CairoImage : public NativeImage {
public:
    // Takes over the reference on an image surface.
    explicit CairoImage(cairo_surface_t* surface);
    ~CairoImage() override;
    CairoImage(const CairoImage&) = delete;
    CairoImage& operator=(const CairoImage&) = delete;

    uint8_t* row(int32_t y) override;
    void pixelsChanged() override;
    void* nativeHandle() const override { return surface; }
    cairo_surface_t* cairoSurface() const { return surface; }
    int32_t stride() const { return rowStride; }

    // A new transparent image surface, or null when the size is refused.
    static cairo_surface_t* createSurface(int32_t width, int32_t height);

private:
    cairo_surface_t* surface;
    uint8_t* pixels;
    int32_t rowStride;
};

}  // namespace platform
