/*
 * Decodes PNG resources with libpng through an in-memory reader into native images of four-byte
 * premultiplied pixels, or falls back to a platform bitmap resource without alpha. noAlpha picks
 * the drawing path: alpha pictures always blend, while the others copy or key out the transparent
 * colour, either through a mask grabbed by setTransparencyMask or through the colour itself.
 * dispose resets the image, mask and size, and every load begins with it.
 */
#include "gui/CBitmap.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>

#include "gui/CDrawContext.h"
#include "platform/DrawSurface.h"
#include "platform/ImageResources.h"

namespace {

// The read cursor over a PNG held in memory.
struct PngResourceReader {
    const uint8_t* data;
    // Bytes consumed so far; never beyond size, because readFromResource checks before copying.
    size_t position;
    size_t size;
};

// A request past the end is an error: libpng would otherwise go on decoding
// whatever its buffer held before.
void readFromResource(png_structp png, png_bytep out, png_size_t count) {
    auto* reader = static_cast<PngResourceReader*>(png_get_io_ptr(png));
    // Compared against the remaining bytes, so a huge count cannot wrap a sum past size. Example:
    // size 100, position 96, count 8 gives 8 > 4, an error.
    if (count > reader->size - reader->position) {
        png_error(png, "truncated");
    }
    std::memcpy(out, reader->data + reader->position, count);
    reader->position += count;
}

// Pictures that fail to decode are not reported anywhere: the handlers only
// end the decode (errors) or ignore (warnings).
void silentError(png_structp png, png_const_charp /*message*/) {
    // png_longjmp returns to the setjmp in decodePng; this handler never returns normally.
    png_longjmp(png, 1);
}

void silentWarning(png_structp /*png*/, png_const_charp /*message*/) {}

// Moves the view rectangle into surface coordinates by the context offset, keeping its width and
// height.
platform::SurfaceRect destinationOf(const CDrawContext& context, const CRect& rect) {
    const int32_t left = guiDetail::add(rect.left, context.offset.h);
    const int32_t top = guiDetail::add(rect.top, context.offset.v);
    return {left, top, guiDetail::add(left, rect.getWidth()), guiDetail::add(top, rect.getHeight())};
}

}  // namespace

CBitmap::CBitmap(int32_t resourceId) : resourceID(resourceId) {
    loadFromResource(resourceId);
    setTransparentColor(kTransparentCColor);
}

CBitmap::CBitmap(CFrame* /*frame*/, int32_t width_, int32_t height_) {
    // Width and height stay 0 when the image cannot be created, so an empty bitmap reports no
    // size.
    pHandle = platform::createImage(width_, height_);
    if (pHandle) {
        width = width_;
        height = height_;
    }
}

CBitmap::CBitmap() = default;

CBitmap::~CBitmap() {
    // Called by its qualified name; inside a destructor only this class's version can run anyway.
    CBitmap::dispose();
}

void CBitmap::dispose() {
    pHandle.reset();
    pMask.reset();
    noAlpha = false;
    width = 0;
    height = 0;
}

bool CBitmap::loadFromResource(int32_t id) {
    dispose();
    const platform::ResourceBytes png = platform::findPngResource(id);
    if (png.data != nullptr) {
        // A PNG resource counts as loaded even when decoding fails; isLoaded then reports whether
        // pixels exist.
        decodePng(png.data, png.size);
        noAlpha = false;
        return true;
    }
    // Without a PNG resource the platform bitmap is used, and it is copied or keyed rather than
    // blended.
    pHandle = platform::loadBitmapResource(id);
    if (!pHandle) {
        return false;
    }
    width = pHandle->width();
    height = pHandle->height();
    noAlpha = true;
    return true;
}

bool CBitmap::loadFromPath(const void* /*platformPath*/) {
    dispose();
    return false;
}

bool CBitmap::loadFromPngData(const void* data, size_t size) {
    dispose();
    if (data != nullptr) {
        decodePng(data, size);
    }
    noAlpha = false;
    return true;
}

