// Goal steps that a replay refuses: shared by the tests of each kind of step.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <span>
#include <string>

#include "game/replay.hpp"

struct StepCase {
    const char* name;
    const char* steps;
    const char* message;  // a part of what the replay says
};

// A recording of the given text, as "bad.rec" in the present folder (a test's game folder): the
// replay refuses the file with code 2 and says the message (a part of what it says).
inline void expectReplayRefused(const std::string& text, const std::string& message)
{
    std::ofstream("bad.rec", std::ios::binary | std::ios::trunc) << text;
    ReplayOptions options;
    options.inputPath = "bad.rec";
    testing::internal::CaptureStderr();
    EXPECT_EQ(replayGame(options), 2);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(message), std::string::npos) << said;
}

// Each case's steps after the head of a goal replay are refused, each with its message.
inline void expectStepsRefused(std::span<const StepCase> cases)
{
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.name);
        expectReplayRefused(std::string("oath replay 2\nseed 3\n") + c.steps, c.message);
    }
}
