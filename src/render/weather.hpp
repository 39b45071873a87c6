// Rain and snow particles and the night layer over the walking view.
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