// libpng reports errors by a long jump back to the setjmp below. Between the
// two, nothing in this frame needs destruction and everything read after the
// jump lives in the object, so the jump skips nothing that matters.
void CBitmap::decodePng(const void* data, size_t size) {
    PngResourceReader reader{static_cast<const uint8_t*>(data), 0, size};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, silentError, silentWarning);
    if (png == nullptr) {
        return;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return;
    }
    // Entered again with a nonzero result when libpng jumps back on an error; width and height
    // keep the header's values if they were read.
    if (setjmp(png_jmpbuf(png)) != 0) {
        // Rows decoded so far stay, not premultiplied.
        if (pHandle) {
            pHandle->pixelsChanged();
        }
        png_destroy_read_struct(&png, &info, nullptr);
        return;
    }
    png_set_read_fn(png, &reader, readFromResource);
    // Images wider or taller than the platform limit are refused inside png_read_info, before any
    // allocation.
    png_set_user_limits(png, platform::kMaxImageSide, platform::kMaxImageSide);
    png_read_info(png, info);

    png_uint_32 pngWidth = 0;
    png_uint_32 pngHeight = 0;
    int bitDepth = 0;
    int colorType = 0;
    png_get_IHDR(png, info, &pngWidth, &pngHeight, &bitDepth, &colorType, nullptr, nullptr, nullptr);
    width = static_cast<int32_t>(pngWidth);
    height = static_cast<int32_t>(pngHeight);

    pHandle = platform::createImage(width, height);
    // A null row 0 marks an image without pixel memory; the decode stops with no picture.
    if (!pHandle || pHandle->row(0) == nullptr) {
        pHandle.reset();
        png_destroy_read_struct(&png, &info, nullptr);
        return;
    }

    if (colorType == PNG_COLOR_TYPE_PALETTE) {
        png_set_palette_to_rgb(png);
    }
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) {
        png_set_gray_to_rgb(png);
    }
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) {
        png_set_expand_gray_1_2_4_to_8(png);
    }
    if (png_get_valid(png, info, PNG_INFO_tRNS) != 0) {
        png_set_tRNS_to_alpha(png);
    } else {
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    }
    if (bitDepth == 16) {
        png_set_swap(png);
        png_set_strip_16(png);
    }
    if (colorType == PNG_COLOR_TYPE_RGB || colorType == PNG_COLOR_TYPE_RGB_ALPHA ||
        colorType == PNG_COLOR_TYPE_PALETTE) {
        // The native rows hold blue, green, red order; gray expanded to RGB has equal channels, so
        // it needs no swap.
        png_set_bgr(png);
    }
    // Applies the transforms to info, so rowbytes below reports the converted layout.
    png_read_update_info(png, info);
    // Every conversion above ends in four 8-bit channels; anything else would
    // not fit the rows.
    if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * 4) {
        png_error(png, "unexpected row size");
    }

    // Rows are read one at a time straight into the image's own row memory.
    for (int32_t y = 0; y < height; y++) {
        png_bytep row = pHandle->row(y);
        png_read_rows(png, &row, nullptr, 1);
    }
    png_read_end(png, nullptr);

    // Premultiplied as the blend expects, dividing by 256 (a shift) rather than 255.
    for (int32_t y = 0; y < height; y++) {
        uint8_t* pixel = pHandle->row(y);
        for (int32_t x = 0; x < width; x++, pixel += 4) {
            const uint32_t alpha = pixel[3];
            if (alpha == 0) {
                // Fully transparent pixels are zeroed outright, colour included.
                std::memset(pixel, 0, 4);
            } else {
                // Example: a channel of 200 with alpha 128 gives 25600 >> 8 = 100; with alpha 255
                // it gives 199.
                pixel[0] = static_cast<uint8_t>((pixel[0] * alpha) >> 8);
                pixel[1] = static_cast<uint8_t>((pixel[1] * alpha) >> 8);
                pixel[2] = static_cast<uint8_t>((pixel[2] * alpha) >> 8);
            }
        }
    }
    // Called once the pixels are written, as the error path also does for partial rows.
    pHandle->pixelsChanged();
    png_destroy_read_struct(&png, &info, nullptr);
}

bool CBitmap::isLoaded() const {
    return pHandle != nullptr;
}

void CBitmap::setTransparentColor(CColor color) {
    transparentCColor = color;
}

void CBitmap::draw(CDrawContext* context, CRect& rect, const CPoint& offset) {
    // Alpha pictures never take the plain copy; they always blend at full opacity.
    if (!noAlpha) {
        drawAlphaBlend(context, rect, offset, 255);
        return;
    }
    if (!pHandle || context == nullptr || context->getSurface() == nullptr) {
        return;
    }
    context->getSurface()->drawImage(*pHandle, {offset.h, offset.v}, destinationOf(*context, rect));
}

void CBitmap::drawTransparent(CDrawContext* context, CRect& rect, const CPoint& offset) {
    if (!noAlpha) {
        drawAlphaBlend(context, rect, offset, 255);
        return;
    }
    if (!pHandle || context == nullptr || context->getSurface() == nullptr) {
        return;
    }
    platform::DrawSurface& surface = *context->getSurface();
    // A mask from setTransparencyMask takes precedence over the colour key.
    if (pMask) {
        surface.drawImageMasked(*pHandle, *pMask, {offset.h, offset.v}, destinationOf(*context, rect));
    } else {
        surface.drawImageKeyed(*pHandle, {offset.h, offset.v}, destinationOf(*context, rect),
                               {transparentCColor.red, transparentCColor.green, transparentCColor.blue});
    }
}

void CBitmap::drawAlphaBlend(CDrawContext* context, CRect& rect, const CPoint& offset, uint8_t alpha) {
    if (!pHandle || context == nullptr || context->getSurface() == nullptr) {
        return;
    }
    // !noAlpha tells the surface whether the pixels carry their own alpha.
    context->getSurface()->blendImage(*pHandle, {offset.h, offset.v}, destinationOf(*context, rect), alpha, !noAlpha);
}

void CBitmap::setTransparencyMask(CDrawContext* context, const CPoint& offset) {
    if (context == nullptr || context->getSurface() == nullptr || width <= 0 || height <= 0) {
        return;
    }
    // The mask covers the bitmap's own size, grabbed from the context at offset.
    const int32_t left = guiDetail::add(offset.h, context->offset.h);
    const int32_t top = guiDetail::add(offset.v, context->offset.v);
    std::unique_ptr<platform::NativeImage> mask =
        context->getSurface()->grab({left, top, guiDetail::add(left, width), guiDetail::add(top, height)});
    if (!mask || mask->row(0) == nullptr) {
        return;
    }
    // White where the context shows the transparent colour: there the
    // destination is kept.
    for (int32_t y = 0; y < mask->height(); y++) {
        uint8_t* pixel = mask->row(y);
        for (int32_t x = 0; x < mask->width(); x++, pixel += 4) {
            // Grabbed pixels are in blue, green, red order, hence index 2 against red.
            const bool transparent = pixel[2] == transparentCColor.red && pixel[1] == transparentCColor.green &&
                                     pixel[0] == transparentCColor.blue;
            // Every byte of a pixel becomes 0xFF or 0x00, so the mask is pure white or pure black.
            std::memset(pixel, transparent ? 0xFF : 0x00, 4);
        }
    }
    mask->pixelsChanged();
    pMask = std::move(mask);
}
