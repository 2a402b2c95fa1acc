// quorl-lv2-turtle OUTDIR MINOR MICRO: writes OUTDIR/manifest.ttl and
// OUTDIR/Quorl.ttl for the bundle.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "lv2/TurtleWriter.h"

namespace {

// Creates or truncates the file; the stream is checked after close, so a failed open, write or
// flush all report the path and yield false.
bool writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
        std::fprintf(stderr, "quorl-lv2-turtle: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: quorl-lv2-turtle OUTDIR MINOR MICRO\n");
        return 2;
    }
    const std::string folder = argv[1];
    const TurtleWriter writer(std::atoi(argv[2]), std::atoi(argv[3]));
    // The second file is written only if the first succeeded; exit code 1 means a write failed and
    // 2 means bad usage.
    return writeFile(folder + "/manifest.ttl", writer.manifest()) && writeFile(folder + "/Quorl.ttl", writer.plugin())
               ? 0
               : 1;
}
