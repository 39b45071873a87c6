// debugPrint and the switch that turns diagnostics on from the environment.
#include "core/diagnostics.hpp"

#include <cstdio>
#include <cstdlib>

#include "core/state.hpp"

void debugPrint(const std::string& text)
{
    if (!debugOutput) return;
    std::fputs(text.c_str(), stdout);
    std::fputc('\n', stdout);
}

bool debugRequested()
{
    const char* value = std::getenv("VALE_DEBUG");
    return value && *value && std::string(value) != "0";
}
