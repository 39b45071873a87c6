// Tests of the particle table (spawn, drift, cull, draw, clear) and of the night layer.
#include <SDL.h>

#include <cmath>
#include <cstdlib>

#include "core/random.hpp"
#include "core/state.hpp"
#include "render/image.hpp"
#include "render/weather.hpp"
#include "support/game_fixture.hpp"

namespace {

// Checks falling particles and the night tint by setting the shared state directly, running a step
// and reading back table slots or screen pixels. Spawn, move and cull are tested alone without a
// screen, and applyWeather then runs them together. Tests that predict random values seed the
// generator, take the draws themselves and seed it again, so that the code under test consumes the
// same sequence. Pixel tests open a screen first, where a particle at (x, y) shows at (2x, 2y).
constexpr uint32_t GREY = 0x646464;

int aliveCount()
{
    int n = 0;
    for (const Particle& p : particles) n += p.active != 0;
    return n;
}

// True when every channel of rgb is within tolerance of expected.
bool near(uint32_t rgb, uint32_t expected, int tolerance = 2)
{
    // Channels are compared one by one because a difference of the packed values would mix them:
    // 0x7F7F9F against 0x80809F is off by 0, 1 and 1 and passes, while the packed numbers differ
    // by 0x10100.
    for (int shift : {0, 8, 16}) {
        int a = (rgb >> shift) & 255, b = (expected >> shift) & 255;
        if (std::abs(a - b) > tolerance) return false;
    }
    return true;
}

class WeatherTest : public GameTest {};

TEST_F(WeatherTest, FreeSlotIsTheFirstWhoseActiveIsNotOne)
{
    struct Case {
        int aliveFrom, aliveTo;  // slots set to active 1
        int otherSlot, otherActive;
        int32_t expected;
    };
    const Case cases[] = {
        {0, -1, 0, 0, 1},         // all free
        {1, 3, 0, 0, 4},          // 1 to 3 alive
        {2, 9, 0, 0, 1},          // slot 1 free
        {1, 3, 1, 2, 1},          // an active of 2 counts as free
        {1, 1499, 0, 0, 1500},    // the last slot is taken whether or not it is free
        {1, 1500, 0, 0, 1500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        for (Particle& p : particles) p = Particle{};
        // A range of 0 to -1 runs no pass and leaves the table free; the search then still answers
        // 1, not 0.
        for (int i = c.aliveFrom; i <= c.aliveTo; ++i) particles[i].active = 1;
        if (c.otherSlot != 0) particles[c.otherSlot].active = c.otherActive;
        EXPECT_EQ(findFreeParticle(), c.expected);
    }
}

TEST_F(WeatherTest, PairTakesTwoFreeSlotsWithThePartnerOnePixelAbove)
{
    struct Case {
        int32_t colour, spread, driftKinds;
    };
    for (Case c : {Case{-1, 2, 2}, Case{31, 1, 4}}) {
        SCOPED_TRACE(c.spread);
        for (Particle& p : particles) p = Particle{};
        // Taking slots 1 and 3 forces the pair into 2 and 4. A partner simply written to the next
        // slot would overwrite slot 3 and lose its x of 77.
        particles[1].active = 1;
        particles[3].active = 1;
        particles[3].x = 77;

        // The four draws, in order x, y, drift, life.
        seedRandom(4242);
        double r1 = randomUnit(), r2 = randomUnit(), r3 = randomUnit(), r4 = randomUnit();
        seedRandom(4242);
        spawnParticlePair(c.colour, c.spread);

        const Particle& a = particles[2];
        const Particle& b = particles[4];
        EXPECT_EQ(a.x, static_cast<int32_t>(std::floor(r1 * 320)));
        EXPECT_EQ(a.y, static_cast<int32_t>(std::floor(r2 * 10)));
        // A draw of 0.9 becomes floor(1.8) + 1 = 2 with two drift kinds and floor(3.6) + 1 = 4
        // with four.
        EXPECT_EQ(a.drift, static_cast<int32_t>(std::floor(r3 * c.driftKinds)) + 1);
        EXPECT_EQ(a.life, static_cast<int32_t>(std::floor(r4 * 200)) + 120);
        EXPECT_EQ(a.active, 1);
        EXPECT_EQ(a.colour, c.colour);
        EXPECT_EQ(b.x, a.x);
        EXPECT_EQ(b.y, a.y - 1);
        EXPECT_EQ(b.drift, a.drift);
        EXPECT_EQ(b.life, a.life);
        EXPECT_EQ(b.active, 1);
        EXPECT_EQ(b.colour, c.colour);
        EXPECT_EQ(particles[3].x, 77);
        EXPECT_EQ(aliveCount(), 4);
    }
}

TEST_F(WeatherTest, SpawnedValuesStayInTheirRanges)
{
    seedRandom(7);
    for (int n = 0; n < 300; ++n) {
        for (Particle& p : particles) p.active = 0;
        spawnParticlePair(31, n % 2 + 1);
        const Particle& p = particles[1];
        ASSERT_GE(p.x, 0);
        ASSERT_LE(p.x, 319);
        ASSERT_GE(p.y, 0);
        ASSERT_LE(p.y, 9);
        ASSERT_GE(p.drift, 1);
        ASSERT_LE(p.drift, n % 2 == 0 ? 4 : 2);
        ASSERT_GE(p.life, 120);
        ASSERT_LE(p.life, 319);
    }
}

TEST_F(WeatherTest, OtherSpreadsSpawnNothingAndDrawNoRandomNumber)
{
    seedRandom(99);
    double first = randomUnit();
    seedRandom(99);
    spawnParticlePair(31, 0);
    spawnParticlePair(-1, 3);
    EXPECT_EQ(aliveCount(), 0);
    // An equal draw shows that neither call advanced the generator; a draw taken inside would make
    // this a later number of the seed.
    EXPECT_EQ(randomUnit(), first);
}

TEST_F(WeatherTest, FullTablePutsBothOfThePairInTheLastSlot)
{
    // Slot 1500 is left free, so the first of the pair takes it. The partner's search then finds
    // nothing free and is given 1500 again.
    for (int i = 1; i <= 1499; ++i) particles[i].active = 1;
    seedRandom(5);
    spawnParticlePair(-1, 2);
    EXPECT_EQ(particles[1500].active, 1);
    EXPECT_EQ(particles[1499].y, 0);  // untouched
    // The partner overwrote the first of the pair: its y is one above a fresh spawn's.
    EXPECT_GE(particles[1500].y, -1);
    EXPECT_LE(particles[1500].y, 8);
    seedRandom(5);
    randomUnit();
    EXPECT_EQ(particles[1500].y, static_cast<int32_t>(std::floor(randomUnit() * 10)) - 1);
}

TEST_F(WeatherTest, EachDriftKindMovesAndAgesItsOwnWay)
{
    struct Case {
        int32_t drift, dx, dy, dlife;
    };
    // Kinds outside 1 to 4 stand still but lose one life a step, so they too reach the cull in the
    // end.
    const Case cases[] = {
        {1, 0, 2, -3}, {2, 0, 3, -4}, {3, 1, 3, -4}, {4, -1, 3, -4}, {0, 0, 0, -1}, {5, 0, 0, -1}, {-1, 0, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.drift);
        // The fields are given in the order x, y, active, colour, drift, life.
        particles[10] = Particle{100, 50, 1, 31, c.drift, 200};
        particles[11] = Particle{100, 50, 0, 31, c.drift, 200};  // free slots stay still
        moveParticles();
        EXPECT_EQ(particles[10].x, 100 + c.dx);
        EXPECT_EQ(particles[10].y, 50 + c.dy);
        EXPECT_EQ(particles[10].life, 200 + c.dlife);
        EXPECT_EQ(particles[11].y, 50);
        EXPECT_EQ(particles[11].life, 200);
    }
}

TEST_F(WeatherTest, CullRetiresParticlesOffTheScreenOrOutOfLife)
{
    struct Case {
        int32_t x, y, active, life, after;
    };
    // The edges are inclusive: x may be 0 to 320 and y 0 to 240, while life must be above 0. The
    // last case breaks two limits and survives because its active is 2.
    const Case cases[] = {
        {320, 240, 1, 5, 1}, {0, 0, 1, 5, 1},   {321, 10, 1, 5, 0}, {-1, 10, 1, 5, 0}, {10, 241, 1, 5, 0},
        {10, -1, 1, 5, 0},   {10, 10, 1, 1, 1}, {10, 10, 1, 0, 0},  {10, 10, 1, -7, 0},
        {400, 10, 2, 0, 2},  // only an active of exactly 1 is culled
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " life " << c.life);
        particles[7] = Particle{c.x, c.y, c.active, -1, 1, c.life};
        cullParticles();
        EXPECT_EQ(particles[7].active, c.after);
    }
}

TEST_F(WeatherTest, LifeRunsOutAfterFortyOrThirtySteps)
{
    struct Case {
        int32_t drift, steps;
    };
    // Kind 1 ages by 3 and kind 2 by 4, so a life of 120 lasts 40 or 30 steps. By then they have
    // fallen to y 80 and 90, well inside the limits, so age alone retires them.
    for (Case c : {Case{1, 40}, Case{2, 30}}) {
        SCOPED_TRACE(c.drift);
        particles[1] = Particle{50, 0, 1, -1, c.drift, 120};
        for (int step = 1; step < c.steps; ++step) {
            moveParticles();
            cullParticles();
        }
        EXPECT_EQ(particles[1].active, 1);
        moveParticles();
        cullParticles();
        EXPECT_EQ(particles[1].life, 0);
        EXPECT_EQ(particles[1].active, 0);
    }
}

TEST_F(WeatherTest, PartnerAboveTheTopIsBroughtOnScreenBeforeTheCull)
{
    // A seed whose first spawn lands at y 0, so that its partner starts at -1.
    int32_t seed = 0;
    for (int32_t s = 1; s < 100000 && seed == 0; ++s) {
        seedRandom(s);
        randomUnit();
        if (std::floor(randomUnit() * 10) == 0) seed = s;
    }
    ASSERT_NE(seed, 0);
    // The search has used up draws, so the seed is set again for the spawn inside applyWeather.
    seedRandom(seed);
    weatherMode = 1;
    applyWeather();
    EXPECT_EQ(particles[1].active, 1);
    EXPECT_EQ(particles[2].active, 1);
    // The partner goes from -1 to 1 with drift 1 or to 2 with drift 2. Culling before moving would
    // have retired it at -1.
    EXPECT_TRUE(particles[2].y == 1 || particles[2].y == 2) << particles[2].y;
    EXPECT_EQ(particles[1].y, particles[2].y + 1);
}

TEST_F(WeatherTest, WithoutWeatherFallingParticlesFinishTheirWayAndClearingRemovesThem)
{
    openScreen();
    useTestPalette();
    seedRandom(3);
    weatherMode = 2;
    applyWeather();
    applyWeather();
    EXPECT_EQ(aliveCount(), 4);

    weatherMode = 0;
    int32_t y = particles[1].y;
    applyWeather();
    EXPECT_EQ(aliveCount(), 4);
    EXPECT_GT(particles[1].y, y);

    // Snow drifts at most one pixel sideways per step and retires within 320 steps.
    for (int n = 0; n < 320; ++n) applyWeather();
    // The slowest ageing of a spawned drift is 3 a step, so even the longest fresh life, 319, is
    // gone after 107 steps.
    EXPECT_EQ(aliveCount(), 0);

    weatherMode = 1;
    for (int n = 0; n < 5; ++n) applyWeather();
    EXPECT_EQ(aliveCount(), 10);
    weatherMode = 0;
    // Mode 0 alone stops new pairs but leaves the old ones falling, so emptying the table at once
    // takes this call.
    clearParticles();
    EXPECT_EQ(aliveCount(), 0);
    for (const Particle& p : particles) EXPECT_EQ(p.active, 0);
}

TEST_F(WeatherTest, RainIsDrawnBlackAndSnowWhite)
{
    openScreen();
    useTestPalette();
    clearScreen(GREY);
    particles[1] = Particle{10, 20, 1, -1, 1, 100};
    particles[2] = Particle{30, 40, 1, 31, 3, 100};
    particles[3] = Particle{50, 60, 0, 31, 3, 100};   // free: not drawn
    particles[4] = Particle{70, 80, 2, 31, 3, 100};   // any active but 0 is drawn
    particles[5] = Particle{90, 100, 1, 0, 3, 100};   // colour 0 draws nothing
    drawParticles();
    // Each particle covers two by two screen pixels: (10, 20) fills x 20 to 21 and y 40 to 41, so
    // x 22 keeps the background.
    EXPECT_EQ(screenPixel(20, 40), 0x000000u);
    EXPECT_EQ(screenPixel(21, 41), 0x000000u);
    EXPECT_EQ(screenPixel(60, 80), 0xFCFCFCu);
    EXPECT_EQ(screenPixel(100, 120), GREY);
    EXPECT_EQ(screenPixel(140, 160), 0xFCFCFCu);
    EXPECT_EQ(screenPixel(180, 200), GREY);
    EXPECT_EQ(screenPixel(22, 40), GREY);
}

// The base rain is black (colour -1); "raincolour, N" draws it in palette colour N. Snow stays white.
TEST_F(WeatherTest, RainFallsInTheRaincolourAndBlackWithoutIt)
{
    openScreen();
    useTestPalette();
    struct Case {
        int32_t rainColour;
        int32_t mode;
        uint32_t drawn;
    };
    const Case cases[] = {
        {0, 1, 0x000000u},
        {40, 1, 0xA0A0A0u},  // 40 in the test palette
        {9, 1, 0x5454FCu},
        {40, 2, 0xFCFCFCu},  // snow keeps its white
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "raincolour " << c.rainColour << ", weather " << c.mode);
        clearScreen(GREY);
        // Drops left from the case before would be checked against the wrong colour and break the
        // count of 2.
        clearParticles();
        seedRandom(5);
        rainColour = c.rainColour;
        weatherMode = c.mode;
        applyWeather();
        int drawn = 0;
        for (const Particle& p : particles) {
            if (p.active == 0) continue;
            EXPECT_EQ(screenPixel(2 * p.x, 2 * p.y), c.drawn);
            EXPECT_EQ(screenPixel(2 * p.x + 1, 2 * p.y + 1), c.drawn);
            ++drawn;
        }
        EXPECT_EQ(drawn, 2);
    }
}

