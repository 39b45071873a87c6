// endGame: the process ends with the code it is given, through start-up's handler or without
// one, and whatever watches the exit reads the reason it was given.
#include <gtest/gtest.h>

#include <cstdio>

#include "core/game_end.hpp"
#include "core/state.hpp"
#include "game/shutdown.hpp"
#include "support/game_fixture.hpp"

namespace {

// As the replay watches the end: the reason recorded by the time the process exits.
void sayReason(int code)
{
    std::fprintf(stderr, "exit %d, reason %d\n", code, static_cast<int>(platform.endReason));
}

struct EndCase {
    GameEndReason reason;
    int code;
    bool handlerInstalled;
};

}  // namespace

class GameEndTest : public GameTest {};

TEST_F(GameEndTest, TheProcessEndsWithTheGivenCodeAndTheExitSeesTheReason)
{
    const EndCase cases[] = {
        {END_CONSOLE_QUIT, 0, true},
        {END_BATTLE_LOST, 0, true},
        {END_FONT_FAILED, 1, true},
        {END_PICTURE_FAILED, 0, false},
        {END_FONT_FAILED, 1, false},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.reason));
        const std::string said = "exit " + std::to_string(c.code) + ", reason " + std::to_string(c.reason);
        EXPECT_EXIT(
            {
                platform.quitHandler = c.handlerInstalled ? shutdownGame : nullptr;
                platform.exitObserver = sayReason;
                endGame(c.reason, c.code);
            },
            ::testing::ExitedWithCode(c.code), said);
    }
}
