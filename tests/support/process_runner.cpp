// Runs the game executable as a child process through the shell.
#include "support/process_runner.hpp"

#include <sys/wait.h>

#include <array>
#include <cstdio>

// Builds one shell line that enters the folder, sets the environment and a kill timer, then
// collects the child's output before its exit code.
ProcessResult runGameProcess(const std::string& folder, const std::string& environment, int timeoutSeconds)
{
    std::string command = "cd '" + folder + "' && env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + environment +
                          " timeout -s KILL " + std::to_string(timeoutSeconds) + " '" VALE_GAME_EXE "' </dev/null 2>/dev/null";
    // -1 stands until a normal exit replaces it; a failed popen also gives -1, with no output.
    ProcessResult result{-1, {}};
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    std::array<char, 4096> buffer{};
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) result.output.append(buffer.data(), n);
    int status = pclose(pipe);
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    return result;
}