TEST_F(WeatherTest, NightLayerBlendsDarkBlueOnlyInNightModeOne)
{
    openScreen();
    // These modes run before mode 1 because the layer, once made, is kept and the null check would
    // no longer hold.
    for (int32_t mode : {0, 2, -1}) {
        SCOPED_TRACE(mode);
        nightMode = mode;
        clearScreen(0xFFFFFF);
        drawNightOverlay();
        EXPECT_EQ(screenPixel(100, 100), 0xFFFFFFu);
        EXPECT_EQ(nightSurface, nullptr);
    }

    nightMode = 1;
    clearScreen(0xFFFFFF);
    drawNightOverlay();
    ASSERT_NE(nightSurface, nullptr);
    EXPECT_EQ(nightSurface->w, 642);
    EXPECT_EQ(nightSurface->h, 480);
    // The expected colours fit a half-strength layer of 0x000040: over white, red and green give
    // 255 / 2 = 127 (0x7F) and blue (255 + 64) / 2 = 159 (0x9F); over black, blue gives 64 / 2 =
    // 32 (0x20). The tolerance absorbs rounding.
    for (auto [x, y] : {std::pair{0, 0}, std::pair{639, 479}, std::pair{320, 200}})
        EXPECT_TRUE(near(screenPixel(x, y), 0x7F7F9F)) << std::hex << screenPixel(x, y);

    // Kept for the rest of the run: the same layer blends again over black.
    SDL_Surface* layer = nightSurface;
    clearScreen(0x000000);
    drawNightOverlay();
    EXPECT_EQ(nightSurface, layer);
    EXPECT_TRUE(near(screenPixel(5, 5), 0x000020)) << std::hex << screenPixel(5, 5);
    freeImage(nightSurface);
    // The layer lives in a global, so the pointer is cleared with it and no later draw can use the
    // freed surface.
    nightSurface = nullptr;
}

TEST_F(WeatherTest, NightWithoutAScreenMakesNoLayerYet)
{
    nightMode = 1;
    drawNightOverlay();
    EXPECT_EQ(nightSurface, nullptr);
}

}  // namespace
