/*
 * Wraps a cairo ARGB32 image surface as a NativeImage. createSurface checks the size limits and
 * cairo's status before anything takes ownership. createImage then passes the surface to a
 * CairoImage, whose destructor drops that reference. Row access uses the data pointer and stride
 * cached at construction.
 */
#include "platform/cairo/CairoImage.h"

namespace platform {

CairoImage::CairoImage(cairo_surface_t* surface_)
    : NativeImage(cairo_image_surface_get_width(surface_), cairo_image_surface_get_height(surface_)),
      surface(surface_),
      pixels(cairo_image_surface_get_data(surface_)),
      rowStride(cairo_image_surface_get_stride(surface_)) {}

CairoImage::~CairoImage() {
    cairo_surface_destroy(surface);
}

uint8_t* CairoImage::row(int32_t y) {
    // Rows outside the picture, or a surface without pixel memory, give null; the drawing code
    // checks row(0) before it reads.
    if (pixels == nullptr || y < 0 || y >= imageHeight) {
        return nullptr;
    }
    // The offset is multiplied in ptrdiff_t, so y * stride is not limited to int32.
    return pixels + static_cast<ptrdiff_t>(y) * rowStride;
}

void CairoImage::pixelsChanged() {
    // Tells cairo the memory was written from outside, so it does not use stale cached copies.
    cairo_surface_mark_dirty(surface);
}

cairo_surface_t* CairoImage::createSurface(int32_t width, int32_t height) {
    if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide ||
        int64_t{width} * height > kMaxImagePixels) {
        return nullptr;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    // A failed create yields a surface in an error state rather than null; it is released here and
    // the caller gets null.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS || cairo_image_surface_get_data(surface) == nullptr) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    return surface;
}

std::unique_ptr<NativeImage> createImage(int32_t width, int32_t height) {
    cairo_surface_t* surface = CairoImage::createSurface(width, height);
    if (surface == nullptr) {
        return nullptr;
    }
    return std::make_unique<CairoImage>(surface);
}

// Shared objects carry no bitmap resources.
std::unique_ptr<NativeImage> loadBitmapResource(int32_t /*id*/) {
    return nullptr;
}

}  // namespace platform
