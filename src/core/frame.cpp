// presentFrame's pacing rule, which sets the speed of every loop of the game.
#include "core/frame.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "core/game_end.hpp"
#include "core/state.hpp"
#include "core/text.hpp"
#include "core/window.hpp"
#include "platform/clock.hpp"
#include "platform/events.hpp"
#include "platform/host.hpp"
#include "platform/process.hpp"

namespace {

// Milliseconds from now to a tick count, with the counter's wrap-around.
int32_t ticksUntil(int32_t tick)
{
    return static_cast<int32_t>(static_cast<uint32_t>(tick) - platformTicks());
}

}  // namespace

void setFrameRate(int32_t fps)
{
    framePeriodMs = roundToInt(1.0 / fps * 1000.0);
}

void endGameIfQuitRequested()
{
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    if (quitRequestWaiting()) endGameForQuitRequest();
}

void endGameForQuitRequest()
{
    endGame(END_QUIT_REQUEST, 0);
}

void sleepUntil(double seconds)
{
    for (double left = seconds - secondsNow(); left > 0; left = seconds - secondsNow()) {
        SDL_PumpEvents();
        endGameIfQuitRequested();
        platformDelay(static_cast<uint32_t>(std::clamp(std::ceil(left * 1000.0), 1.0, 100.0)));
    }
}

void presentFrame()
{
    if (videoReady == 0) return;
    showInWindow();
    // A screenshot asked for with F12 is the picture just shown, whole.
    if (platform.screenshotRequested) {
        platform.screenshotRequested = false;
        writeScreenshot();
    }
    ++platform.framesPresented;
    if (platform.frameObserver) platform.frameObserver(platform.framesPresented);
    SDL_PumpEvents();
    endGameIfQuitRequested();

    // The deadline moves only on a call that does not wait, so at most every other call waits.
    // The comparison is made on the wrapped difference, which is the signed comparison while the
    // tick counter is small, and a deadline more than one period ahead (a counter that wrapped)
    // counts as past instead of freezing the game for weeks.
    int32_t remaining = ticksUntil(nextFrameTick);
    if (remaining > 0 && remaining <= framePeriodMs) {
        int32_t wait = ticksUntil(nextFrameTick);
        if (wait > 0) platformDelay(static_cast<uint32_t>(wait));
    } else {
        nextFrameTick = static_cast<int32_t>(platformTicks() + static_cast<uint32_t>(framePeriodMs));
        yieldToHost();
    }
}
