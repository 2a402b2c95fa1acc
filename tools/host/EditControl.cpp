/*
 * Lets a script drive an open editor through text commands on standard input, one per line, with
 * one-line answers on standard output. start() hooks the control into the host's observer
 * callbacks and starts a detached thread that queues input lines in the shared Input. poll() is
 * called from the edit loop, and from observe() when the module idles the host, and answers each
 * queued line in turn. observe() also prints the module's beginEdit and endEdit gestures. Commands
 * read and set parameters, send MIDI control changes, save screenshots and sample the captured
 * window pixels.
 */
#include "tools/host/EditControl.h"

#include "tools/host/EditorWindow.h"
#include "tools/host/PluginInstance.h"
#include "tools/host/PngWriter.h"

#include <cstdio>
#include <deque>
#include <iostream>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

// Lines read by a thread of their own, so the user-interface loop never blocks
// on the input. Shared with that thread, which may outlive the session.
struct EditControl::Input {
    // Guards lines and ended, which the reader thread writes and poll reads.
    std::mutex mutex;
    std::deque<std::string> lines;
    bool ended = false;
};

namespace {

// Darker than this counts as ink: black text on the metal, not the metal.
constexpr int kInkLuma = 96;

// Integer luma with weights 299, 587 and 114: pure red 0xFF0000 gives 255 * 299 / 1000 = 76, below
// kInkLuma, so it counts as ink.
int luma(std::uint32_t rgb) {
    const int r = static_cast<int>((rgb >> 16) & 0xFF);
    const int g = static_cast<int>((rgb >> 8) & 0xFF);
    const int b = static_cast<int>(rgb & 0xFF);
    return (r * 299 + g * 587 + b * 114) / 1000;
}

void say(const std::string& line) {
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

std::string hex(std::uint32_t rgb) {
    char text[8];
    // Eight bytes hold the six hex digits plus the terminator; the top byte is masked off.
    std::snprintf(text, sizeof(text), "%06X", static_cast<unsigned>(rgb & 0xFFFFFF));
    return text;
}

}  // namespace

EditControl::EditControl(PluginInstance& instance, EditorWindow& editWindow)
    : plugin(instance), window(editWindow), input(std::make_shared<Input>()) {}

// Unhooks both host callbacks so the host stops calling observe with a pointer to a destroyed
// object.
EditControl::~EditControl() {
    plugin.host().requestObserver = nullptr;
    plugin.host().observer = nullptr;
}

void EditControl::start() {
    plugin.host().observer = this;
    plugin.host().requestObserver = &EditControl::observe;
    // The thread holds its own shared_ptr to Input, so it stays valid even if the thread is still
    // waiting in getline after this object is gone. A trailing CR from CRLF input is dropped, and
    // ended is set once getline fails at end of input.
    std::thread([shared = input] {
        std::string line;
        while (std::getline(std::cin, line)) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            std::lock_guard<std::mutex> lock(shared->mutex);
            shared->lines.push_back(line);
        }
        std::lock_guard<std::mutex> lock(shared->mutex);
        shared->ended = true;
    }).detach();
}

// self is the pointer stored in host().observer by start(). Any opcode other than audioMasterIdle
// is treated as a gesture request.
void EditControl::observe(void* self, VstInt32 opcode, VstInt32 index) {
    if (opcode == audioMasterIdle) {
        // A mouse loop inside the module: the host's own loop waits meanwhile.
        static_cast<EditControl*>(self)->poll();
    } else {
        // With the parameter's value as the request finds it, so a script can
        // tell whether a change fell inside the gesture.
        auto& control = *static_cast<EditControl*>(self);
        std::string line = std::string(opcode == audioMasterBeginEdit ? "beginEdit " : "endEdit ") + std::to_string(index);
        // The current value is appended only when the index names a real parameter.
        if (index >= 0 && index < control.plugin.numParams()) {
            char text[32];
            std::snprintf(text, sizeof(text), " %.6f", static_cast<double>(control.plugin.getParameter(index)));
            line += text;
        }
        say(line);
    }
}

bool EditControl::poll() {
    // An answer that makes the module idle the host must not answer the
    // next command inside this one.
    if (answering)
        return !finished;
    // The guard stays set while lines are answered, so a nested poll from observe returns at once.
    answering = true;
    while (!finished) {
        std::string line;
        {
            std::lock_guard<std::mutex> lock(input->mutex);
            if (input->lines.empty()) {
                // An empty queue ends this poll. finished becomes true only once the reader has
                // also ended, so poll returns false after the input is closed and drained.
                finished = input->ended;
                break;
            }
            line = std::move(input->lines.front());
            input->lines.pop_front();
        }
        // Each line is answered outside the lock, so the reader can keep queuing meanwhile.
        answer(line);
    }
    answering = false;
    return !finished;
}

