// Runs the built quorl-host as a user would and checks what it prints,
// returns and writes, against small modules built here, a third-party
// module when installed, and our own module when it is part of the build.
#include "platform/ProductVersion.h"
#include "tests/display/TestDisplay.h"
#include "tests/host-tool/ToolRunner.h"

#include <gtest/gtest.h>
#include <png.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/params/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// The Windows builds' libsndfile has no external codecs: no FLAC there. The
// integer file is one of a format that takes no float samples.
#if defined(_WIN32)
constexpr bool kAllocationsObservable = false;
const char* const kDemoFile = "demo.wav";
const char* const kIntegerFile = "out.paf";
#else
// Allocations count as observable only outside Windows and outside sanitized builds. This flag
// decides whether validate's no-allocation check should PASS or SKIP, and whether the
// allocation-fault case runs at all.
constexpr bool kAllocationsObservable = !QUORL_HOST_SANITIZED_BUILD;
const char* const kDemoFile = "demo.flac";
const char* const kIntegerFile = "out.flac";
#endif
// Sanitizers take the crash signals for their own reports.
constexpr bool kCrashesReported = !QUORL_HOST_SANITIZED_BUILD;

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// rfind(prefix, 0) can only match at position 0, so "PASS" picks out "PASS  threads: ..." but not
// a line that has PASS further in.
std::vector<std::string> linesStartingWith(const ToolRun& run, const std::string& prefix) {
    std::vector<std::string> found;
    for (const std::string& line : run.lines())
        if (line.rfind(prefix, 0) == 0)
            found.push_back(line);
    return found;
}

// Sets (or, with no value, removes) an environment variable for the
// programs a test starts, and puts the old value back afterwards.
class ScopedVariable {
public:
    // The old value is copied into old_ straight away, before set() changes the environment. A
    // null value removes the variable.
    ScopedVariable(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        old_ = had_ ? old : "";
        set(name, value);
    }
    // Puts back the value seen at construction, or removes the variable if it was not set then.
    ~ScopedVariable() {
        if (had_)
            set(name_, old_.c_str());
        else
            set(name_, nullptr);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    static void set(const char* name, const char* value) {
#if defined(_WIN32)
        // On Windows, _putenv_s with an empty value removes the variable, so clearing and removing
        // both go through this one call.
        _putenv_s(name, value != nullptr ? value : "");
#else
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
#endif
    }
    const char* name_;
    bool had_ = false;
    std::string old_;
};

// A sanitizer option list with one more option.
std::string appendedOption(const char* variable, const std::string& option) {
    const char* old = std::getenv(variable);
    // An unset or empty variable gives just the new option; otherwise options are joined with a
    // colon, so "halt_on_error=1" becomes "halt_on_error=1:detect_leaks=0".
    return old != nullptr && *old != '\0' ? std::string(old) + ":" + option : option;
}

class HostTool : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return folder.path(name); }
    // Sorted names of the entries in the test's folder, used to check that a command left no stray
    // files behind.
    std::vector<std::string> folderContents() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder.path("")))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Writes a short text file and returns its path: a file that exists but is neither a module
    // nor audio.
    std::string textFile(const std::string& name) const {
        std::ofstream(path(name)) << "this is not a plug-in\n";
        return path(name);
    }
#if defined(QUORL_MODULE)
    // Our module in a folder of its own inside the test's folder: the map
    // file it writes beside itself is this test's alone.
    std::string ourModule() const {
        // Any earlier copy is overwritten, and the copy's path goes through buildPath just like
        // the other module paths.
        const fs::path built = buildPath(QUORL_MODULE);
        fs::create_directories(path("module"));
        const std::string copy = path("module/" + built.filename().string());
        fs::copy_file(built, copy, fs::copy_options::overwrite_existing);
        return buildPath(copy.c_str());
    }
#endif

    // One temporary folder per test, used by every helper above for inputs and outputs.
    TempFolder folder;
};

