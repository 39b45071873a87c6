// Plays a hand-written recording of goal steps in a child process, as `oath --replay` would, for
// the replay tool's tests (touch and fight): what it said, how it ended, and its final state.
#pragma once

#include <functional>
#include <string>

struct ChildReplay {
    int exitCode;
    std::string out;   // standard output: the steps' notes
    std::string said;  // standard error
};

// Writes "oath replay 2", "seed 3" and the steps to recording (a name in the game folder, the
// working directory), plays it in a child with its temporary folder in gameDir/tmp, standard
// output and error caught. inChild runs in the child before the replay, afterReplay after it
// returns. When it ended with 0 and wrote a final state, that state is loaded into the tables
// through slot stateSlot.
ChildReplay replayInChild(const std::string& gameDir, const std::string& recording, const std::string& steps,
                          int stateSlot, const std::function<void()>& inChild = {},
                          const std::function<void()>& afterReplay = {});
