/*
 * Holds each command's help text in one table and serves it in two ways. commandUsage finds one
 * command's text by exact name, and overallUsage builds the full help from a general header
 * followed by every table entry. Each entry's text must begin with "usage: ", because overallUsage
 * cuts off those first seven characters.
 */
#include "tools/host/Usage.h"

namespace {

// One table row: the command name that is matched and its full help text.
struct CommandUsage {
    const char* name;
    const char* text;
};

// The order of entries here is the order in which commands appear in the overall help. A new
// entry's text must start with "usage: " for the cut in overallUsage to work.
const CommandUsage kCommands[] = {
    {"info",
     "usage: quorl-host info MODULE\n"
     "  what the module reports: names, flags, pins, parameters, programs\n"},
    {"render",
     "usage: quorl-host render MODULE (IN | --demo) OUT [options]\n"
     "  runs an audio file, or with --demo a built-in plucked-string phrase, through the module\n"
     "  --block N          block size (default 512)\n"
     "  --set Name=value   set a parameter (0..1) before rendering; repeatable\n"
     "  --at T:Name=value  change a parameter T seconds in; repeatable\n"
     "  --at T:ccN=value   send MIDI control change N (0..127) T seconds in; repeatable\n"
     "  --tail S           keep rendering S seconds after the input ends\n"},
    {"validate",
     "usage: quorl-host validate MODULE [--cycles N] [--seconds S] [--seed N]\n"
     "  strict checks, each PASS, FAIL or SKIP; exit status 1 on any failure\n"
     "  --cycles N    open and close cycles (default 100)\n"
     "  --seconds S   length of each stress run (default 1)\n"
     "  --seed N      seed of the random values and events (default 1)\n"},
    {"bench",
     "usage: quorl-host bench MODULE [MODULE...] [--seconds S]\n"
     "  ns per frame and multiple of real time, blocks of 512 at 44.1 kHz\n"
     "  --seconds S   audio to process per module (default 10)\n"},
    {"edit",
     "usage: quorl-host edit MODULE [--screenshot FILE.png [--after MS]] [--control]\n"
     "  shows the module's editor in a window while silence is processed, until the window\n"
     "  is closed or Ctrl-C\n"
     "  --screenshot FILE.png   save the window's pixels, then quit\n"
     "  --after MS              when to save them (default 1000)\n"
     "  --control               take commands on standard input, one a line, until quit or\n"
     "                          its end: origin, get NAME, set NAME V, cc CONTROLLER V [CH],\n"
     "                          pixel H V, probe L T R B, screenshot FILE.png, quit\n"},
};

}  // namespace

const char* commandUsage(const std::string& command) {
    // A linear search with exact, case-sensitive comparison, so "Render" finds nothing and the
    // result is null.
    for (const CommandUsage& c : kCommands)
        if (command == c.name)
            return c.text;
    return nullptr;
}

std::string overallUsage() {
    std::string text =
        "usage: quorl-host COMMAND MODULE [arguments]\n"
        "       quorl-host COMMAND --help\n"
        "       quorl-host --version\n"
        "exit status: 0 done, 1 failed, 2 wrong command line, 3 the module crashed\n";
    for (const CommandUsage& c : kCommands) {
        text += "\n";
        // "usage: " is exactly 7 characters, so the pointer lands on the text after it; an entry
        // shorter than that would be read past its end.
        text += c.text + 7;  // without "usage: "
    }
    return text;
}
