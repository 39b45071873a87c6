// debugPrint, the switch that turns diagnostics on from the environment, and refuseOutsidePath.
// Called by start-up, every loader and opener of content files, the executor and the screenshots.
#include "core/diagnostics.hpp"

#include <cstdio>
#include <cstdlib>

#include "core/state.hpp"
#include "platform/paths.hpp"

void debugPrint(const std::string& text)
{
    if (!debugOutput) return;
    std::fputs(text.c_str(), stdout);
    std::fputc('\n', stdout);
}

bool debugRequested()
{
    const char* value = std::getenv("VALE_DEBUG");
    // getenv gives null for an unset variable, so that is tested before any read; the match is
    // exact, so "00" or "false" still counts as on.
    return value && *value && std::string(value) != "0";
}

bool refuseOutsidePath(const std::string& gamePath)
{
    if (!leavesGameFolder(gamePath)) return false;
    // Prints nothing while debugOutput is off, but the path is refused all the same.
    debugPrint("Refused a path outside the game folder: " + gamePath);
    return true;
}