const std::string kGain = buildPath(GAIN_MODULE);
const std::string kAllocationFault = buildPath(ALLOCATION_FAULT_MODULE);
const std::string kNanFault = buildPath(NAN_FAULT_MODULE);

#if defined(DRAGONFLY_PLATE)
const std::string kPlate = DRAGONFLY_PLATE;
#else
// Empty when the build names no plate; plateInstalled treats that the same as an absent file.
const std::string kPlate;
#endif

bool plateInstalled() {
    return !kPlate.empty() && fs::exists(kPlate);
}

}  // namespace

// Four broken modules are run against four commands, 16 runs in all. Each run must exit non-zero
// with one line naming the reason, and no render may leave out.wav behind.
TEST_F(HostTool, EveryCommandRejectsWhatIsNotAPluginInOneLine) {
    const struct {
        std::string module;
        std::string reason;
    } modules[] = {
        {textFile("not-a-plugin.so"), "cannot load module"},
        {path("missing.so"), "no such file"},
        {buildPath(NO_ENTRY_MODULE), "exports neither VSTPluginMain nor main"},
        {buildPath(NULL_ENTRY_MODULE), "entry point returned null"},
    };
    const std::vector<std::vector<std::string>> commands = {
        {"info"}, {"validate"}, {"bench"}, {"render", "--demo", path("out.wav")}};
    for (const auto& module : modules) {
        for (const auto& command : commands) {
            // The module goes second and the command's own arguments follow it, for example
            // {"render", module, "--demo", out.wav}.
            std::vector<std::string> args = {command[0], module.module};
            args.insert(args.end(), command.begin() + 1, command.end());
            const ToolRun run = runTool(args);
            SCOPED_TRACE(command[0] + " " + module.module + ":\n" + run.output);
            EXPECT_NE(run.status, 0);
            ASSERT_EQ(run.lines().size(), 1u);
            EXPECT_TRUE(contains(run.lines()[0], "quorl-host: "));
            EXPECT_TRUE(contains(run.lines()[0], module.reason));
        }
    }
    EXPECT_EQ(folderContents(), std::vector<std::string>{"not-a-plugin.so"});
}

TEST_F(HostTool, InfoShowsRecordNamesParametersAndPrograms) {
    const ToolRun run = runTool({"info", kGain});
    ASSERT_EQ(run.status, 0) << run.output;
    // The spaces inside these strings are part of the column layout that info prints, so they must
    // match exactly.
    for (const char* expected : {"effect name       \"Test Gain\"", "vendor            \"Ferrowind Audio\"",
                                 "unique id         'QhGn'", "inputs            1", "outputs           1",
                                 "receiveVstEvents     yes", "\"Gain\"", "\"1.000\"", "\"Unity\""})
        EXPECT_TRUE(contains(run.output, expected)) << expected << "\n" << run.output;
}

