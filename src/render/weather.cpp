// Rain and snow particles in their fixed table of slots, and the night layer over the world.
// Called by the main loop's pass, by every screen that redraws the world, and by drawObjects.
#include "render/weather.hpp"

#include <SDL.h>

#include <cmath>

#include "core/random.hpp"
#include "core/state.hpp"
#include "core/text.hpp"
#include "platform/surfaces.hpp"
#include "render/image.hpp"

namespace {

constexpr int32_t RAIN_COLOUR = -1;   // drawn black
constexpr int32_t SNOW_COLOUR = 31;
constexpr int32_t RAIN_SPREAD = 2;
constexpr int32_t SNOW_SPREAD = 1;
constexpr uint8_t NIGHT_ALPHA = 128;

int32_t randomBelow(int32_t n)
{
    return static_cast<int32_t>(std::floor(randomUnit() * n));
}

}  // namespace

void applyWeather()
{
    // "raincolour, N" in "config.cfg" draws the rain in palette colour N instead of black.
    const int32_t rain = rainColour >= 1 && rainColour <= 255 ? rainColour : RAIN_COLOUR;
    if (weatherMode == 1) spawnParticlePair(rain, RAIN_SPREAD);
    if (weatherMode == 2) spawnParticlePair(SNOW_COLOUR, SNOW_SPREAD);
    moveParticles();
    cullParticles();
    drawParticles();
}

void spawnParticlePair(int32_t colour, int32_t spread)
{
    if (spread != SNOW_SPREAD && spread != RAIN_SPREAD) return;
    // The random draws are made in this order: x, y, drift, life.
    Particle first{};
    first.x = randomBelow(LOGICAL_WIDTH);
    first.y = randomBelow(10);
    first.active = 1;
    first.colour = colour;
    first.drift = randomBelow(spread == SNOW_SPREAD ? 4 : 2) + 1;
    first.life = randomBelow(200) + 120;
    particles[findFreeParticle()] = first;

    // The partner is found after the first is alive, so it takes the next free slot; with the
    // table full both land in the last slot.
    Particle second = first;
    second.y = first.y - 1;
    particles[findFreeParticle()] = second;
}

int32_t findFreeParticle()
{
    // Counted in single precision as the game always did; exact for every slot number.
    float counter = 1;
    while (particles[roundToInt(counter)].active == 1 && counter < PARTICLE_COUNT) counter += 1;
    return roundToInt(counter);
}

void moveParticles()
{
    for (Particle& p : particles) {
        if (p.active == 0) continue;
        switch (p.drift) {
        case 1: p.y += 2; p.life -= 3; break;
        case 2: p.y += 3; p.life -= 4; break;
        case 3: p.x += 1; p.y += 3; p.life -= 4; break;
        case 4: p.x -= 1; p.y += 3; p.life -= 4; break;
        default: p.life -= 1; break;
        }
    }
}

void cullParticles()
{
    for (Particle& p : particles) {
        if (p.active != 1) continue;
        if (p.x < 0 || p.x > LOGICAL_WIDTH || p.y < 0 || p.y > LOGICAL_HEIGHT) p.active = 0;
        if (p.life <= 0) p.active = 0;
    }
}

void drawParticles()
{
    PixelCanvas canvas{};
    if (!openCanvas(canvas)) {
        for (const Particle& p : particles)
            if (p.active != 0) plotPixel(p.x, p.y, p.colour);
        return;
    }
    for (const Particle& p : particles)
        if (p.active != 0) putPixel(canvas, p.x, p.y, p.colour);
    closeCanvas(canvas);
}

void clearParticles()
{
    for (Particle& p : particles) p.active = 0;
}

void drawNightOverlay()
{
    if (nightMode != 1) return;
    if (!nightSurface) {
        // Made once at the size of the screen of its first use and kept for the rest of the run.
        // Without a screen there is nothing to darken and nothing is made yet.
        int32_t w = 0, h = 0;
        getScreenSize(w, h);
        if (w <= 0 || h <= 0) return;
        SDL_Surface* layer = makeBlackLayer(w + 2, h);
        if (!layer) return;
        SDL_Rect whole{0, 0, static_cast<Uint16>(w), static_cast<Uint16>(h)};
        SDL_FillRect(layer, &whole, SDL_MapRGB(screenSurface->format, 0, 0, 64));
        SDL_SetAlpha(layer, SDL_SRCALPHA, NIGHT_ALPHA);
        nightSurface = layer;
    }
    blitLayer(0, 0, nightSurface);
}
