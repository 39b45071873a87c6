// The developer console opened with backquote.
#pragma once

#include <string>

void runDeveloperConsole();
// Rows 5 to 8 take rows 6 to 9; row 9 becomes text.
void addConsoleMessage(const std::string& text);
