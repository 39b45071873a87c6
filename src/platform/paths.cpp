// Turns the game's backslash paths into this system's spelling.
#include "platform/paths.hpp"

#include <sys/stat.h>

bool openableAsFile(const std::string& path)
{
    struct stat info{};
    if (::stat(path.c_str(), &info) != 0) return true;
    return S_ISREG(info.st_mode);
}

std::string platformPath(const std::string& gamePath)
{
    std::string path = gamePath;
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}
