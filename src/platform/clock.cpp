// Real and virtual time behind SDL_GetTicks, SDL_Delay and secondsNow. Called by frame pacing, key
// repeat, battle animations, timed waits, the console's fps, the host's seed and the replay.
#include "platform/clock.hpp"

#include <SDL.h>

#include <chrono>

#include "core/state.hpp"
#include "platform/host.hpp"

// With platform.virtualClock set, time is a counter that delays and explicit advances push
// forward, so a wait returns without sleeping; otherwise the real clocks answer.
uint32_t platformTicks()
{
    if (platform.virtualClock) return platform.virtualTicks;
    return SDL_GetTicks();
}

void platformDelay(uint32_t ms)
{
    if (platform.virtualClock) {
        // Called before the ticks move, so the observer still reads the time the delay began.
        if (platform.delayObserver) platform.delayObserver(ms);
        platform.virtualTicks += ms;
        return;
    }
    hostDelay(ms);
}

double secondsNow()
{
    if (platform.virtualClock) return platform.virtualTicks / 1000.0;
    using namespace std::chrono;
    // The steady clock's epoch is arbitrary: only differences between calls mean anything.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void setVirtualClock(bool on, uint32_t startTicks)
{
    platform.virtualClock = on;
    platform.virtualTicks = startTicks;
}

void advanceVirtualClock(uint32_t ms)
{
    if (platform.virtualClock) platform.virtualTicks += ms;
}
