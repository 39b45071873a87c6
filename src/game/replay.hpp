// Recording a game's input and playing it back. `oath --record FILE` plays as usual and writes
// every input event with the number of the frame it came in; `oath --replay FILE` plays such a
// file back headless (SDL's dummy drivers, the virtual clock, the recorded seed) as fast as the
// processor allows, and can write screenshots at chosen frames and the final state as a save.
#pragma once

#include <string>
#include <vector>

struct ReplayShot {
    long long frame;
    std::string path;
};

struct ReplayOptions {
    std::string inputPath;
    std::vector<ReplayShot> shots;
    std::string finalSavePath;  // empty: no save is written at the end
};

// Parses the command line after the program's name. Returns 0 and fills the options, or prints
// the reason on standard error and returns 2.
int parseReplayArguments(int argc, char** argv, ReplayOptions& options);

// Starts the game with its input written to path, one whole line at a time. Returns 2 when the
// file cannot be made or its first lines cannot be written. A write that fails later (a full
// disk) is said on standard error, leaves the file ending at its last whole line, and ends the
// game with code 1. The game plays on the player's own slots.
int recordGame(const std::string& path);

// Plays the file back on a private copy of the game folder's slots, which is removed at the end:
// the player's slots are never written. Ends the game at its end frame with exit code 0 (1 when a
// screenshot or the final state could not be written); 2 for a file that cannot be read or is
// not a recording (not a plain file, larger than its bound, a frame out of range); 3, said on
// standard error and without a final state, when the game ends before the end frame.
int replayGame(const ReplayOptions& options);
