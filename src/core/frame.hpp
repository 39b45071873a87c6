// Frame pacing shared by every loop of the game.
#pragma once

#include <cstdint>

// framePeriodMs = roundToInt(1000 / fps): 60 gives 17.
void setFrameRate(int32_t fps);

// Flips the screen, pumps events and paces: a call before the deadline waits for it; a call
// after it sets a new deadline one period ahead and returns at once.
void presentFrame();

