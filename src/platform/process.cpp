// Process exit and the terminal key wait. Called by shutdown, the quit request of frame pacing,
// start-up's failures and the end of a replay.
#include "platform/process.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "core/state.hpp"
#include "platform/background_writer.hpp"
#include "platform/host.hpp"

void platformExit(int code)
{
    // Every way out comes here: the files on their way are written before anything (a replay's
    // end removes its save folder) sees the end.
    waitForBackgroundWrites();
    if (platform.exitObserver) platform.exitObserver(code);
    std::fflush(stdout);
    hostGameEnded(code);
    std::exit(code);
}

void waitForConsoleKey()
{
    // A windowed game usually runs without a terminal; then there is nobody to press a key.
    if (!isatty(STDIN_FILENO)) return;
    std::getchar();
}
