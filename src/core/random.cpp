// 15-bit pseudo-random numbers from a small generator of the game's own, the same sequence on every
// platform for a seed. Seeded by start-up; drawn by the weather, attack rolls and enemies' choices.
#include "core/random.hpp"

#include "core/state.hpp"

double randomUnit()
{
    randomState = randomState * 1103515245u + 12345u;
    uint32_t value = (randomState >> 16) & 0x7fff;
    return value / 32768.0;
}

void seedRandom(int32_t seed)
{
    randomState = static_cast<uint32_t>(seed);
}
