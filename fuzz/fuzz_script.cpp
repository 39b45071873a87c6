// "script1" run as start-up runs it, from entry 0, and then the walking view that runs its other
// entries through talks and triggers; keys come in the harness's rhythm.
#include "fuzz_support.hpp"
#include "game/main_loop.hpp"
#include "script/script_file.hpp"

namespace {

void startAndWalk()
{
    runScript(0);
    for (;;) mainLoopPass();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // A small screen: what the commands do is the point, not their pixels.
    fuzz::prepareGame(160, 120);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::writeGameFile("script1", data, size);
    fuzz::runBounded({24, 30000, nullptr, 0}, startAndWalk);
    return 0;
}
