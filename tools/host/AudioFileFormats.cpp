/*
 * Answers questions about format support by asking the linked libsndfile at run time. containers()
 * lists the major formats through sf_command on a null file. majorFormatFor maps an extension to
 * one of them, and missingCodecNote uses the same list to tell whether a codec-dependent container
 * is absent from this build. The two audioFileError overloads pass libsndfile's message through
 * oneLine.
 */
#include "tools/host/AudioFileFormats.h"

#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <vector>

namespace {

// A null message becomes "unknown error". Trailing whitespace is stripped first, then any CR or LF
// left inside becomes a space, so "bad\r\nfile\r\n" turns into "bad  file".
std::string oneLine(const char* text) {
    std::string line = text != nullptr ? text : "unknown error";
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back())))
        line.pop_back();
    for (char& c : line)
        if (c == '\r' || c == '\n')
            c = ' ';
    return line;
}

// The containers libsndfile lists, with their names and extensions.
std::vector<SF_FORMAT_INFO> containers() {
    int count = 0;
    // If the query fails, count stays 0 and the list is empty; a negative count is clamped to an
    // empty vector.
    sf_command(nullptr, SFC_GET_FORMAT_MAJOR_COUNT, &count, sizeof count);
    std::vector<SF_FORMAT_INFO> found(static_cast<std::size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        // SFC_GET_FORMAT_MAJOR takes the index to look up from the format field and fills in the
        // rest of the entry.
        found[static_cast<std::size_t>(i)].format = i;
        sf_command(nullptr, SFC_GET_FORMAT_MAJOR, &found[static_cast<std::size_t>(i)], sizeof(SF_FORMAT_INFO));
    }
    return found;
}

}  // namespace

std::string audioFileError(SNDFILE* file) {
    return oneLine(sf_strerror(file));
}

std::string audioFileError(int errorNumber) {
    return oneLine(sf_error_number(errorNumber));
}

std::string lowerExtension(const std::string& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    if (!extension.empty())
        extension.erase(0, 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

int majorFormatFor(const std::string& extension, std::string& name) {
    // "ogg" and "opus" are searched for as "oga", and "aif" as "aiff"; any other extension is
    // searched for as given.
    const std::string wanted = extension == "ogg" || extension == "opus" ? "oga"
                               : extension == "aif"                      ? "aiff"
                                                                         : extension;
    for (const SF_FORMAT_INFO& info : containers()) {
        if (info.extension != nullptr && wanted == info.extension) {
            name = info.name;
            return info.format;
        }
    }
    // 0 means no listed container has this extension.
    return 0;
}

std::string missingCodecNote(const std::string& extension) {
    const struct {
        const char* extension;
        const char* name;
        int container;
    } codecs[] = {{"flac", "FLAC", SF_FORMAT_FLAC},
                  {"ogg", "Ogg Vorbis", SF_FORMAT_OGG},
                  {"oga", "Ogg Vorbis", SF_FORMAT_OGG},
                  {"opus", "Opus", SF_FORMAT_OGG},
                  {"mp3", "MP3", SF_FORMAT_MPEG}};
    // Only extensions in the table can get a note. If the container they need is listed, the
    // codecs are present and the result is "".
    for (const auto& codec : codecs) {
        if (extension != codec.extension)
            continue;
        // libsndfile lists a container only when it was built with its codecs.
        for (const SF_FORMAT_INFO& info : containers())
            if (info.format == codec.container)
                return "";
        return std::string(codec.name) +
               " files are not supported by this build of quorl-host (it was made without the FLAC, Ogg, Opus "
               "and MP3 codecs); use WAV, AIFF, W64 or CAF";
    }
    return "";
}
