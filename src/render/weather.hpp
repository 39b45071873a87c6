// Rain and snow particles and the night layer over the walking view. Called by the main loop's
// pass, the map view, the weather commands and each screen that redraws the world: menus, battles.
#pragma once

#include <cstdint>

void applyWeather();
void spawnParticlePair(int32_t colour, int32_t spread);
int32_t findFreeParticle();
void moveParticles();
void cullParticles();
void drawParticles();
void clearParticles();
void drawNightOverlay();
