// "config.cfg" as start-up reads it: the keys, the numbers and the video mode they ask for.
#include "fuzz_support.hpp"
#include "game/startup.hpp"
#include "core/frame.hpp"
#include "render/image.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::prepareGame();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::writeGameFile("config.cfg", data, size);
    fuzz::runBounded({10, 1000, nullptr, 0}, [] {
        fuzz::closeGame();  // start-up opens the display itself
        initDisplay();
        fillBackground();
        presentFrame();
    });
    return 0;
}
