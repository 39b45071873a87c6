// Path spelling: content names files with backslashes; this system separates with '/'. Called by
// every open of a game file: core/files, images, sounds, music, saves, start-up and the checker.
#pragma once

#include <string>

// The path as this system spells it: every backslash becomes '/'. Called by every open. A name
// that leaves the game folder gives the empty path, which opens nothing. While a replay runs
// (platform.saveFolder set), the "save" folder and everything in it is spelled inside the
// replay's private folder instead.
std::string platformPath(const std::string& gamePath);

// True for a name content may not use: an absolute name, a drive, or a ".." part anywhere.
// Content names files inside the game folder only.
bool leavesGameFolder(const std::string& gamePath);

// False when something other than a plain file stands at the path (a named pipe, whose opening
// would block the game, a folder, a device); true for a plain file and for nothing at all, where
// the opening itself decides. path is spelled as this system spells it.
bool openableAsFile(const std::string& path);
