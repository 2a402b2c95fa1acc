#pragma once
// A picture as a GDI bitmap: for decoded pictures a bottom-up 32-bit DIB
// section (blue, green, red, alpha, premultiplied), the format AlphaBlend
// consumes; for bitmap resources whatever format the resource has.
#include <windows.h>

#include "platform/DrawSurface.h"

namespace platform {

class GdiImage : public NativeImage {
public:
    // Takes over the bitmap. bits: the DIB section's pixels, or null.
    GdiImage(HBITMAP bitmap, int32_t width, int32_t height, uint8_t* bits);
    ~GdiImage() override;
    GdiImage(const GdiImage&) = delete;
    GdiImage& operator=(const GdiImage&) = delete;

    uint8_t* row(int32_t y) override;
    void pixelsChanged() override;
    void* nativeHandle() const override { return bitmap; }
    HBITMAP handle() const { return bitmap; }

    // A transparent 32-bit DIB section, or null when the size is refused.
    static std::unique_ptr<GdiImage> create(int32_t width, int32_t height);

private:
    HBITMAP bitmap;
    uint8_t* bits;
};

}  // namespace platform
