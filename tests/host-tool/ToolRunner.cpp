/*
 * Runs the host tool named by QUORL_HOST_PATH with the given arguments and returns its combined
 * standard output and error together with its exit status in a ToolRun. On Windows the process is
 * started with CreateProcessA: its stdout and stderr share one pipe, its stdin comes from NUL, and
 * CRLF pairs are then reduced to LF. Elsewhere popen runs the quoted command through the shell
 * with "2>&1" appended, and pclose supplies the status. buildPath turns the configured POSIX path
 * into a Windows path when built for Windows, and ToolRun::lines splits the captured output
 * afterwards.
 */
#include "tests/host-tool/ToolRunner.h"

#include <cstdio>
#include <sstream>
#include <utility>
#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/wait.h>
#endif

// Splits on '\n' with getline and drops one trailing '\r' per line. A last line without a newline
// still counts, and empty output gives no lines, so "a\n\nb" yields {"a", "", "b"}.
std::vector<std::string> ToolRun::lines() const {
    std::vector<std::string> result;
    std::istringstream stream(output);
    for (std::string line; std::getline(stream, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        result.push_back(line);
    }
    return result;
}

// On Windows, "/opt/b/host" becomes "Z:\opt\b\host"; a relative path gets no drive letter and only
// has its slashes turned round.
std::string buildPath(const char* path) {
#if defined(_WIN32)
    // Under Wine the build folder is reached through the Z: drive.
    std::string converted = path;
    if (!converted.empty() && converted.front() == '/')
        converted = "Z:" + converted;
    for (char& c : converted)
        if (c == '/')
            c = '\\';
    return converted;
#else
    return path;
#endif
}

namespace {

// Appended piece by piece: GCC 12 warns falsely on "\"" + text.
void addQuoted(std::string& command, const std::string& text) {
    // Each argument ends with a space that separates it from the next, so "a b" is appended as
    // "\"a b\" ".
    command.push_back('"');
    command.append(text);
    command.append("\" ");
}

}  // namespace

#if defined(_WIN32)

// Started directly rather than through cmd.exe: under Wine every process start
// is costly, and in an emulated 32-bit guest very much so.
ToolRun runTool(const std::vector<std::string>& args) {
    std::string command;
    // The tool path goes first so that the child sees it as its program name.
    addQuoted(command, buildPath(QUORL_HOST_PATH));
    for (const std::string& arg : args)
        addQuoted(command, arg);
    ToolRun run;
    // Inheritable, so the child can receive the pipe's write end and the NUL handle.
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    // If no pipe can be made, the ToolRun is returned as default-constructed.
    if (!CreatePipe(&readEnd, &writeEnd, &inheritable, 0))
        return run;
    // Only the write end and NUL are meant for the child, so the read end stays with this process.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    // Input comes from NUL, so a child that reads stdin sees end of file instead of waiting.
    HANDLE nothing = CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nothing;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    PROCESS_INFORMATION process{};
    // CreateProcessA takes a writable command line, so a terminated copy is passed.
    std::vector<char> line(command.begin(), command.end());
    line.push_back('\0');
    const BOOL started =
        CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
    // This process closes its own write end at once, even if the start failed; while any writer
    // stays open, ReadFile would never report the end of the pipe.
    CloseHandle(writeEnd);
    if (nothing != INVALID_HANDLE_VALUE)
        CloseHandle(nothing);
    if (started) {
        char buffer[4096];
        DWORD count = 0;
        // All output is drained before waiting, so a child that fills the pipe cannot block its
        // own exit.
        while (ReadFile(readEnd, buffer, sizeof buffer, &count, nullptr) && count > 0)
            run.output.append(buffer, count);
        WaitForSingleObject(process.hProcess, INFINITE);
        DWORD code = 0;
        GetExitCodeProcess(process.hProcess, &code);
        run.status = static_cast<int>(code);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    CloseHandle(readEnd);
    // Line ends as a text-mode reader sees them.
    std::string text;
    // A '\r' is dropped only when a '\n' follows it: "a\r\nb\r" becomes "a\nb\r".
    for (std::size_t i = 0; i < run.output.size(); ++i)
        if (!(run.output[i] == '\r' && i + 1 < run.output.size() && run.output[i + 1] == '\n'))
            text.push_back(run.output[i]);
    run.output = std::move(text);
    return run;
}

#else

ToolRun runTool(const std::vector<std::string>& args) {
    std::string command;
    addQuoted(command, buildPath(QUORL_HOST_PATH));
    for (const std::string& arg : args)
        addQuoted(command, arg);
    // The shell merges stderr into the pipe that popen reads.
    command.append("2>&1");
    ToolRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return run;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        run.output.append(buffer, n);
    const int status = pclose(pipe);
    // A normal exit gives its exit code, and a signal gives 128 plus its number, so SIGKILL (9)
    // gives 137.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

#endif
