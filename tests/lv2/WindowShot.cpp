// quorl-window-shot WINDOW FILE.png: saves an X11 window's pixels as a PNG
// and prints "mean=<0..255> distinct=<colours>", so a script can tell a drawn
// panel from an empty window.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "tools/host/PngWriter.h"

// Exits with 2 on bad usage and 1 on any failure.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: quorl-window-shot WINDOW FILE.png\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "quorl-window-shot: no display\n");
        return 1;
    }
    // Base 0 accepts decimal, 0x hexadecimal or octal window ids.
    const Window window = std::strtoul(argv[1], nullptr, 0);
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes) == 0) {
        std::fprintf(stderr, "quorl-window-shot: no window %s\n", argv[1]);
        return 1;
    }
    // The whole window is read from its origin, all planes, in ZPixmap format.
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr) {
        std::fprintf(stderr, "quorl-window-shot: cannot read window %s\n", argv[1]);
        return 1;
    }
    std::vector<std::uint32_t> pixels;
    std::set<std::uint32_t> colours;
    double sum = 0.0;
    for (int y = 0; y < image->height; ++y) {
        for (int x = 0; x < image->width; ++x) {
            // Only the low 24 bits are kept, read as 0xRRGGBB, so a padding or alpha byte makes no
            // colour distinct.
            const auto pixel = static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFu;
            pixels.push_back(pixel);
            colours.insert(pixel);
            // The mean divides this by 3 and by the pixel count, giving the average channel level.
            // An all-white window prints mean=255 distinct=1.
            sum += ((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF);
        }
    }
    std::string error;
    const bool saved = writePng(argv[2], pixels, image->width, image->height, error);
    // The fallback to 1 keeps an empty image from dividing by zero; the line is printed even if
    // the PNG failed.
    std::printf("mean=%.0f distinct=%zu\n", sum / 3.0 / static_cast<double>(pixels.size() ? pixels.size() : 1),
                colours.size());
    XDestroyImage(image);
    XCloseDisplay(display);
    if (!saved) {
        std::fprintf(stderr, "quorl-window-shot: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
