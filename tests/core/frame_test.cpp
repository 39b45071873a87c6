// presentFrame's pacing on the virtual clock, and the rate setting.
#include "core/frame.hpp"
#include "core/state.hpp"
#include "game/main_loop.hpp"
#include "platform/clock.hpp"
#include "support/game_fixture.hpp"

// Checks how presentFrame waits for the deadline in nextFrameTick, on a virtual clock where a wait
// moves the time by an exact number of ticks. The clock starts at 1000, and setFrameRate gives the
// period added for a new deadline. Pacing tests call openScreen first, because before that
// presentFrame neither counts a frame nor sets a deadline.
class FrameTest : public GameTest {};

TEST_F(FrameTest, SetFrameRateRoundsThePeriod)
{
    // 1000 / 60 is 16.67 and becomes 17; 1000 / 30 is 33.3 and becomes 33.
    const std::pair<int, int> cases[] = {{60, 17}, {30, 33}, {1000, 1}, {24, 42}};
    for (auto [fps, period] : cases) {
        setFrameRate(fps);
        EXPECT_EQ(framePeriodMs, period) << fps;
    }
}

TEST_F(FrameTest, PresentFrameBeforeVideoIsReadyDoesNothing)
{
    setFrameRate(60);
    presentFrame();
    EXPECT_EQ(framesPresented(), 0);
    EXPECT_EQ(nextFrameTick, 0);
    EXPECT_EQ(platformTicks(), 1000u);
}

TEST_F(FrameTest, OnlyACallThatDoesNotWaitMovesTheDeadline)
{
    openScreen();
    setFrameRate(60);
    presentFrame();  // deadline past: new deadline, no wait
    EXPECT_EQ(platformTicks(), 1000u);
    EXPECT_EQ(nextFrameTick, 1017);
    presentFrame();  // before the deadline: waits for it, deadline unchanged
    EXPECT_EQ(platformTicks(), 1017u);
    EXPECT_EQ(nextFrameTick, 1017);
    presentFrame();  // at the deadline: no wait, next deadline
    EXPECT_EQ(platformTicks(), 1017u);
    EXPECT_EQ(nextFrameTick, 1034);
    EXPECT_EQ(framesPresented(), 3);
}

TEST_F(FrameTest, TwoPassesTakeOnePeriodPlusTheDrawingTime)
{
    openScreen();
    setFrameRate(60);
    presentFrame();
    uint32_t start = platformTicks();
    for (int pass = 0; pass < 10; ++pass) {
        advanceVirtualClock(5);  // drawing
        presentFrame();
    }
    // Waiting and non-waiting passes alternate: 1005 waits until 1017, then 1022 is late and sets
    // 1039. Each pair takes 17 + 5 ticks, so ten passes take 110.
    EXPECT_EQ(platformTicks() - start, 5u * (17 + 5));
}

TEST_F(FrameTest, MainLoopPassRestoresThePlayersPerson)
{
    openScreen();
    setFrameRate(60);
    objects[PLAYER_ROW].person = 4;
    mainLoopPass();
    EXPECT_EQ(objects[PLAYER_ROW].person, 1);
    EXPECT_EQ(framesPresented(), 1);
}

TEST_F(FrameTest, PacingGoesOnAcrossTheTickCounterWrap)
{
    openScreen();
    setFrameRate(60);
    // Both starts lie 8 ticks before a wrap, one of the signed value and one of the unsigned, so
    // the first deadline falls beyond it. Comparing plain values instead of differences would fail
    // here.
    for (uint32_t start : {0x7FFFFFF8u, 0xFFFFFFF8u}) {
        setVirtualClock(true, start);
        nextFrameTick = static_cast<int32_t>(start - 100);  // long past
        for (int pass = 0; pass < 6; ++pass) presentFrame();
        EXPECT_EQ(platformTicks() - start, 3u * 17u) << start;  // three waits of one period each
    }
}
