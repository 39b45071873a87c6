// Turns the game's backslash paths into this system's spelling, keeps them in the game folder, and
// sends a replay's slots to its private save folder. Called by every open of a game file.
#include "platform/paths.hpp"

#include <sys/stat.h>

#include "core/state.hpp"

bool openableAsFile(const std::string& path)
{
    struct stat info{};
    if (::stat(path.c_str(), &info) != 0) return true;
    return S_ISREG(info.st_mode);
}

bool leavesGameFolder(const std::string& gamePath)
{
    if (!gamePath.empty() && (gamePath[0] == '/' || gamePath[0] == '\\')) return true;
    // A drive letter ("C:x") names another disk where the game's paths come from.
    if (gamePath.size() >= 2 && gamePath[1] == ':') return true;
    size_t start = 0;
    while (start <= gamePath.size()) {
        size_t end = gamePath.find_first_of("/\\", start);
        if (end == std::string::npos) end = gamePath.size();
        if (gamePath.compare(start, end - start, "..") == 0 && end - start == 2) return true;
        start = end + 1;
    }
    return false;
}

std::string platformPath(const std::string& gamePath)
{
    // A name that climbs out of the game folder opens nothing: the empty path names no file.
    if (leavesGameFolder(gamePath)) return std::string();
    std::string path = gamePath;
    for (char& c : path)
        if (c == '\\') c = '/';
    if (platform.saveFolder.empty()) return path;
    // A replay keeps the slots in a folder of its own: "save", "./save/x" and ".\save\x" name it,
    // whatever "." parts come first.
    size_t start = 0;
    while (start < path.size() && (path[start] == '/' || path.compare(start, 2, "./") == 0))
        start += path[start] == '/' ? 1 : 2;
    const size_t rest = start + 4;
    if (path.compare(start, 4, "save") == 0 && (rest == path.size() || path[rest] == '/'))
        return platform.saveFolder + path.substr(rest);
    return path;
}
