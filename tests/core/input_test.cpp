// keyState from real SDL events, readKeyPress with its repeat and lowest-code rule, readKeyText.
#include <SDL.h>

#include "core/frame.hpp"
#include "core/input.hpp"
#include "core/state.hpp"
#include "platform/clock.hpp"
#include "support/game_fixture.hpp"

// Pushes SDL events and checks what reaches keyState and the functions that read it. readKeyPress
// keeps the last reported code in lastKeyPressed and limits its repeats by the virtual clock, so
// the order of events, reads and clock steps decides each result.
class InputTest : public GameTest {
  protected:
    void SetUp() override
    {
        GameTest::SetUp();
        openScreen();
    }
};

TEST_F(InputTest, NoKeyHeldGivesZeroAndForgetsTheLastKey)
{
    lastKeyPressed = 13;
    EXPECT_EQ(readKeyPress(), 0);
    EXPECT_EQ(lastKeyPressed, 0);
    EXPECT_EQ(readKeyText(), "");
}

TEST_F(InputTest, HeldKeyRepeatsEvery500Milliseconds)
{
    pushKey(KEY_RETURN, true);
    std::vector<uint32_t> reportedAt;
    uint32_t start = platformTicks();
    for (uint32_t t = 0; t <= 1200; ++t) {
        if (readKeyPress() == KEY_RETURN) reportedAt.push_back(platformTicks() - start);
        advanceVirtualClock(1);
    }
    // A repeat needs more than 500 ms since the last report, so with steps of 1 ms it comes at 501
    // and 1002.
    EXPECT_EQ(reportedAt, (std::vector<uint32_t>{0, 501, 1002}));
}

TEST_F(InputTest, LowestHeldCodeWinsUntilReleased)
{
    pushKey(KEY_UP, true);
    pushKey(KEY_RETURN, true);
    EXPECT_EQ(readKeyPress(), KEY_RETURN);
    for (int i = 0; i < 2000; ++i) {
        advanceVirtualClock(1);
        // Between repeats of the lower code the result must not fall through to the other held
        // key.
        ASSERT_NE(readKeyPress(), KEY_UP);
    }
    pushKey(KEY_RETURN, false);
    EXPECT_EQ(readKeyPress(), KEY_UP);  // a different key is reported at once
}

TEST_F(InputTest, ReleasedAndPressedAgainIsReportedAtOnce)
{
    pushKey(KEY_SPACE, true);
    EXPECT_EQ(readKeyPress(), KEY_SPACE);
    pushKey(KEY_SPACE, false);
    EXPECT_EQ(readKeyPress(), 0);
    pushKey(KEY_SPACE, true);
    EXPECT_EQ(readKeyPress(), KEY_SPACE);
}

TEST_F(InputTest, KeyDownAndUpBetweenTwoPollsIsNotSeen)
{
    // Both events are taken in by the same poll, so only the final, released state is left to
    // read.
    pushKey(KEY_SPACE, true);
    pushKey(KEY_SPACE, false);
    EXPECT_EQ(pollInput(KEY_SPACE), 0);
    EXPECT_EQ(readKeyPress(), 0);
}

