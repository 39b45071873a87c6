// Runs the real game executable in a folder and reports its exit and standard output.
#pragma once

#include <string>

struct ProcessResult {
    int exitCode;    // -1 when the process did not exit normally
    std::string output;
};

// Runs the game in `folder` with extra environment assignments ("NAME=value ..."), standard input
// from /dev/null, killed after timeoutSeconds.
ProcessResult runGameProcess(const std::string& folder, const std::string& environment, int timeoutSeconds = 20);
