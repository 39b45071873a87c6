// The game's clock: SDL's millisecond ticks and delays, and secondsNow. In virtual mode (tests)
// time moves only when the game waits, so pacing and key repeat run instantly and repeatably.
#pragma once

#include <cstdint>

uint32_t platformTicks();
void platformDelay(uint32_t ms);
double secondsNow();

// Switches virtual time on (starting at the given tick) or off.
void setVirtualClock(bool on, uint32_t startTicks = 0);
// Moves virtual time forward; does nothing on the real clock.
void advanceVirtualClock(uint32_t ms);
