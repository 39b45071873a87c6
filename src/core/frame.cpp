// presentFrame's pacing rule, which sets the speed of every loop of the game.
#include "core/frame.hpp"

#include <SDL.h>

#include "core/state.hpp"
#include "core/text.hpp"
#include "platform/clock.hpp"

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

void presentFrame()
{
    if (videoReady == 0) return;
    if (screenSurface) SDL_Flip(screenSurface);
    ++platform.framesPresented;
    if (platform.frameObserver) platform.frameObserver(platform.framesPresented);
    SDL_PumpEvents();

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
    }
}
