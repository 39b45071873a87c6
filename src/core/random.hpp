// The game's one stream of randomness, so a test can seed it and replay a run.
#pragma once

#include <cstdint>

// A double in [0, 1) with 15-bit resolution.
double randomUnit();
void seedRandom(int32_t seed);
