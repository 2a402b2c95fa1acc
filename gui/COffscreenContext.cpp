/*
 * Builds offscreen drawing contexts on image surfaces from the platform layer and copies pixel
 * rectangles between them and other contexts. The first constructor makes a blank buffer of a
 * given size, and the second copies a bitmap into a new buffer. Both copy methods apply the other
 * context's offset and do nothing when either side has no surface.
 */
#include "gui/COffscreenContext.h"

#include "gui/CBitmap.h"
#include "platform/DrawSurface.h"

namespace {

// A buffer holding a copy of the bitmap's pixels.
std::unique_ptr<platform::DrawSurface> bufferFromBitmap(CBitmap* bitmap) {
    // A null bitmap or a failed surface gives no buffer. A bitmap without a handle gives a buffer
    // of its size with no pixels copied.
    if (bitmap == nullptr) {
        return nullptr;
    }
    std::unique_ptr<platform::ImageSurface> buffer =
        platform::createImageSurface(bitmap->getWidth(), bitmap->getHeight());
    if (buffer && bitmap->getHandle() != nullptr) {
        buffer->drawImage(*bitmap->getHandle(), {0, 0}, {0, 0, bitmap->getWidth(), bitmap->getHeight()});
    }
    return buffer;
}

}  // namespace

COffscreenContext::COffscreenContext(CFrame* frame, int32_t width_, int32_t height_, CColor background)
    : CDrawContext(frame, platform::createImageSurface(width_, height_), CRect(0, 0, width_, height_)),
      height(height_),
      width(width_),
      bDestroyPixmap(true),
      backgroundColor(background) {
    // Fill and stroke use the same colour, so the whole buffer starts as the background colour.
    setFillColor(backgroundColor);
    setFrameColor(backgroundColor);
    fillRect(CRect(0, 0, width, height));
    drawRect(CRect(0, 0, width, height), kDrawStroked);
}

COffscreenContext::COffscreenContext(CDrawContext* context, CBitmap* bitmap, bool /*drawInBitmap*/)
    : CDrawContext(
          context != nullptr ? context->getFrame() : nullptr, bufferFromBitmap(bitmap),
          CRect(0, 0, bitmap != nullptr ? bitmap->getWidth() : 0, bitmap != nullptr ? bitmap->getHeight() : 0)),
      pBitmapBg(bitmap),
      height(bitmap != nullptr ? bitmap->getHeight() : 0),
      width(bitmap != nullptr ? bitmap->getWidth() : 0),
      bDestroyPixmap(surface != nullptr),
      backgroundColor(kBlackCColor) {}

COffscreenContext::~COffscreenContext() {
    if (pBitmap != nullptr) {
        pBitmap->forget();
    }
}

void COffscreenContext::copyFromContext(CDrawContext* context, const CRect& source, const CPoint& destination) {
    if (context == nullptr || context->getSurface() == nullptr || !surface) {
        return;
    }
    // The written rectangle has the source's size. With source (10, 10, 30, 20), an offset of (5,
    // 0) and destination (0, 0), the pixels from (15, 10) land in (0, 0, 20, 10).
    const platform::SurfaceRect dest{destination.h, destination.v, guiDetail::add(destination.h, source.getWidth()),
                                     guiDetail::add(destination.v, source.getHeight())};
    surface->copyFrom(*context->getSurface(),
                      {guiDetail::add(source.left, context->offset.h), guiDetail::add(source.top, context->offset.v)},
                      dest);
}

void COffscreenContext::copyToContext(CDrawContext* context, const CRect& destination, const CPoint& source) {
    if (context == nullptr || context->getSurface() == nullptr || !surface) {
        return;
    }
    // Here the offset moves the place written in the other context. Destination (0, 0, 20, 10)
    // with offset (5, 0) writes (5, 0, 25, 10), reading from source in this buffer.
    const int32_t left = guiDetail::add(destination.left, context->offset.h);
    const int32_t top = guiDetail::add(destination.top, context->offset.v);
    const platform::SurfaceRect dest{left, top, guiDetail::add(left, destination.getWidth()),
                                     guiDetail::add(top, destination.getHeight())};
    context->getSurface()->copyFrom(*surface, {source.h, source.v}, dest);
}
