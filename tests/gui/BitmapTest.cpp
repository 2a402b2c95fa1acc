// Picture decoding, checked byte for byte on PNG files the test writes with
// libpng, and drawing of pictures on the platform's own surfaces.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "gui/CBitmap.h"
#include "gui/COffscreenContext.h"
#include "platform/DrawSurface.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Describes a PNG for encode() to write. The rows hold packed samples at the file's bit depth.
struct PngSpec {
    int width = 1;
    int height = 1;
    int bitDepth = 8;
    int colorType = PNG_COLOR_TYPE_RGB;
    Bytes rows;  // the rows as stored in the file, without filter bytes
    std::vector<png_color> palette;
    Bytes paletteAlpha;        // tRNS of a palette image
    // A value of -1 means there is no grey key.
    int transparentGrey = -1;  // tRNS of a grey image
    bool manyChunks = false;   // uncompressed data split over many small IDAT chunks
};

// This builds a spec in one call, so that the decode cases stay on one line each.
PngSpec png(int width, int height, int bitDepth, int colorType, Bytes rows, std::vector<png_color> palette = {},
            Bytes paletteAlpha = {}, int transparentGrey = -1) {
    PngSpec spec;
    spec.width = width;
    spec.height = height;
    spec.bitDepth = bitDepth;
    spec.colorType = colorType;
    spec.rows = std::move(rows);
    spec.palette = std::move(palette);
    spec.paletteAlpha = std::move(paletteAlpha);
    spec.transparentGrey = transparentGrey;
    return spec;
}

// libpng calls this with the vector that png_set_write_fn passed as its io pointer.
void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// libpng requires a flush callback, but an in-memory vector has nothing to flush.
void noFlush(png_structp) {}