// Both help flags for each of the four commands must exit 0 and begin with that command's usage.
// No command at all, or an unknown one, must exit 2 and show the overall usage.
TEST_F(HostTool, EachCommandShowsItsOwnUsage) {
    for (const char* command : {"info", "render", "validate", "bench"}) {
        for (const char* help : {"--help", "-h"}) {
            const ToolRun run = runTool({command, kGain, help});
            SCOPED_TRACE(run.output);
            EXPECT_EQ(run.status, 0);
            EXPECT_EQ(run.output.rfind("usage: quorl-host " + std::string(command) + " MODULE", 0), 0u);
        }
    }
    const ToolRun overall = runTool({"--help"});
    EXPECT_EQ(overall.status, 0);
    EXPECT_EQ(overall.output.rfind("usage: quorl-host COMMAND", 0), 0u) << overall.output;
    const ToolRun version = runTool({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.output.rfind(std::string("quorl-host ") + product::kVersion + " (", 0), 0u) << version.output;
    for (const std::vector<std::string>& wrong : {std::vector<std::string>{}, {"frobnicate", kGain}}) {
        const ToolRun run = runTool(wrong);
        EXPECT_EQ(run.status, 2) << run.output;
        EXPECT_TRUE(contains(run.output, "usage: quorl-host COMMAND")) << run.output;
    }
}

TEST_F(HostTool, ValidatePassesASoundModule) {
    const ToolRun run = runTool({"validate", kGain, "--cycles", "20", "--seconds", "0.3"});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(contains(run.output, "0 failed")) << run.output;
    EXPECT_EQ(linesStartingWith(run, "PASS  programs: 1 program selected").size(), 1u) << run.output;
    // Each of the three threads did its share of the work.
    const auto threads = linesStartingWith(run, "PASS  threads: ");
    ASSERT_EQ(threads.size(), 1u) << run.output;
    // The three counts are parsed from the threads line, and each must reach 1000, so no thread
    // was left idle.
    long blocks = 0, changes = 0, lists = 0;
    ASSERT_EQ(std::sscanf(threads[0].c_str(),
                          "PASS  threads: %ld blocks processed while %ld parameter changes and %ld MIDI lists", &blocks,
                          &changes, &lists),
              3)
        << threads[0];
    for (long done : {blocks, changes, lists})
        EXPECT_GE(done, 1000) << threads[0];
    // Exactly one of PASS or SKIP must appear for the no-allocation check, chosen by
    // kAllocationsObservable.
    EXPECT_EQ(linesStartingWith(run, "PASS  no allocation").size(), kAllocationsObservable ? 1u : 0u) << run.output;
    EXPECT_EQ(linesStartingWith(run, "SKIP  no allocation").size(), kAllocationsObservable ? 0u : 1u) << run.output;
}

// Each editor check reports on a line of its own: PASS when a display is present, SKIP when there
// is none.
const char* const kEditorChecks[] = {"editor size before open", "editor open and close, cold",
                                     "editor open and close, warm", "editor open while processing",
                                     "editor idle with nothing to repaint"};

// Editors in real windows: a plain child window, and a toolkit frame where the build has one.
std::vector<std::string> editorModules() {
    std::vector<std::string> modules = {buildPath(EDITOR_MODULE)};
#if defined(FRAME_MODULE)
    modules.push_back(buildPath(FRAME_MODULE));
#endif
    return modules;
}

// The test is skipped when no test display can be set up. Otherwise every editor module must pass
// all five editor checks and exit 0.
TEST_F(HostTool, ValidateChecksEditorsInRealWindows) {
    std::string reason;
    if (!ensureTestDisplay(reason))
        GTEST_SKIP() << reason;
    for (const std::string& module : editorModules()) {
        const ToolRun run = runTool({"validate", module, "--cycles", "5", "--seconds", "0.2"});
        SCOPED_TRACE(run.output);
        EXPECT_EQ(run.status, 0);
        for (const char* check : kEditorChecks)
            EXPECT_EQ(linesStartingWith(run, std::string("PASS  ") + check + ": ").size(), 1u) << check;
    }
}

#if !defined(_WIN32)
// DISPLAY is removed only inside the lambda, while validate runs, and is restored when noDisplay
// goes out of scope, before the checks below.
TEST_F(HostTool, ValidateSkipsEditorChecksWithoutADisplay) {
    const ToolRun run = [] {
        const ScopedVariable noDisplay("DISPLAY", nullptr);
        return runTool({"validate", editorModules().back(), "--cycles", "5", "--seconds", "0.2"});
    }();
    EXPECT_EQ(run.status, 0) << run.output;
    for (const char* check : kEditorChecks)
        EXPECT_EQ(linesStartingWith(run, std::string("SKIP  ") + check + ": no display").size(), 1u) << check << "\n"
                                                                                                     << run.output;
}
#endif

// Width and height from a PNG file's header; zero when it is not one.
std::pair<int, int> pngSize(const std::string& file) {
    // Reads the first 24 bytes: the 8-byte signature, then the IHDR chunk's length and type, with
    // the big-endian width at offset 16 and the height at offset 20. A short file or a non-PNG
    // file gives {0, 0}.
    std::ifstream in(file, std::ios::binary);
    unsigned char header[24] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (!in || !std::equal(signature, signature + 8, header))
        return {0, 0};
    // Builds a big-endian 32-bit word, so the bytes 00 00 01 E0 give 480.
    const auto word = [&header](int at) {
        return (header[at] << 24) | (header[at + 1] << 16) | (header[at + 2] << 8) | header[at + 3];
    };
    return {word(16), word(20)};
}

// The RGB pixels of a PNG file, rows top to bottom; empty when it cannot be read.
std::vector<std::uint8_t> pngPixels(const std::string& file, int& width) {
    // Uses libpng's simplified API. begin reads the header, format asks for 8-bit RGB, and
    // PNG_IMAGE_SIZE sizes the buffer. A row stride of 0 means the rows are tightly packed. width
    // is set only when the read succeeds.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, file.c_str()) == 0)
        return {};
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0)
        return {};
    width = static_cast<int>(image.width);
    return pixels;
}

