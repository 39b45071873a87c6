// The developer console's message history (consoleHistory rows 5 to 9). Called by the console
// and by the script commands that report at the console.
#pragma once

#include <string>

// Rows 5 to 8 take rows 6 to 9; row 9 becomes text.
void addConsoleMessage(const std::string& text);
