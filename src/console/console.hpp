// The developer console: a one-line prompt over the map view, opened with backquote from the
// walking view's key actions and from a battle's animation frames. Its message history is
// core/console_history.
#pragma once

#include <string>

// Opens the console and runs its lines until `exit` (typed, or backquote or escape), an
// `if ... end` whose test holds, or `quit`. Nothing else moves while it is open.
void runDeveloperConsole();

// The line editor: the line typed up to return, or "exit" for backquote or escape. Presents a
// frame on every pass that does not end the line or take a backspace.
std::string readConsoleLine();
