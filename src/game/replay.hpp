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

// Starts the game with its input written to path. Returns 2 when the file cannot be made.
int recordGame(const std::string& path);

// Plays the file back and ends the game at its end frame with exit code 0; 2 for a file that
// cannot be read or is not a recording.
int replayGame(const ReplayOptions& options);
