// The ground the battle tests share: a screen with the test palette and the coded font, a back
// sheet, a view that takes the whole screen, a hook run on every presented frame, and the search
// for a seed whose draws come out as a test needs.
#pragma once

#include <functional>

#include "battle/battle_loop.hpp"
#include "core/frame.hpp"
#include "core/random.hpp"
#include "core/state.hpp"
#include "render/image.hpp"
#include "render/map_view.hpp"
#include "support/game_fixture.hpp"
#include "support/screen_text.hpp"

namespace battle_fixture {

// Run on every frame presented while a battle test's screen is open; cleared between tests.
inline std::function<void()> everyFrame;
inline FrameObserver fixtureObserver = nullptr;

inline void watchedFrame(long long frame)
{
    fixtureObserver(frame);
    if (everyFrame) everyFrame();
}

}  // namespace battle_fixture

// A battle test on top of Base (GameTest or ScriptTest).
template <class Base>
class BattleScreenFixture : public Base {
  protected:
    // Opens the screen; with updateView the visible range is worked out at once, otherwise on the
    // first view update.
    void openBattleScreen(bool updateView)
    {
        this->openScreen();
        this->useTestPalette();
        setFrameRate(60);
        useCodedFont();
        this->writeSheet("data/back2x.bmp", 60);
        backSheet = loadImage("data/back2x.bmp");
        rememberedPvPVarX = rememberedPvPVarY = 1;  // the first view update takes the whole screen
        if (updateView) updateVisibleRange();
        battle_fixture::fixtureObserver = platform.frameObserver;
        platform.frameObserver = battle_fixture::watchedFrame;
        battle_fixture::everyFrame = nullptr;
    }

    void TearDown() override
    {
        battle_fixture::everyFrame = nullptr;
        Base::TearDown();
    }

    // Runs a battle, calling stop on every frame, until stop says so or budget frames have passed;
    // a battle that ends by itself meanwhile fails the test.
    void fightUntil(const std::function<bool()>& stop, long long budget)
    {
        battle_fixture::everyFrame = [stop] {
            if (stop()) throw FrameLimitReached{platform.framesPresented};
        };
        this->stopAtFrame(this->framesPresented() + budget);
        int32_t result = 0;
        try {
            runBattle(result);
            ADD_FAILURE() << "the battle ended with result " << result;
        } catch (const FrameLimitReached&) {
        }
        battle_fixture::everyFrame = nullptr;
    }
};

// The first seed from 1 on after which the draws satisfy `wanted`.
inline int32_t seedWhere(const std::function<bool()>& wanted)
{
    for (int32_t seed = 1; seed <= 4000000; ++seed) {
        seedRandom(seed);
        if (wanted()) return seed;
    }
    ADD_FAILURE() << "no seed gives the draws wanted";
    return 0;
}
