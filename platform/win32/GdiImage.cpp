/*
 * Wraps GDI bitmaps as NativeImage objects. create makes a zero-filled, bottom-up 32-bit DIB
 * section whose pixels row() can reach. loadBitmapResource loads a resource bitmap without
 * exposing its pixels, so row() answers null for it. Each GdiImage deletes its bitmap when
 * destroyed.
 */
#include "platform/win32/GdiImage.h"

#include "platform/ModuleHandle.h"

namespace platform {

GdiImage::GdiImage(HBITMAP bitmap_, int32_t width, int32_t height, uint8_t* bits_)
    : NativeImage(width, height), bitmap(bitmap_), bits(bits_) {}

GdiImage::~GdiImage() {
    DeleteObject(bitmap);
}

// Bottom-up rows: the picture's first row is the last in memory.
uint8_t* GdiImage::row(int32_t y) {
    // Null for images without reachable pixels and for rows outside 0..height-1. Rows are width *
    // 4 bytes with no padding, which matches because 32-bit rows are already a multiple of 4
    // bytes; e.g. in a 10-row image, row 0 starts at 9 * width * 4.
    if (bits == nullptr || y < 0 || y >= imageHeight) {
        return nullptr;
    }
    return bits + static_cast<ptrdiff_t>(imageHeight - 1 - y) * imageWidth * 4;
}

// Completes batched GDI drawing, so the section's memory and later GDI calls agree on the pixels.
void GdiImage::pixelsChanged() {
    GdiFlush();
}

// The product is checked in 64 bits so width * height cannot overflow. A positive biHeight asks
// for the bottom-up layout that row() assumes.
std::unique_ptr<GdiImage> GdiImage::create(int32_t width, int32_t height) {
    if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide ||
        int64_t{width} * height > kMaxImagePixels) {
        return nullptr;
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // Both results are checked; a bitmap returned without bits is deleted, not leaked.
    if (bitmap == nullptr || bits == nullptr) {
        if (bitmap != nullptr) {
            DeleteObject(bitmap);
        }
        return nullptr;
    }
    // A new section is zero-filled: transparent black.
    return std::make_unique<GdiImage>(bitmap, width, height, static_cast<uint8_t*>(bits));
}

std::unique_ptr<NativeImage> createImage(int32_t width, int32_t height) {
    return GdiImage::create(width, height);
}

std::unique_ptr<NativeImage> loadBitmapResource(int32_t id) {
    auto* module = static_cast<HINSTANCE>(quorlModuleHandle());
    // LR_CREATEDIBSECTION keeps the resource's own format. The image gets null bits, so its pixels
    // are reached only through GDI.
    auto* bitmap =
        static_cast<HBITMAP>(LoadImageA(module, MAKEINTRESOURCEA(id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    if (bitmap == nullptr) {
        return nullptr;
    }
    BITMAP description{};
    // A bitmap whose size cannot be read, or is empty, is deleted and refused.
    if (GetObjectA(bitmap, sizeof(description), &description) == 0 || description.bmWidth <= 0 ||
        description.bmHeight <= 0) {
        DeleteObject(bitmap);
        return nullptr;
    }
    return std::make_unique<GdiImage>(bitmap, description.bmWidth, description.bmHeight, nullptr);
}

}  // namespace platform