// The expected size depends on the build: 480 x 160 for the frame module where it is built,
// otherwise 200 x 120 for the plain editor module. The run must report that size, and the PNG it
// saves must have it too.
TEST_F(HostTool, EditShowsAnEditorAndSavesAScreenshot) {
    std::string reason;
    if (!ensureTestDisplay(reason))
        GTEST_SKIP() << reason;
#if defined(FRAME_MODULE)
    const std::string module = buildPath(FRAME_MODULE);
    const std::pair<int, int> size = {480, 160};
#else
    const std::string module = buildPath(EDITOR_MODULE);
    const std::pair<int, int> size = {200, 120};
#endif
    const ToolRun run = runTool({"edit", module, "--screenshot", path("editor.png"), "--after", "400"});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(contains(run.output, std::to_string(size.first) + " x " + std::to_string(size.second) + ", opened in "))
        << run.output;
    EXPECT_TRUE(contains(run.output, "audio blocks processed")) << run.output;
    EXPECT_EQ(pngSize(path("editor.png")), size);
#if defined(FRAME_MODULE)
    // The frame's grey panel with its red, green and blue fields, as painted.
    int width = 0;
    const std::vector<std::uint8_t> pixels = pngPixels(path("editor.png"), width);
    ASSERT_FALSE(pixels.empty());
    const auto rgb = [&](int h, int v) {
        // Three bytes per pixel and width pixels per row, so pixel (90, 80) at width 480 starts at
        // byte (80 * 480 + 90) * 3 = 115470.
        const std::size_t at = (static_cast<std::size_t>(v) * static_cast<std::size_t>(width) + h) * 3u;
        return std::vector<int>{pixels[at], pixels[at + 1], pixels[at + 2]};
    };
    // (5, 5) lies outside every field, on the grey panel. The other three points are the centres
    // of the red, green and blue fields.
    EXPECT_EQ(rgb(5, 5), (std::vector<int>{127, 127, 127}));
    EXPECT_EQ(rgb(90, 80), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(rgb(240, 80), (std::vector<int>{0, 255, 0}));
    EXPECT_EQ(rgb(390, 80), (std::vector<int>{0, 0, 255}));
#endif
}

TEST_F(HostTool, EditRefusesAModuleWithoutAnEditorInOneLine) {
    // The gain module has no editor, so edit must refuse it in a single line.
    const ToolRun run = runTool({"edit", kGain});
    EXPECT_NE(run.status, 0);
    ASSERT_EQ(run.lines().size(), 1u) << run.output;
    EXPECT_TRUE(contains(run.lines()[0], "has no editor")) << run.output;
}

TEST_F(HostTool, ValidateNamesTheCheckAModuleFails) {
    struct Case {
        std::string module;
        std::string failure;
        int status;
    };
    // Each case gives a module, the start of its one FAIL line, and its exit status. The crash
    // case expects status 3 and runs only where crash signals reach the tool.
    std::vector<Case> cases = {{kNanFault, "FAIL  parameter fuzz: parameter 0 (\"Gain\") set to -1: ", 1}};
    if (kCrashesReported)
        cases.push_back({buildPath(CRASH_FAULT_MODULE), "FAIL  parameter fuzz: the module crashed", 3});
    if (kAllocationsObservable)
        cases.push_back({kAllocationFault, "FAIL  no allocation in processReplacing: ", 1});
    for (const Case& c : cases) {
        const ToolRun run = runTool({"validate", c.module, "--cycles", "5", "--seconds", "0.2"});
        SCOPED_TRACE(run.output);
        EXPECT_EQ(run.status, c.status);
        const auto failures = linesStartingWith(run, "FAIL");
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_EQ(failures[0].rfind(c.failure, 0), 0u);
    }
}

TEST_F(HostTool, ValidateRunsAThirdPartyModule) {
    if (!plateInstalled())
        GTEST_SKIP() << "dragonfly-reverb-vst is not installed";
    // What the plate and the graphics libraries its editor loads (Mesa's
    // renderer, with threads of its own) leak or race on is theirs; the host's
    // own code is checked with our modules.
    const std::string asan = appendedOption("ASAN_OPTIONS", "detect_leaks=0");
    const std::string tsan = appendedOption("TSAN_OPTIONS", "report_bugs=0");
    const ScopedVariable noLeakReports("ASAN_OPTIONS", asan.c_str());
    const ScopedVariable noRaceReports("TSAN_OPTIONS", tsan.c_str());
    const ToolRun run = runTool({"validate", kPlate, "--cycles", "20", "--seconds", "0.3"});
    // The plate reverb allocates inside its audio callback; everything else holds.
    const auto failures = linesStartingWith(run, "FAIL");
    // Status must be 0 when nothing failed and 1 otherwise, and the only failure allowed is the
    // allocation check.
    EXPECT_EQ(run.status, failures.empty() ? 0 : 1) << run.output;
    for (const std::string& failure : failures)
        EXPECT_EQ(failure.rfind("FAIL  no allocation in processReplacing", 0), 0u) << run.output;
    // At least 13 checks must still pass, so the run cannot meet the test by passing very few
    // checks.
    EXPECT_GE(linesStartingWith(run, "PASS").size(), 13u) << run.output;
}

#if defined(QUORL_MODULE)
TEST_F(HostTool, OurModulePassesEveryCheck) {
    const ToolRun run = runTool({"validate", ourModule(), "--cycles", "30", "--seconds", "0.5"});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(linesStartingWith(run, "FAIL").empty()) << run.output;
}
#endif

TEST_F(HostTool, BenchMeasuresModulesSideBySide) {
    // args holds "bench", then the modules, then "--seconds" and "0.3"; the plate, when present,
    // is inserted right after "bench".
    std::vector<std::string> args = {"bench", kGain, kNanFault, "--seconds", "0.3"};
    if (plateInstalled())
        args.insert(args.begin() + 1, kPlate);
    const ToolRun run = runTool(args);
    ASSERT_EQ(run.status, 0) << run.output;
    // Subtracting the command and the two option words from args.size() leaves the module count,
    // and the output must have two more lines than that. With 2 modules: 5 - 3 + 2 = 4 lines, or 5
    // lines with the plate.
    EXPECT_EQ(run.lines().size(), args.size() - 3 + 2) << run.output;
    EXPECT_TRUE(contains(run.output, "ns/frame")) << run.output;
    // Indices 1 up to args.size() - 3 are exactly the module paths, and each must appear in the
    // output.
    for (std::size_t i = 1; i + 2 < args.size(); ++i)
        EXPECT_TRUE(contains(run.output, args[i])) << run.output;
}

namespace {

struct Audio {
    int rate = 0;
    int channels = 0;
    std::vector<float> samples;  // interleaved
    // Divides the interleaved sample count by the channel count; zero channels gives zero frames
    // rather than a division by zero.
    long frames() const { return channels > 0 ? static_cast<long>(samples.size()) / channels : 0; }
};

// Always writes 32-bit float WAV, whatever the file name says. If the open fails, ASSERT_NE
// returns only from this helper, and the test goes on.
void writeAudio(const std::string& file, const Audio& audio) {
    SF_INFO info{};
    info.samplerate = audio.rate;
    info.channels = audio.channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* handle = sf_open(file.c_str(), SFM_WRITE, &info);
    ASSERT_NE(handle, nullptr);
    sf_writef_float(handle, audio.samples.data(), audio.frames());
    sf_close(handle);
}

// A file libsndfile cannot open gives rate 0, channels 0 and no samples, and the tests'
// expectations then fail on those values.
Audio readAudio(const std::string& file) {
    SF_INFO info{};
    SNDFILE* handle = sf_open(file.c_str(), SFM_READ, &info);
    Audio audio;
    if (handle == nullptr)
        return audio;
    audio.rate = info.samplerate;
    audio.channels = info.channels;
    audio.samples.resize(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_float(handle, audio.samples.data(), info.frames);
    sf_close(handle);
    return audio;
}

// Half a second at 48 kHz, the two channels different, no zero samples.
Audio testSignal() {
    Audio audio{48000, 2, {}};
    for (int f = 0; f < 24000; ++f) {
        // Channel 0 stays between 0.25 and about 0.745, and channel 1 between -0.25 and about
        // -0.745. So no sample is zero, and the periods 97 and 89 keep the two channels apart.
        audio.samples.push_back(0.25f + 0.5f * static_cast<float>(f % 97) / 97.0f);
        audio.samples.push_back(-0.25f - 0.5f * static_cast<float>(f % 89) / 89.0f);
    }
    return audio;
}

}  // namespace

// Gain 0.5 on a stereo file: the 1-in, 1-out module runs as 2 instances. A 0.25 s tail at 48 kHz
// adds 12000 frames, so 24000 + 12000 = 36000 frames, and the tail must be silent.
TEST_F(HostTool, RenderKeepsRateAndChannelsAndAddsTheTail) {
    const Audio input = testSignal();
    writeAudio(path("in.wav"), input);
    const ToolRun run =
        runTool({"render", kGain, path("in.wav"), path("out.wav"), "--set", "gain=0.5", "--tail", "0.25"});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(contains(run.output, "2 instances of 1 in x 1 out")) << run.output;
    const Audio output = readAudio(path("out.wav"));
    EXPECT_EQ(output.rate, 48000);
    ASSERT_EQ(output.channels, 2);
    ASSERT_EQ(output.frames(), 36000);
    // The floats are compared exactly, because halving is exact in binary, so any difference means
    // the samples were changed some other way.
    for (long i = 0; i < output.frames() * 2; ++i) {
        const float expected = i < input.frames() * 2 ? input.samples[static_cast<std::size_t>(i)] * 0.5f : 0.0f;
        ASSERT_EQ(output.samples[static_cast<std::size_t>(i)], expected) << "sample " << i;
    }
    EXPECT_EQ(folderContents(), (std::vector<std::string>{"in.wav", "out.wav"}));
}

TEST_F(HostTool, RenderAppliesScheduledChangesAtTheirFrame) {
    const Audio input = testSignal();
    writeAudio(path("in.wav"), input);
    // 12000 and 18000 fall inside blocks of 512: the block must be split there.
    const ToolRun run =
        runTool({"render", kGain, path("in.wav"), path("out.wav"), "--at", "0.25:Gain=0", "--at", "0.375:cc20=127"});
    ASSERT_EQ(run.status, 0) << run.output;
    const Audio output = readAudio(path("out.wav"));
    ASSERT_EQ(output.frames(), input.frames());
    for (long f = 0; f < output.frames(); ++f) {
        // Gain=0 at 0.25 s lands on frame 12000. The test expects cc20=127 at 0.375 s, which is
        // frame 18000, to bring the gain back to 1 from there on.
        const float gain = f < 12000 || f >= 18000 ? 1.0f : 0.0f;
        for (long c = 0; c < 2; ++c)
            ASSERT_EQ(output.samples[static_cast<std::size_t>(f * 2 + c)],
                      input.samples[static_cast<std::size_t>(f * 2 + c)] * gain)
                << "frame " << f;
    }
}

// Every mistake gives one line on stderr saying what is wrong, mistakes on
// the command line exit with 2 and other failures with 1, and no output file
// is left behind.
TEST_F(HostTool, BadRequestsAreRefusedInOneLineWithoutLeavingFiles) {
    writeAudio(path("in.wav"), testSignal());
    const std::string in = path("in.wav");
    const std::string out = path("out.wav");
    // Each case holds the arguments, the expected exit status, and a part of the single line the
    // tool must print.
    const struct {
        std::vector<std::string> args;
        int status;
        std::string says;
    } cases[] = {
        {{"render", kGain, in, out, "--set", "Volume=0.5"}, 2, "unknown parameter 'Volume' in --set"},
        {{"render", kGain, in, out, "--at", "1.x:Gain=1"}, 2, "malformed --at '1.x:Gain=1'"},
        {{"render", kGain, in, out, "--at", "1:cc200=1"}, 2, "malformed --at '1:cc200=1'"},
        {{"render", kGain, in, out, "--at", "1:Gain=2"}, 2, "malformed --at '1:Gain=2'"},
        {{"render", kGain, in, out, "--at", "-1:Gain=0"}, 2, "malformed --at '-1:Gain=0'"},
        {{"render", kGain, in, out, "--at", "1:Volume=0"}, 2, "unknown parameter 'Volume' in --at"},
        {{"render", kGain, in, out, "--block", "0"}, 2, "--block needs a whole number from 1 to 65536"},
        {{"render", kGain, in, out, "--block"}, 2, "render: --block needs a value"},
        {{"render", kGain, in, out, "--at"}, 2, "render: --at needs a value"},
        {{"render", kGain, in, out, "--loud"}, 2, "render: unknown option '--loud'"},
        {{"render", kGain, in}, 2, "usage: quorl-host render MODULE (IN | --demo) OUT [options]"},
        {{"render", kGain, path("missing.wav"), out}, 1, "missing.wav"},
        {{"render", kGain, textFile("text.wav"), out}, 1, "text.wav"},
        {{"render", kGain, in, path("out.unknownformat")}, 1, "no audio file format for the extension"},
        {{"render", kGain, in, path("no-such-folder/out.wav")}, 1, "cannot write"},
        {{"info"}, 2, "usage: quorl-host info MODULE"},
        {{"info", kGain, "--all"}, 2, "info: unknown option '--all'"},
        {{"validate", kGain, "--cycles"}, 2, "validate: --cycles needs a value"},
        {{"validate", kGain, "--seed", "x"}, 2, "--seed needs a whole number"},
        {{"validate", kGain, kGain}, 2, "usage: quorl-host validate MODULE"},
        {{"bench", kGain, "--seconds"}, 2, "bench: --seconds needs a value"},
        {{"bench", "--seconds", "1"}, 2, "usage: quorl-host bench MODULE"},
    };
    for (const auto& c : cases) {
        const ToolRun run = runTool(c.args);
        SCOPED_TRACE(c.args.front() + " ... " + c.args.back() + ": " + run.output);
        EXPECT_EQ(run.status, c.status);
        ASSERT_EQ(run.lines().size(), 1u);
        EXPECT_TRUE(contains(run.lines()[0], c.says));
        // A usage message for a command-line mistake must not carry the tool's "quorl-host: "
        // error prefix.
        EXPECT_FALSE(contains(run.output, "quorl-host: usage"));
    }
    // Only the test's own two input files may remain; any output file would mean a refused request
    // still wrote something.
    EXPECT_EQ(folderContents(), (std::vector<std::string>{"in.wav", "text.wav"}));
}

// Samples beyond full scale can only be kept by float formats; render counts
// those an integer format clipped.
TEST_F(HostTool, RenderCountsClippedSamplesInIntegerFormats) {
    // beyond is how many samples are pushed past full scale, and says is the line expected for
    // them, or null when a float file keeps those samples.
    const struct {
        int beyond;
        const char* output;
        const char* says;  // null: no such line
    } cases[] = {
        {1, kIntegerFile, "1 sample beyond full scale, clipped in the file"},
        {5, kIntegerFile, "5 samples beyond full scale, clipped in the file"},
        {0, kIntegerFile, "0 samples beyond full scale, clipped in the file"},
        {5, "out.wav", nullptr},
    };
    for (const auto& c : cases) {
        Audio input = testSignal();
        for (int i = 0; i < c.beyond; ++i)
            input.samples[static_cast<std::size_t>(i * 1000)] = i % 2 == 0 ? 1.5f : -1.25f;
        writeAudio(path("in.wav"), input);
        const ToolRun run = runTool({"render", kGain, path("in.wav"), path(c.output)});
        SCOPED_TRACE(run.output);
        ASSERT_EQ(run.status, 0);
        if (c.says != nullptr)
            EXPECT_EQ(linesStartingWith(run, c.says).size(), 1u);
        else
            EXPECT_FALSE(contains(run.output, "full scale"));
    }
}

// Each module renders the demo with a 1 s tail. The output must be 44.1 kHz stereo, exactly 6
// seconds long, with at least one non-zero sample.
TEST_F(HostTool, RenderDemoNeedsNoInputFile) {
    std::vector<std::string> modules = {kGain};
    if (plateInstalled())
        modules.push_back(kPlate);
#if defined(QUORL_MODULE)
    modules.push_back(ourModule());
#endif
    for (const std::string& module : modules) {
        const ToolRun run = runTool({"render", module, "--demo", path(kDemoFile), "--tail", "1"});
        SCOPED_TRACE(module + ": " + run.output);
        ASSERT_EQ(run.status, 0);
        const Audio output = readAudio(path(kDemoFile));
        EXPECT_EQ(output.rate, 44100);
        EXPECT_EQ(output.channels, 2);
        EXPECT_EQ(output.frames(), 6 * 44100);
        EXPECT_TRUE(std::any_of(output.samples.begin(), output.samples.end(), [](float s) { return s != 0.0f; }));
    }
    // Through a unity gain the phrase keeps its headroom: it peaks at -6 dBFS.
    ASSERT_EQ(runTool({"render", kGain, "--demo", path("dry.wav")}).status, 0);
    float peak = 0.0f;
    for (float s : readAudio(path("dry.wav")).samples)
        peak = std::max(peak, std::fabs(s));
    // A peak of 0.5 is -6 dBFS, and the test allows 0.001 either side.
    EXPECT_NEAR(peak, 0.5f, 0.001f);
}

#if defined(_WIN32)
// Each request uses a codec this build lacks, either as input or as output. Each must be refused
// in one line that names the formats it can handle, and no output file may be left behind.
TEST_F(HostTool, RenderSaysWhichCodecsThisBuildLacks) {
    writeAudio(path("in.wav"), testSignal());
    // The start of a FLAC stream: only a FLAC decoder could read on.
    std::ofstream(path("in.flac"), std::ios::binary) << "fLaC" << std::string(38, '\0');
    const std::vector<std::vector<std::string>> requests = {
        {"render", kGain, path("in.flac"), path("out.wav")}, {"render", kGain, path("in.wav"), path("out.flac")},
        {"render", kGain, path("in.wav"), path("out.ogg")},  {"render", kGain, path("in.wav"), path("out.opus")},
        {"render", kGain, path("in.wav"), path("out.mp3")},  {"render", kGain, "--demo", path("out.flac")},
    };
    for (const auto& request : requests) {
        const ToolRun run = runTool(request);
        SCOPED_TRACE(request.back() + ": " + run.output);
        EXPECT_NE(run.status, 0);
        ASSERT_EQ(run.lines().size(), 1u);
        EXPECT_TRUE(contains(run.lines()[0], "not supported by this build of quorl-host"));
        EXPECT_TRUE(contains(run.lines()[0], "use WAV, AIFF, W64 or CAF"));
    }
    EXPECT_EQ(folderContents(), (std::vector<std::string>{"in.flac", "in.wav"}));
}
#endif
