// Turns the game's backslash paths into this system's spelling.
#include "platform/paths.hpp"

std::string platformPath(const std::string& gamePath)
{
    std::string path = gamePath;
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}
