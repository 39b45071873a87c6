// addConsoleMessage over the console's history rows.
#include "core/console_history.hpp"

#include "core/state.hpp"

void addConsoleMessage(const std::string& text)
{
    for (int row = 5; row <= 8; ++row) consoleHistory[row] = consoleHistory[row + 1];
    consoleHistory[9] = text;
}