// Motion holds 326 to 329, which lie below button 10's entry (330): readKeyPress passes over them
// to the held button, or reports nothing when only motion is held, though the lowest held code
// would otherwise win. A click (321) lies below them and wins by that rule alone.
TEST_F(InputTest, MouseButtonsAndMotionLandInTheirEntriesAndMotionIsNeverReported)
{
    struct Case {
        int16_t xrel, yrel;
        uint8_t button;  // 0: none
        int32_t reported;
    };
    const Case cases[] = {{-3, 2, 0, 0}, {3, -2, 0, 0}, {-3, 2, 10, 330}, {3, -2, 10, 330}, {-3, 2, 1, 321}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "motion " << c.xrel << ", " << c.yrel << ", button " << int(c.button));
        SDL_Event click{};
        click.type = SDL_MOUSEBUTTONDOWN;
        click.button.button = c.button;
        if (c.button != 0) SDL_PushEvent(&click);
        SDL_Event motion{};
        motion.type = SDL_MOUSEMOTION;
        motion.motion.xrel = c.xrel;
        motion.motion.yrel = c.yrel;
        SDL_PushEvent(&motion);
        EXPECT_EQ(pollInput(MOUSE_BUTTON_BASE + c.button), c.button != 0 ? -1 : 0);
        EXPECT_EQ(keyState[326], c.xrel < 0 ? -1 : 0);
        EXPECT_EQ(keyState[327], c.xrel > 0 ? -1 : 0);
        EXPECT_EQ(keyState[328], c.yrel < 0 ? -1 : 0);
        EXPECT_EQ(keyState[329], c.yrel > 0 ? -1 : 0);
        EXPECT_EQ(readKeyPress(), c.reported);

        // Everything goes up again before the next case.
        click.type = SDL_MOUSEBUTTONUP;
        if (c.button != 0) SDL_PushEvent(&click);
        motion.motion.xrel = motion.motion.yrel = 0;
        SDL_PushEvent(&motion);
        EXPECT_EQ(readKeyPress(), 0);
    }
}

TEST_F(InputTest, WindowCloseRequestEndsTheGameWhenKeysAreRead)
{
    // The block runs in a child process. Exit code 3 would mean that pollInput returned, so code 0
    // shows that the close request ended the program, even with a key held.
    EXPECT_EXIT(
        {
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            pushKey(KEY_LEFT, true);
            SDL_PushEvent(&quit);
            pollInput(KEY_LEFT);
            std::exit(3);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(InputTest, ReadKeyTextGivesTheCodeModulo256)
{
    const std::pair<int, char> cases[] = {{KEY_UP, 17}, {KEY_LEFT, 20}, {KEY_RETURN, 13}, {'a', 'a'}, {KEY_BACKQUOTE, '`'}};
    for (auto [key, character] : cases) {
        pushKey(key, true);
        EXPECT_EQ(readKeyText(), std::string(1, character)) << key;
        pushKey(key, false);
        // Takes in the release and clears lastKeyPressed, so the next key starts afresh.
        readKeyPress();
    }
}

TEST_F(InputTest, CodesOutsideTheTableReadAsNotHeld)
{
    // Codes below or above the table must be refused before keyState is indexed.
    EXPECT_EQ(pollInput(-1), 0);
    EXPECT_EQ(pollInput(1025), 0);
}

// "quickkeys, 1": a key that goes down and up between two reads is seen held by every read until
// the frame after the one it went down in is over, then goes up; without it the tap is not seen.
TEST_F(InputTest, QuickKeysKeepATapBetweenTwoReadsHeldThroughTheNextFrame)
{
    for (bool quick : {false, true}) {
        SCOPED_TRACE(quick ? "quickkeys" : "base");
        quickPressesKept = quick;
        lastKeyPressed = 0;
        pushKey(KEY_SPACE, true);
        pushKey(KEY_SPACE, false);
        EXPECT_EQ(readKeyPress(), quick ? KEY_SPACE : 0);
        EXPECT_EQ(pollInput(KEY_SPACE), quick ? -1 : 0);
        presentFrame();
        EXPECT_EQ(pollInput(KEY_SPACE), quick ? -1 : 0);
        presentFrame();
        EXPECT_EQ(pollInput(KEY_SPACE), 0);
        EXPECT_EQ(readKeyPress(), 0);
    }
}

// A key held on, or pressed again before its late release, stays held; one held longer than the
// two frames goes up as soon as its release comes.
TEST_F(InputTest, QuickKeysNeverHoldBackALaterPressOrALongRelease)
{
    quickPressesKept = true;
    pushKey(KEY_RIGHT, true);
    pushKey(KEY_RIGHT, false);
    pushKey(KEY_RIGHT, true);
    EXPECT_EQ(pollInput(KEY_RIGHT), -1);
    for (int i = 0; i < 3; ++i) presentFrame();
    EXPECT_EQ(pollInput(KEY_RIGHT), -1);
    pushKey(KEY_RIGHT, false);
    EXPECT_EQ(pollInput(KEY_RIGHT), 0);
    EXPECT_EQ(keyReleasesWaiting, 0);
}