void EditControl::answer(const std::string& line) {
    std::istringstream words(line);
    std::string command;
    if (!(words >> command))
        return;
    if (command == "quit") {
        finished = true;
        say("bye");
    } else if (command == "origin") {
        int x = 0;
        int y = 0;
        say(window.screenOrigin(x, y) ? "origin " + std::to_string(x) + " " + std::to_string(y) : "error no window");
    } else if (command == "get" || command == "set") {
        std::string name;
        float value = 0.0f;
        words >> name;
        // A negative index means no match; name is empty when the line held only the command.
        const int index = plugin.findParameter(name);
        if (index < 0) {
            say("error no parameter " + name);
        } else if (command == "get") {
            char text[32];
            std::snprintf(text, sizeof(text), "%.6f", static_cast<double>(plugin.getParameter(index)));
            say("value " + plugin.parameterName(index) + " " + text);
        } else if (words >> value && value >= 0.0f && value <= 1.0f) {
            plugin.setParameter(index, value);
            say("ok");
        } else {
            say("error set needs a value from 0 to 1");
        }
    } else if (command == "cc") {
        int controller = -1;
        int value = -1;
        int channel = 0;
        words >> controller >> value;
        // Channel is optional and defaults to 0. A missing controller or value stays at -1 and
        // fails the range check.
        if (!(words >> channel))
            channel = 0;
        if (controller < 0 || controller > 127 || value < 0 || value > 127 || channel < 0 || channel > 15) {
            say("error cc CONTROLLER VALUE [CHANNEL] with 0..127 and 0..15");
        } else {
            plugin.sendControlChange(channel, controller, value);
            say("ok");
        }
    } else if (command == "pixel" || command == "probe") {
        probe(command, words);
    } else if (command == "screenshot") {
        std::string path;
        // The rest of the line after leading blanks is the path, so it may contain spaces.
        std::getline(words >> std::ws, path);
        std::vector<std::uint32_t> pixels;
        int width = 0;
        int height = 0;
        std::string error;
        if (path.empty() || !window.capture(pixels, width, height))
            say("error screenshot needs a file name and a window");
        else
            say(writePng(path, pixels, width, height, error) ? "ok" : "error " + error);
    } else {
        say("error unknown command " + command);
    }
}

void EditControl::probe(const std::string& command, std::istream& words) {
    int left = -1;
    int top = -1;
    int right = -1;
    int bottom = -1;
    // Missing coordinates stay at -1 and fail the bounds check below.
    words >> left >> top;
    if (command == "pixel") {
        right = left + 1;
        bottom = top + 1;
    } else {
        words >> right >> bottom;
    }
    std::vector<std::uint32_t> pixels;
    int width = 0;
    int height = 0;
    if (!window.capture(pixels, width, height)) {
        say("error no capture");
        return;
    }
    // The rectangle is half-open, with right and bottom excluded: "probe 10 20 30 25" covers 20 by
    // 5, so 100 pixels.
    if (left < 0 || top < 0 || right > width || bottom > height || left >= right || top >= bottom) {
        say("error rectangle outside the panel");
        return;
    }
    if (command == "pixel") {
        // Pixels are stored row by row, width to a row.
        say("pixel " + hex(pixels[static_cast<std::size_t>(top) * width + left]));
        return;
    }
    long long ink = 0;
    int rightmost = -1;
    double sum[3] = {0.0, 0.0, 0.0};
    for (int v = top; v < bottom; ++v) {
        for (int h = left; h < right; ++h) {
            const std::uint32_t rgb = pixels[static_cast<std::size_t>(v) * width + h];
            if (luma(rgb) < kInkLuma) {
                ++ink;
                // The rightmost column that holds ink, or -1 when there is none.
                rightmost = h > rightmost ? h : rightmost;
            }
            sum[0] += (rgb >> 16) & 0xFF;
            sum[1] += (rgb >> 8) & 0xFF;
            sum[2] += rgb & 0xFF;
        }
    }
    const double count = static_cast<double>(right - left) * (bottom - top);
    // Each channel's mean is rounded to the nearest integer and packed back as 0xRRGGBB.
    const auto mean = (static_cast<std::uint32_t>(sum[0] / count + 0.5) << 16) |
                      (static_cast<std::uint32_t>(sum[1] / count + 0.5) << 8) |
                      static_cast<std::uint32_t>(sum[2] / count + 0.5);
    say("probe ink=" + std::to_string(ink) + " right=" + std::to_string(rightmost) + " mean=" + hex(mean));
}
