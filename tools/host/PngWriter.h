#pragma once
// Saves pixels as an 8-bit RGB PNG file (libpng).
#include <cstdint>
#include <string>
#include <vector>

// pixels: 0xAARRGGBB, rows top to bottom; alpha is dropped. False with a
// one-line reason in error.
bool writePng(const std::string& path, const std::vector<std::uint32_t>& pixels, int width, int height,
              std::string& error);
