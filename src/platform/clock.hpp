// The game's clock: ticks, delays, secondsNow; in virtual mode (tests, replays) time moves only
// when the game waits. Called by frame pacing, key repeat, battle animations, timed waits, replay.
#pragma once

#include <cstdint>

uint32_t platformTicks();
void platformDelay(uint32_t ms);
double secondsNow();

// Switches virtual time on (starting at the given tick) or off.
void setVirtualClock(bool on, uint32_t startTicks = 0);
// Moves virtual time forward; does nothing on the real clock.
void advanceVirtualClock(uint32_t ms);
