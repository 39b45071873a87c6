// A sound file through the game's own sound path: "sounds.txt" gives it to the cursor event, the
// event sounds are loaded as start-up loads them, played, and the file read as oath --check reads it.
#include "check/check_report.hpp"
#include "check/sound_check.hpp"
#include "core/state.hpp"
#include "fuzz_support.hpp"
#include "platform/sound_player.hpp"
#include "sound/music.hpp"
#include "sound/sound_effects.hpp"

namespace {

void loadPlayAndCheck()
{
    // The device stays open from run to run; the cache is emptied so that each run reads the file.
    if (!platform.audioOpen) openMusicDevice();
    soundFreeAll();
    loadEventSounds();
    playEventSound(EVENT_CURSOR);
    playSound("fuzz");
    CheckFindings findings;
    checkEventSounds(findings);
    soundFreeAll();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::prepareGame();
    fuzz::writeGameFile("sounds.txt", "cursor fuzz\n");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::writeGameFile("sounds\\fuzz.wav", data, size);
    fuzz::runBounded({10, 1000, nullptr, 0}, loadPlayAndCheck);
    return 0;
}
