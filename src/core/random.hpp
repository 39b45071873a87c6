// The game's one stream of randomness, so a test can seed it and replay a run. Seeded by start-up;
// drawn by the weather particles, attack rolls and the enemies' choice of action.
#pragma once

#include <cstdint>

// A double in [0, 1) with 15-bit resolution.
double randomUnit();
void seedRandom(int32_t seed);
