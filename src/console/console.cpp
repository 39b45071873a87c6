// The developer console's history; the console itself opens nothing until it is built.
#include "console/console.hpp"

#include "core/state.hpp"

void runDeveloperConsole() {}

void addConsoleMessage(const std::string& text)
{
    for (int row = 5; row <= 8; ++row) consoleHistory[row] = consoleHistory[row + 1];
    consoleHistory[9] = text;
}
