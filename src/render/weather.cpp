#include "render/weather.hpp"
void applyWeather() {}
void spawnParticlePair(int32_t, int32_t) {}
int32_t findFreeParticle() { return 1; }
void moveParticles() {}
void cullParticles() {}
void drawParticles() {}
void clearParticles() {}
void drawNightOverlay() {}