Bytes encode(const PngSpec& spec) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng's default error handling longjmps back here. The structs are freed, the test is
    // marked failed, and an empty file is returned.
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "cannot write the fixture";
        return {};
    }
    png_set_write_fn(png, &out, appendBytes, noFlush);
    png_set_IHDR(png, info, spec.width, spec.height, spec.bitDepth, spec.colorType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!spec.palette.empty()) {
        png_set_PLTE(png, info, spec.palette.data(), static_cast<int>(spec.palette.size()));
    }
    if (!spec.paletteAlpha.empty()) {
        // Palette entries beyond the tRNS count stay opaque, as PNG defines.
        png_set_tRNS(png, info, spec.paletteAlpha.data(), static_cast<int>(spec.paletteAlpha.size()), nullptr);
    }
    if (spec.transparentGrey >= 0) {
        png_color_16 grey{};
        grey.gray = static_cast<png_uint_16>(spec.transparentGrey);
        png_set_tRNS(png, info, nullptr, 0, &grey);
    }
    if (spec.manyChunks) {
        // No compression, no filtering and a 64-byte compression buffer make libpng emit many
        // small IDAT chunks that carry mostly raw row bytes. A truncated file then ends inside the
        // pixel data.
        png_set_compression_level(png, 0);
        png_set_filter(png, 0, PNG_FILTER_NONE);
        png_set_compression_buffer_size(png, 64);
    }
    png_write_info(png, info);
    // The row size is the total divided by the height, so all rows must be the same size. The
    // filter byte is added by png_write_row.
    const size_t rowBytes = spec.rows.size() / static_cast<size_t>(spec.height);
    for (int y = 0; y < spec.height; y++) {
        png_write_row(png, spec.rows.data() + rowBytes * static_cast<size_t>(y));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// The decoded picture: every pixel's blue, green, red, alpha, rows from the top.
Bytes pixelsOf(CBitmap& bitmap) {
    Bytes all;
    platform::NativeImage* image = bitmap.getHandle();
    // A bitmap without a handle gives an empty vector, which passes the all-zero check in the
    // bad-input test.
    if (image == nullptr) {
        return all;
    }
    for (int32_t y = 0; y < image->height(); y++) {
        const uint8_t* row = image->row(y);
        // Rows are read one at a time and only width * 4 bytes each, so any padding in the native
        // row is skipped.
        all.insert(all.end(), row, row + static_cast<size_t>(image->width()) * 4);
    }
    return all;
}

struct DecodeCase {
    std::string name;
    PngSpec spec;
    Bytes expected;  // blue, green, red, alpha per pixel
};

const std::vector<DecodeCase>& decodeCases() {
    // Each colour channel is stored as c * alpha >> 8. Opaque 255 gives 65025 >> 8 = 254, and 200
    // at alpha 128 gives 100. The 4-bit grey 9 expands to 153 and becomes 152.
    static const std::vector<DecodeCase> cases = {
        {"RGB gains alpha 255 and is premultiplied with a shift",
         png(2, 2, 8, PNG_COLOR_TYPE_RGB, {255, 128, 1, 0, 0, 0, 10, 20, 30, 255, 255, 255}),
         {0, 127, 254, 255, 0, 0, 0, 255, 29, 19, 9, 255, 254, 254, 254, 255}},
        {"alpha 0 clears the pixel, alpha 128 halves it",
         png(3, 1, 8, PNG_COLOR_TYPE_RGB_ALPHA, {200, 100, 50, 128, 90, 80, 70, 0, 1, 2, 3, 255}),
         {25, 50, 100, 128, 0, 0, 0, 0, 2, 1, 0, 255}},
        {"16-bit channels keep their high byte",
         png(2, 1, 16, PNG_COLOR_TYPE_RGB, {0xAB, 0xCD, 0x12, 0x34, 0xFF, 0x00, 0x00, 0xFF, 0x01, 0xFF, 0x80, 0x00}),
         {254, 17, 170, 255, 127, 0, 0, 255}},
        {"16-bit alpha keeps its high byte",
         png(1, 1, 16, PNG_COLOR_TYPE_RGB_ALPHA, {0x80, 0x00, 0x00, 0x00, 0xC8, 0xFF, 0x80, 0x80}),
         {100, 0, 64, 128}},
        {"4-bit grey becomes equal red, green and blue",
         png(2, 1, 4, PNG_COLOR_TYPE_GRAY, {0x9F}),
         {152, 152, 152, 255, 254, 254, 254, 255}},
        {"grey with alpha", png(1, 1, 8, PNG_COLOR_TYPE_GRAY_ALPHA, {100, 255}), {99, 99, 99, 255}},
        {"grey with a transparent value",
         png(2, 1, 8, PNG_COLOR_TYPE_GRAY, {50, 60}, {}, {}, 50),
         {0, 0, 0, 0, 59, 59, 59, 255}},
        {"palette without transparency is opaque",
         png(2, 1, 8, PNG_COLOR_TYPE_PALETTE, {0, 1}, {{255, 0, 0}, {0, 0, 255}}),
         {0, 0, 254, 255, 254, 0, 0, 255}},
        {"palette transparency gives per-pixel alpha",
         png(3, 1, 8, PNG_COLOR_TYPE_PALETTE, {0, 1, 2}, {{255, 0, 0}, {0, 0, 255}, {0, 200, 0}}, {128, 0}),
         {0, 0, 127, 128, 0, 0, 0, 0, 0, 199, 0, 255}},
        {"2-bit palette",
         png(4, 1, 2, PNG_COLOR_TYPE_PALETTE, {0x1B}, {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}, {255, 255, 255}}),
         {29, 19, 9, 255, 59, 49, 39, 255, 89, 79, 69, 255, 254, 254, 254, 255}},
    };
    return cases;
}

// Every case must load and report alpha, including RGB and grey without tRNS, and must match the
// spec's size and the expected bytes exactly.
TEST(BitmapTest, DecodesEveryColourTypeToPremultipliedBgra) {
    for (const DecodeCase& c : decodeCases()) {
        const Bytes png = encode(c.spec);
        CBitmap bitmap;
        EXPECT_TRUE(bitmap.loadFromPngData(png.data(), png.size())) << c.name;
        EXPECT_TRUE(bitmap.isLoaded()) << c.name;
        EXPECT_TRUE(bitmap.hasAlpha()) << c.name;
        EXPECT_EQ(bitmap.getWidth(), c.spec.width) << c.name;
        EXPECT_EQ(bitmap.getHeight(), c.spec.height) << c.name;
        EXPECT_EQ(pixelsOf(bitmap), c.expected) << c.name;
    }
}

