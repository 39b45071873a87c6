// The events the game reads keep SDL 1.2's key numbers, and a close request waits in SDL's queue
// for the loops that look for it without being taken from it. Both through SDL's own queue.
#include <SDL.h>
#include <gtest/gtest.h>

#include "core/state.hpp"
#include "platform/clock.hpp"
#include "platform/events.hpp"
#include "platform/host.hpp"
#include "support/game_fixture.hpp"

namespace {

class EventsTest : public GameTest {};

TEST_F(EventsTest, KeysReachTheGameWithTheirSdl12Numbers)
{
    openScreen();
    const int keys[] = {KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT, KEY_F12, KEY_KEYPAD_ENTER, KEY_RETURN,
                        KEY_BACKQUOTE, KEY_SPACE, 'a', '1'};
    for (int key : keys) {
        pushKey(key, true);
        pushKey(key, false);
    }
    SDL_Event event;
    for (int key : keys) {
        for (Uint8 type : {Uint8(SDL_KEYDOWN), Uint8(SDL_KEYUP)}) {
            ASSERT_TRUE(nextEvent(event)) << key;
            EXPECT_EQ(event.type, type) << key;
            EXPECT_EQ(static_cast<int>(event.key.keysym.sym), key);
        }
    }
    EXPECT_FALSE(nextEvent(event));
}

TEST_F(EventsTest, ACloseRequestIsSeenWithoutBeingTaken)
{
    openScreen();
    EXPECT_FALSE(quitRequestWaiting());
    pushKey(KEY_SPACE, true);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 0);
    EXPECT_TRUE(quitRequestWaiting());
    EXPECT_TRUE(quitRequestWaiting());  // looking twice still finds it
    SDL_Event event;
    ASSERT_TRUE(nextEvent(event));
    EXPECT_EQ(event.type, SDL_KEYDOWN);
    ASSERT_TRUE(nextEvent(event));
    EXPECT_EQ(event.type, SDL_QUIT);
    EXPECT_FALSE(quitRequestWaiting());
}

TEST_F(EventsTest, HandingControlToTheHostTakesNoTimeOfTheGame)
{
    // On the virtual clock (and natively) a pass that does not wait stays a pass that does not
    // wait: no delay is asked for and time stands still.
    int delays = 0;
    static int* counted = nullptr;
    counted = &delays;
    platform.delayObserver = [](uint32_t) { ++*counted; };
    const uint32_t before = platformTicks();
    yieldToHost();
    EXPECT_EQ(platformTicks(), before);
    EXPECT_EQ(delays, 0);
    EXPECT_EQ(seedSeconds(), secondsNow());
    EXPECT_EQ(windowScaleFor(3), 3);
}

}  // namespace
