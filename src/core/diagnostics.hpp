// Diagnostic lines on standard output, off in ordinary play. Called by start-up and the loaders.
#pragma once

#include <string>

// Writes text and a line break to standard output while debugOutput is on.
void debugPrint(const std::string& text);

// True when VALE_DEBUG is set to anything but "" or "0": the one way to switch diagnostics on,
// from outside the game.
bool debugRequested();

// True for a content name that leaves the game folder (an absolute name, a drive, a ".." part),
// after a diagnostic line naming it; such a name opens nothing.
bool refuseOutsidePath(const std::string& gamePath);
