// The one way the game ends: why it ended is written down, then the handler start-up installed
// runs. Called by the fatal paths of every floor, the quit requests and start-up's failures.
#pragma once

#include "core/state.hpp"

// Records the reason in platform.endReason, then ends the process with the code through
// platform.quitHandler (shutdownGame, installed by start-up), or through platformExit when none
// is installed. Never returns.
[[noreturn]] void endGame(GameEndReason reason, int code);
