// "battles1.jss" through a fight of the shipped game: the hero's party as the game sets it up,
// in the old wood, against the wood's ambush, with the Magic command running the blocks it
// lists; keys come in a rhythm of the fight's own.

#include <SDL.h>

#include "fuzz_support.hpp"
#include "script/executor.hpp"
#include "script/script_file.hpp"

namespace {

// Appended to the shipped script and run once: the party of the start, strong enough for every
// block, in the old wood, with the ambush's enemies (the shipped entries show pictures and
// paragraphs first).
constexpr const char* FIGHT_ENTRY = R"(
entry 990
script 2
player 1 rowan
playersprite 1 1
setexperience 1 30000
chfile 2
giveitem 1 potion
enemy 1 slime 60 40 15 8 1 0 240 0
enemy 2 slime 61 40 15 8 1 0 270 0
enemy 3 bat 62 28 17 4 1 0 190 0
end

A terminator on the file's last line counts as missing: this note keeps it off it.
)";

// Up to Attack (the first key of a run is never pressed), two steps down to Magic, space; in the
// list, a block (the second, or another after the steps the cycle leaves there), its target, and
// spaces for the pauses in between; up again, three steps with the first.
const int FIGHT_KEYS[] = {SDLK_UP,    SDLK_DOWN,  SDLK_DOWN,  SDLK_SPACE, SDLK_DOWN, SDLK_SPACE,
                          SDLK_SPACE, SDLK_SPACE, SDLK_SPACE, SDLK_SPACE, SDLK_UP,   SDLK_UP};
constexpr int FIGHT_KEY_COUNT = sizeof FIGHT_KEYS / sizeof FIGHT_KEYS[0];

void setUpFight()
{
    runScript(990);
}

// The fight itself, as the script's "battle" line starts it, without an entry around it (and so
// without the autosave before one).
void fight()
{
    Execution execution;
    findScriptCommand("battle")("battle", execution);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // A small screen: what the blocks do is the point, not their pixels.
    fuzz::prepareGame(160, 120);
    fuzz::addScriptEntries(FIGHT_ENTRY);
    fuzz::setUpStart({2000, 600000, nullptr, 0}, setUpFight);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::writeGameFile("battles1.jss", data, size);
    fuzz::runBounded({40, 60000, FIGHT_KEYS, FIGHT_KEY_COUNT}, fight);
    return 0;
}