// A 16 x 16 picture of pixels (200, 100, 50, 128) in many small chunks.
Bytes halfTransparentSquare() {
    PngSpec spec = png(16, 16, 8, PNG_COLOR_TYPE_RGB_ALPHA, {});
    for (int i = 0; i < 16 * 16; i++) {
        spec.rows.insert(spec.rows.end(), {200, 100, 50, 128});
    }
    // Many small chunks make the cut below land inside the pixel data.
    spec.manyChunks = true;
    return encode(spec);
}

TEST(BitmapTest, TruncatedPictureKeepsItsSizeAndRawRows) {
    Bytes png = halfTransparentSquare();
    // The file is cut to three fifths of its length.
    png.resize(png.size() * 3 / 5);
    CBitmap bitmap;
    EXPECT_TRUE(bitmap.loadFromPngData(png.data(), png.size()));
    EXPECT_EQ(bitmap.getWidth(), 16);
    EXPECT_EQ(bitmap.getHeight(), 16);
    const Bytes pixels = pixelsOf(bitmap);
    ASSERT_EQ(pixels.size(), 16u * 16u * 4u);
    // The first row was decoded and not premultiplied; the last one was never reached.
    EXPECT_EQ(Bytes(pixels.begin(), pixels.begin() + 4), (Bytes{50, 100, 200, 128}));
    EXPECT_EQ(Bytes(pixels.end() - 4, pixels.end()), (Bytes{0, 0, 0, 0}));
}

// A signature, a header chunk and an empty data chunk.
Bytes headerOnly(uint32_t width, uint32_t height, uint8_t bitDepth, uint8_t colorType) {
    // The PNG signature is followed by the header's length of 13 and its type.
    Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    auto put32 = [&png](uint32_t value) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            png.push_back(static_cast<uint8_t>(value >> shift));
        }
    };
    put32(width);
    put32(height);
    // After bit depth and colour type come compression, filter and interlace, all 0.
    png.insert(png.end(), {bitDepth, colorType, 0, 0, 0});
    // The CRC covers the type and the data, 4 + 13 = 17 bytes, starting after the signature and
    // the length at offset 12.
    put32(static_cast<uint32_t>(crc32(0, png.data() + 12, 17)));
    // An empty data chunk: the header is read completely.
    const size_t chunk = png.size();
    png.insert(png.end(), {0, 0, 0, 0, 'I', 'D', 'A', 'T'});
    // An empty IDAT's CRC covers only its 4-byte type, which starts after its length field.
    put32(static_cast<uint32_t>(crc32(0, png.data() + chunk + 4, 4)));
    return png;
}

