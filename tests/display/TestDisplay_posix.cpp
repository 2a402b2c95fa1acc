#include "tests/display/TestDisplay.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <string>

extern char** environ;

namespace {

pid_t serverPid = 0;

void stopServer() {
    if (serverPid > 0) {
        kill(serverPid, SIGTERM);
        waitpid(serverPid, nullptr, 0);
        serverPid = 0;
    }
}

// Xvfb writes the display number to the given descriptor once it accepts
// connections. The number is chosen here, away from the low numbers other
// servers take: servers of other sandboxes on this machine may share the
// abstract socket names (one per display number) with ours.
bool startServerOn(int display, std::string& reason) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        reason = "no pipe for Xvfb";
        return false;
    }
    std::string name = ":";  // appended: GCC 12 warns falsely on ":" + text
    name += std::to_string(display);
    const std::string fd = std::to_string(pipeEnds[1]);
    char* const args[] = {const_cast<char*>("Xvfb"), const_cast<char*>(name.c_str()), const_cast<char*>("-displayfd"),
                          const_cast<char*>(fd.c_str()), const_cast<char*>("-screen"), const_cast<char*>("0"),
                          const_cast<char*>("1024x768x24"), const_cast<char*>("-nolisten"), const_cast<char*>("tcp"),
                          // Without it the server resets whenever its last client leaves, and
                          // connections made during the reset fail.
                          const_cast<char*>("-noreset"), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawnp(&serverPid, "Xvfb", &actions, nullptr, args, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    if (spawned != 0) {
        close(pipeEnds[0]);
        serverPid = 0;
        reason = "Xvfb is not installed";
        return false;
    }
    std::string number;
    pollfd wait{pipeEnds[0], POLLIN, 0};
    char c = 0;
    while (poll(&wait, 1, 10000) > 0 && read(pipeEnds[0], &c, 1) == 1 && c != '\n')
        number.push_back(c);
    close(pipeEnds[0]);
    if (number.empty()) {
        // Taken, most likely: the server gave up.
        stopServer();
        reason = "Xvfb did not start";
        return false;
    }
    setenv("DISPLAY", name.c_str(), 1);
    return true;
}

bool startServer(std::string& reason) {
    std::atexit(stopServer);
    const unsigned seed = static_cast<unsigned>(getpid()) * 7919u + static_cast<unsigned>(time(nullptr));
    for (unsigned attempt = 0; attempt < 8; ++attempt) {
        if (startServerOn(static_cast<int>(300 + (seed + attempt * 131u) % 700), reason))
            return true;
        if (reason == "Xvfb is not installed")
            return false;
    }
    return false;
}

}  // namespace

// Always a server of this process's own, even when DISPLAY is set: tests run
// side by side, and on a shared server their windows (all placed at the same
// corner, with no window manager) overlap, which leaves the pixels of the
// hidden parts undefined. It also keeps test windows off a desktop.
bool ensureTestDisplay(std::string& reason) {
    static int state = 0;  // 0 not tried, 1 have one, -1 none to be had
    static std::string failure;
    if (state == 0) {
        const char* inherited = std::getenv("DISPLAY");
        const bool canInherit = inherited != nullptr && inherited[0] != '\0';
        state = startServer(failure) || canInherit ? 1 : -1;
    }
    if (state < 0)
        reason = failure;
    return state > 0;
}
