// Turns the game's backslash paths into this system's spelling, and keeps them in the game folder.
#include "platform/paths.hpp"

#include <sys/stat.h>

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
    return path;
}
