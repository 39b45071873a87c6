// The walking view's pass in its fixed order. Everything else runs nested inside one pass.
#include "game/main_loop.hpp"

#include "core/frame.hpp"
#include "core/state.hpp"
#include "game/key_actions.hpp"
#include "render/map_view.hpp"
#include "render/weather.hpp"
#include "world/motion.hpp"

void mainLoopPass()
{
    // The player always walks with people row 1; a script's change lasts one pass.
    objects[PLAYER_ROW].person = 1;
    applyWeather();
    updateObjects();
    moveParticles();
    applyKeyActions();
    updateVisibleRange();
    drawMap();
    drawObjects();
    drawParticles();
    applyWeather();
    presentFrame();
}

void runMainLoop()
{
    for (;;) mainLoopPass();
}
