// Leaving the process and the console key wait of the start-up failures. Called by shutdown, the
// quit request of frame pacing, start-up and the end of a replay.
#pragma once

// Waits for the background writes, flushes standard output and ends the process with the code. Never returns.
[[noreturn]] void platformExit(int code);

// Waits for a key on the terminal; returns at once when standard input is not a terminal.
void waitForConsoleKey();
