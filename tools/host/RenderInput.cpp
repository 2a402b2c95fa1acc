/*
 * Supplies interleaved float frames to a render, either from an audio file read through libsndfile
 * or from a built-in demo phrase held in memory. Either openFile or openDemo fills in the sample
 * rate, channel count, frame count and sample subtype. read then pulls frames from whichever
 * source was opened, telling them apart by whether file_ is set.
 */
#include "tools/host/RenderInput.h"

#include "tools/host/AudioFileFormats.h"
#include "tools/host/DemoSignal.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

RenderInput::~RenderInput() {
    if (file_ != nullptr)
        sf_close(file_);
}

bool RenderInput::openFile(const std::string& path, std::string& error) {
    SF_INFO info{};
    file_ = sf_open(path.c_str(), SFM_READ, &info);
    if (file_ == nullptr) {
        // A file that is there but cannot be read may be of a format this build lacks.
        std::error_code failure;
        // The codec note is consulted only when the path exists. For a missing path, or if exists
        // itself fails and sets failure, missing stays empty and libsndfile's own error text is
        // used.
        const std::string missing =
            std::filesystem::exists(path, failure) ? missingCodecNote(lowerExtension(path)) : std::string();
        error = "cannot read audio file '" + path + "': " + (missing.empty() ? audioFileError(nullptr) : missing);
        return false;
    }
    // This is reached with file_ already open, so the destructor still closes it.
    if (info.channels <= 0 || info.samplerate <= 0) {
        error = "cannot read audio file '" + path + "': no channels or no sample rate";
        return false;
    }
    sampleRate_ = info.samplerate;
    channels_ = info.channels;
    frames_ = info.frames;
    // Only the subtype bits are kept: the sample encoding, without the container.
    subtype_ = info.format & SF_FORMAT_SUBMASK;
    return true;
}

void RenderInput::openDemo() {
    constexpr int kDemoRate = 44100;
    const std::vector<float> mono = pluckedPhrase(kDemoRate);
    // The mono phrase is copied to left and right, sample i going to demo_[2i] and demo_[2i+1], so
    // 1000 mono samples give 2000 floats and a frames_ of 1000.
    demo_.resize(mono.size() * 2);
    for (std::size_t i = 0; i < mono.size(); ++i)
        demo_[2 * i] = demo_[2 * i + 1] = mono[i];
    sampleRate_ = kDemoRate;
    channels_ = 2;
    frames_ = static_cast<std::int64_t>(mono.size());
    // Reported as 24-bit PCM, though the samples held are floats.
    subtype_ = SF_FORMAT_PCM_24;
}

std::int64_t RenderInput::read(float* interleaved, std::int64_t frames) {
    if (file_ != nullptr)
        return sf_readf_float(file_, interleaved, frames);
    // Demo reads stop at frames_. With 100 frames left and 512 asked, 100 are copied; once the
    // phrase is used up, count is at most 0 and read returns 0.
    const std::int64_t count = std::min(frames, frames_ - demoPosition_);
    if (count <= 0)
        return 0;
    // demoPosition_ counts frames, so the float offset is demoPosition_ times channels_.
    std::memcpy(interleaved, demo_.data() + demoPosition_ * channels_,
                static_cast<std::size_t>(count * channels_) * sizeof(float));
    demoPosition_ += count;
    return count;
}
