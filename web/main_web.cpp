// The game in a web page. The page (page.js) has mounted the browser's lasting storage on save/
// and read it back before it calls main, once the player has clicked to start (a page may play
// sound only after a click). The game then starts as the desktop game does without arguments.
// Each pass is reported to the page, which measures the passes and their work; the page (and
// its test) may read a few values of the state tables through valeState. With `--record FILE`
// (the page's address ending in ?record) the keys are recorded as the desktop game records them,
// into a file of the page's memory that the page hands out, for a replay on the desktop.
#include <emscripten.h>

#include <cstring>

#include "core/state.hpp"
#include "game/replay.hpp"
#include "game/startup.hpp"

namespace {

void reportPass(long long frame)
{
    EM_ASM({ if (Module.valePass) Module.valePass($0); }, static_cast<double>(frame));
}

}  // namespace

// What valeState reads: the map shown, the hero's cell, the battles running, the first member's
// experience, the pictures shown so far and the title menus open. Any other number reads 0.
extern "C" EMSCRIPTEN_KEEPALIVE double valeState(int what)
{
    switch (what) {
    case 0: return currentMap;
    case 1: return objects[PLAYER_ROW].cellX;
    case 2: return objects[PLAYER_ROW].cellY;
    case 3: return battlesRunning;
    case 4: return party[1].experience;
    case 5: return static_cast<double>(platform.framesPresented);
    case 6: return titleMenusOpen;
    default: return 0;
    }
}

int main(int argc, char** argv)
{
    platform.frameObserver = reportPass;
    if (argc == 3 && std::strcmp(argv[1], "--record") == 0) return recordGame(argv[2]);
    startGame();
}
