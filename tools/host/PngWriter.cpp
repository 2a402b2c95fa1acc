/*
 * Converts 0xAARRGGBB pixels into packed 8-bit RGB bytes, opens the file, and passes it to libpng
 * one row at a time. writePng does the checks, the conversion and the file handling, while
 * writeRows makes only the libpng calls, which keeps its setjmp recovery away from objects with
 * destructors. The unique_ptr closes the file on every return from writePng.
 */
#include "tools/host/PngWriter.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <memory>

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// libpng reports errors by longjmp to the setjmp point below; nothing with a
// destructor may be created between the two.
bool writeRows(std::FILE* file, const std::vector<std::uint8_t>& rgb, int width, int height) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // Any libpng error after this point returns here with a nonzero value; both structs are freed
    // and false is returned, and the partly written file stays on disk.
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, rgb.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 3u);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool writePng(const std::string& path, const std::vector<std::uint32_t>& pixels, int width, int height,
              std::string& error) {
    // A size mismatch would let writeRows read past the end of rgb, so it is refused before the
    // file is opened.
    if (width <= 0 || height <= 0 ||
        pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        error = "no picture to save";
        return false;
    }
    std::vector<std::uint8_t> rgb;
    rgb.reserve(pixels.size() * 3u);
    for (const std::uint32_t pixel : pixels) {
        // Shifts of 16, 8 and 0, each cut to a byte, keep red, green and blue; the top byte
        // (alpha) is dropped.
        rgb.push_back(static_cast<std::uint8_t>(pixel >> 16));
        rgb.push_back(static_cast<std::uint8_t>(pixel >> 8));
        rgb.push_back(static_cast<std::uint8_t>(pixel));
    }
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (file == nullptr) {
        error = "cannot write '" + path + "'";
        return false;
    }
    if (!writeRows(file.get(), rgb, width, height)) {
        error = "cannot encode the picture for '" + path + "'";
        return false;
    }
    return true;
}
