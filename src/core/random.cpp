// 15-bit pseudo-random numbers from a small linear congruential generator of the game's own,
// so the sequence is the same on every platform for the same seed.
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
