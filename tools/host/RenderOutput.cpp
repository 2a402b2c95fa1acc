/*
 * Writes rendered float frames to an audio file whose container is picked from the path's
 * extension, going through a hidden temporary file in the same directory. open chooses a sample
 * subtype the container accepts, opens the temporary file and resets the clip count. write counts
 * samples beyond full scale for integer formats and appends the frames. commit closes the file and
 * renames it onto the real path. discard, also run by the destructor, closes any open handle and
 * deletes the temporary file, so an output that was never committed is removed.
 */
#include "tools/host/RenderOutput.h"

#include "tools/host/AudioFileFormats.h"
#include "tools/host/CommandSupport.h"

#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

namespace {

// Asks libsndfile for the display name of a subtype; a null name gives "?".
std::string subtypeName(int subtype) {
    SF_FORMAT_INFO info{};
    info.format = subtype;
    sf_command(nullptr, SFC_GET_FORMAT_INFO, &info, sizeof info);
    return info.name != nullptr ? info.name : "?";
}

}  // namespace

RenderOutput::~RenderOutput() {
    discard();
}

bool RenderOutput::open(const std::string& path, int sampleRate, int channels, int preferredSubtype,
                        std::string& error) {
    const std::string extension = lowerExtension(path);
    std::string majorName;
    // A result of 0 means no container matches the extension; majorName feeds the messages and the
    // description.
    const int major = majorFormatFor(extension, majorName);
    if (major == 0) {
        const std::string missing = missingCodecNote(extension);
        error = "cannot write '" + path +
                "': " + (missing.empty() ? "no audio file format for the extension '" + extension + "'" : missing);
        return false;
    }
    // Tried in order until sf_format_check accepts one at this rate and channel count. An .opus
    // path puts Opus first in place of the caller's preference. If the container refuses the
    // preference, 24-bit PCM is tried next, then 16-bit, float, Vorbis and Opus.
    const int preferences[] = {extension == "opus" ? SF_FORMAT_OPUS : preferredSubtype,
                               SF_FORMAT_PCM_24,
                               SF_FORMAT_PCM_16,
                               SF_FORMAT_FLOAT,
                               SF_FORMAT_VORBIS,
                               SF_FORMAT_OPUS};
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channels;
    for (int subtype : preferences) {
        info.format = major | subtype;
        if (sf_format_check(&info))
            break;
        // Reset on each refusal so that an exhausted list leaves format at 0, which is the failure
        // test below.
        info.format = 0;
    }
    if (info.format == 0) {
        error = "cannot write '" + path + "': the " + majorName + " format takes none of the usual sample formats at " +
                std::to_string(sampleRate) + " Hz with " + counted(channels, "channel");
        return false;
    }
    const std::filesystem::path target(path);
    // Appended piece by piece: GCC 12 for mingw warns falsely on "." + text.
    std::string hidden(1, '.');
    hidden += target.filename().string();
    hidden += ".part-";
    hidden += std::to_string(static_cast<long>(getpid()));
    // The target's file name gets a leading dot and a ".part-" suffix with the process id, in the
    // target's directory, so out.wav becomes .out.wav.part-1234. Keeping it beside the target
    // keeps the final rename within one directory.
    temporaryPath_ = (target.parent_path() / hidden).string();
    file_ = sf_open(temporaryPath_.c_str(), SFM_WRITE, &info);
    if (file_ == nullptr) {
        error = "cannot write '" + path + "': " + audioFileError(nullptr);
        // Cleared so discard does not try to remove a file that was never created.
        temporaryPath_.clear();
        return false;
    }
    // Float output beyond full scale clips instead of wrapping round in integer formats.
    sf_command(file_, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    path_ = path;
    const int subtype = info.format & SF_FORMAT_SUBMASK;
    description_ = majorName + " / " + subtypeName(subtype);
    // Every subtype except float, double, Vorbis and Opus counts as integer, which decides whether
    // write tallies clipped samples.
    integerSamples_ = subtype != SF_FORMAT_FLOAT && subtype != SF_FORMAT_DOUBLE && subtype != SF_FORMAT_VORBIS &&
                      subtype != SF_FORMAT_OPUS;
    channels_ = channels;
    // Reset on each open so the count covers one output file.
    clippedSamples_ = 0;
    return true;
}

bool RenderOutput::write(const float* interleaved, std::int64_t frames, std::string& error) {
    if (integerSamples_) {
        // The scan covers frames times channels_ interleaved samples. A value of 1.5 or -1.2
        // counts; exactly 1.0 does not.
        const std::int64_t count = frames * channels_;
        for (std::int64_t i = 0; i < count; ++i)
            if (std::fabs(interleaved[i]) > 1.0f)
                ++clippedSamples_;
    }
    // A short write counts as failure, and the temporary file stays until commit or discard.
    if (sf_writef_float(file_, interleaved, frames) != frames) {
        error = "cannot write '" + path_ + "': " + audioFileError(file_);
        return false;
    }
    return true;
}

bool RenderOutput::commit(std::string& error) {
    // The handle is nulled right after closing so that discard does not close it a second time.
    const int closed = sf_close(file_);
    file_ = nullptr;
    std::error_code failure;
    if (closed == 0)
        std::filesystem::rename(temporaryPath_, path_, failure);
    if (closed != 0 || failure) {
        error = "cannot write '" + path_ + "': " + (closed != 0 ? audioFileError(closed) : failure.message());
        // On either failure the temporary file is deleted, and nothing appears at the target path.
        discard();
        return false;
    }
    // Cleared after a successful rename so the destructor's discard has nothing to remove.
    temporaryPath_.clear();
    return true;
}

void RenderOutput::discard() {
    if (file_ != nullptr)
        sf_close(file_);
    file_ = nullptr;
    if (!temporaryPath_.empty())
        std::remove(temporaryPath_.c_str());
    temporaryPath_.clear();
}
