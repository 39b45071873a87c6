// `oath --check`: reads a game folder as the game reads it and reports every problem found as
// "file:line: error: text" or "file:line: warning: text". Called by main and by the tests.
#pragma once

#include <string>

#include "check/check_report.hpp"

// Checks the game folder that is the working directory. Reads only; writes nothing anywhere.
CheckFindings checkGameFolder();

// Checks folder (the working directory when empty), prints the findings and the closing line
// "N errors, N warnings" to standard output, and returns the exit code: 1 when there is an error.
int runContentCheck(const std::string& folder);
