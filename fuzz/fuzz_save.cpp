// A save file through loadGame, then the walking view on what it restored, and a save of it.
#include "fuzz_support.hpp"
#include "game/main_loop.hpp"
#include "menu/save_file.hpp"
#include "render/map_view.hpp"

namespace {

void loadAndPlay()
{
    loadGame(1);
    updateVisibleRange();
    for (int pass = 0; pass < 8; ++pass) mainLoopPass();
    saveGame(2);
    loadGame(2);
    for (;;) mainLoopPass();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::prepareGame();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::writeGameFile("save\\save1.sav", data, size);
    fuzz::runBounded({12, 5000, nullptr, 0}, loadAndPlay);
    return 0;
}