TEST(BitmapTest, BadInputLeavesADefinedEmptyOrPixellessBitmap) {
    struct Case {
        std::string name;
        Bytes data;
        int32_t width;
        int32_t height;
    };
    Bytes badCrc = halfTransparentSquare();
    // 8 signature + 4 length + 4 type + 13 data = 29, so this flips the first byte of the header's
    // CRC.
    badCrc[29] ^= 0xFF;
    const Case cases[] = {
        {"no bytes", {}, 0, 0},
        {"not a PNG", Bytes(100, 0x41), 0, 0},
        {"only a signature", Bytes{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, 0, 0},
        {"a header with a wrong checksum", badCrc, 0, 0},
        {"zero width", headerOnly(0, 10, 8, 2), 0, 0},
        {"absurd dimensions", headerOnly(100000, 100000, 8, 6), 0, 0},
        {"too many pixels for a buffer", headerOnly(16384, 16384, 8, 6), 16384, 16384},
        {"a header and no data", headerOnly(4, 4, 8, 2), 4, 4},
        {"an invalid bit depth", headerOnly(4, 4, 7, 2), 0, 0},
    };
    for (const Case& c : cases) {
        CBitmap bitmap;
        EXPECT_TRUE(bitmap.loadFromPngData(c.data.data(), c.data.size())) << c.name;
        EXPECT_EQ(bitmap.getWidth(), c.width) << c.name;
        EXPECT_EQ(bitmap.getHeight(), c.height) << c.name;
        // Above platform::kMaxImagePixels the size is kept, as for 16384 x 16384, but the bitmap
        // must not count as loaded.
        if (c.width * int64_t{c.height} > platform::kMaxImagePixels) {
            EXPECT_FALSE(bitmap.isLoaded()) << c.name;
        }
        for (uint8_t byte : pixelsOf(bitmap)) {
            ASSERT_EQ(byte, 0) << c.name;
        }
    }
}

// Ids with a picture must load at their sizes. 999 has none, so it stays 0 x 0 and unloaded.
TEST(BitmapTest, ModulePicturesHaveTheirSizes) {
    struct Case {
        int32_t id;
        int32_t width;
        int32_t height;
    };
    const Case cases[] = {{101, 480, 160}, {102, 480, 160}, {105, 40, 3880}, {106, 50, 96}, {999, 0, 0}};
    for (const Case& c : cases) {
        CBitmap* bitmap = new CBitmap(c.id);
        EXPECT_EQ(bitmap->getResourceId(), c.id);
        EXPECT_EQ(bitmap->getWidth(), c.width) << c.id;
        EXPECT_EQ(bitmap->getHeight(), c.height) << c.id;
        EXPECT_EQ(bitmap->isLoaded(), c.width > 0) << c.id;
        EXPECT_EQ(bitmap->getTransparentColor(), kTransparentCColor);
        bitmap->forget();
    }
}

TEST(BitmapTest, LoadingFromAPathAlwaysFailsAndEmpties) {
    // A bitmap that already holds resource 106 is emptied by the failed path load.
    CBitmap bitmap(106);
    EXPECT_FALSE(bitmap.loadFromPath("/tmp/kick.png"));
    EXPECT_FALSE(bitmap.isLoaded());
    EXPECT_EQ(bitmap.getWidth(), 0);
}

// A white buffer to draw pictures on.
class Target {
public:
    // The context is released with forget in the destructor. Copying is deleted, so it is never
    // released twice.
    Target(int32_t width, int32_t height, CColor background = kWhiteCColor)
        : context(new COffscreenContext(nullptr, width, height, background)) {}
    ~Target() { context->forget(); }
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;
    CColor at(int32_t x, int32_t y) { return context->getPoint(CPoint(x, y)); }
    COffscreenContext* const context;
};

// Only colour channels are compared, and alpha is not.
void expectNear(CColor actual, CColor expected, int tolerance, const std::string& what) {
    EXPECT_NEAR(actual.red, expected.red, tolerance) << what;
    EXPECT_NEAR(actual.green, expected.green, tolerance) << what;
    EXPECT_NEAR(actual.blue, expected.blue, tolerance) << what;
}

TEST(BitmapTest, DrawingBlendsThePremultipliedPixels) {
    const Bytes file = encode(png(3, 1, 8, PNG_COLOR_TYPE_RGB_ALPHA, {200, 100, 50, 128, 90, 80, 70, 0, 1, 2, 3, 255}));
    CBitmap bitmap;
    bitmap.loadFromPngData(file.data(), file.size());
    Target target(10, 10);
    // The offset (1, 1) shifts the destination (2, 3)-(5, 4) onto x 3..5, y 4.
    target.context->offset = CPoint(1, 1);
    CRect destination(2, 3, 5, 4);
    bitmap.draw(target.context, destination);
    target.context->offset = CPoint(0, 0);
    // Opaque replaces, transparent keeps, half-transparent mixes with white.
    expectNear(target.at(3, 4), {227, 177, 152, 255}, 1, "alpha 128");
    EXPECT_EQ(target.at(4, 4), kWhiteCColor);
    EXPECT_EQ(target.at(5, 4), (CColor{0, 1, 2, 255}));
    EXPECT_EQ(target.at(2, 4), kWhiteCColor);
    EXPECT_EQ(target.at(6, 4), kWhiteCColor);

    // A constant alpha of about a half mixes even the opaque pixel.
    CRect opaqueOnly(0, 0, 1, 1);
    // The source point (2, 0) picks the opaque third pixel, (0, 1, 2) after premultiplying. Half
    // of it over white gives about 127, 128, 128.
    bitmap.drawAlphaBlend(target.context, opaqueOnly, CPoint(2, 0), 128);
    expectNear(target.at(0, 0), {127, 128, 128, 255}, 2, "constant alpha");
}

// Frames drawn separately, the second before the first, must match one draw of both, sampled every
// third pixel. Each source y therefore selects the rows drawn.
TEST(BitmapTest, SourcePointSelectsTheFrame) {
    CBitmap strip(105);
    ASSERT_TRUE(strip.isLoaded());
    Target whole(40, 80);
    CRect both(0, 0, 40, 80);
    strip.draw(whole.context, both, CPoint(0, 0));
    Target frames(40, 80);
    CRect first(0, 0, 40, 40);
    CRect second(0, 40, 40, 80);
    strip.draw(frames.context, second, CPoint(0, 40));
    strip.draw(frames.context, first, CPoint(0, 0));
    for (int32_t y = 0; y < 80; y += 3) {
        for (int32_t x = 0; x < 40; x += 3) {
            ASSERT_EQ(frames.at(x, y), whole.at(x, y)) << x << "," << y;
        }
    }
}

TEST(BitmapTest, AreasOutsideThePictureDrawNothing) {
    const Bytes file = encode(png(2, 2, 8, PNG_COLOR_TYPE_RGB, Bytes(12, 0)));
    CBitmap bitmap;
    bitmap.loadFromPngData(file.data(), file.size());
    Target target(10, 10);
    // The rectangles include an inverted one and the full int32 range. Together with the extreme
    // source points, they test clipping against overflow.
    CRect rects[] = {{0, 0, 10, 10}, {-5, -5, 3, 3}, {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, {8, 8, 2, 2}};
    const CPoint sources[] = {{2, 0}, {0, 2}, {INT32_MAX, INT32_MAX}, {INT32_MIN, 0}, {-1, -1}};
    for (CRect& rect : rects) {
        for (const CPoint& source : sources) {
            bitmap.draw(target.context, rect, source);
            bitmap.drawAlphaBlend(target.context, rect, source, 77);
        }
    }
    // Only (-1, -1) reaches the picture: its pixel (0, 0) at (1, 1), and of
    // the first rectangle the pixels (0..1, 0..1) at (1..2, 1..2).
    EXPECT_EQ(target.at(0, 0), kWhiteCColor);
    EXPECT_EQ(target.at(3, 3), kWhiteCColor);
    EXPECT_NE(target.at(1, 1), kWhiteCColor);

    // A bitmap with no picture must draw nothing with any of the three methods.
    CBitmap missing(999);
    missing.draw(target.context, rects[0]);
    missing.drawTransparent(target.context, rects[0]);
    missing.drawAlphaBlend(target.context, rects[0]);
    EXPECT_EQ(target.at(9, 9), kWhiteCColor);
}

// A picture without alpha (made, not loaded) of three pixels: white, red, white.
void fillKeyedPicture(CBitmap& bitmap) {
    uint8_t* row = bitmap.getHandle()->row(0);
    // The bytes are blue, green, red, alpha per pixel, so the middle pixel, 0, 0, 255, is red.
    const uint8_t pixels[12] = {255, 255, 255, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    std::copy(pixels, pixels + 12, row);
    // The row was written directly, so the handle is told its pixels changed.
    bitmap.getHandle()->pixelsChanged();
}

TEST(BitmapTest, ColourKeyKeepsTheDestinationUnderTheTransparentColour) {
    CBitmap bitmap(nullptr, 3, 1);
    ASSERT_TRUE(bitmap.isLoaded());
    EXPECT_FALSE(bitmap.hasAlpha());
    fillKeyedPicture(bitmap);

    Target target(3, 1, kBlueCColor);
    CRect area(0, 0, 3, 1);
    // drawTransparent skips the picture's white pixels, leaving the blue destination, while plain
    // draw below ignores the key.
    bitmap.drawTransparent(target.context, area);
    EXPECT_EQ(target.at(0, 0), kBlueCColor);
    EXPECT_EQ(target.at(1, 0), kRedCColor);
    EXPECT_EQ(target.at(2, 0), kBlueCColor);

    bitmap.draw(target.context, area);
    EXPECT_EQ(target.at(0, 0), kWhiteCColor);

    // A mask made from a context where only the first pixel is the key colour.
    Target maskSource(3, 1, kBlueCColor);
    maskSource.context->drawPoint(CPoint(0, 0), kWhiteCColor);
    // Once set, the mask decides which pixels are skipped. Only its first pixel is white, so the
    // picture's third white pixel is now drawn.
    bitmap.setTransparencyMask(maskSource.context);
    Target masked(3, 1, kGreenCColor);
    bitmap.drawTransparent(masked.context, area);
    EXPECT_EQ(masked.at(0, 0), kGreenCColor);
    EXPECT_EQ(masked.at(1, 0), kRedCColor);
    EXPECT_EQ(masked.at(2, 0), kWhiteCColor);
}

}  // namespace
