// Any bytes as a picture resource. Decoding must never read past the bytes or
// write past the pixels, whatever the header claims; the result (possibly a
// size without pixels, or raw rows of a failed decode) must then draw, at any
// frame offset, without touching memory outside the picture or the buffer.
#include <cstddef>
#include <cstdint>

#include "gui/CBitmap.h"
#include "gui/COffscreenContext.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CBitmap* bitmap = new CBitmap();
    bitmap->loadFromPngData(data, size);
    if (bitmap->isLoaded() && (bitmap->getWidth() <= 0 || bitmap->getHeight() <= 0)) {
        __builtin_trap();
    }

    auto* buffer = new COffscreenContext(nullptr, 64, 48, kBlackCColor);
    // The frame offset comes from the last bytes, so odd offsets get tried too.
    const std::int32_t frame = size >= 2 ? static_cast<std::int8_t>(data[size - 1]) : 0;
    CRect area(-3, -2, 61, 50);
    bitmap->draw(buffer, area, CPoint(frame, frame * 40));
    bitmap->drawAlphaBlend(buffer, area, CPoint(-frame, 0), static_cast<std::uint8_t>(frame));
    bitmap->drawTransparent(buffer, area, CPoint(0, 0));
    buffer->forget();
    bitmap->forget();
    return 0;
}
