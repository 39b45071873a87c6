// "battles1.jss" as the enemies' own attack blocks: the sections "slime" and "bat" that the
// `enemy` lines name, counted and run block by block against the hero's party in the old wood,
// then the draw between the blocks and the plain blow. No key is needed: enemies never wait.

#include "battle/enemy_blocks.hpp"
#include "fuzz_support.hpp"
#include "script/script_file.hpp"

namespace {

// Appended to the shipped script and run once: the party of the start in the old wood, and the
// ambush's enemies with a section each (the shipped entries show pictures and paragraphs first).
constexpr const char* ENEMIES_ENTRY = R"(
entry 990
script 2
player 1 rowan
playersprite 1 1
setexperience 1 30000
chfile 2
enemy 1 slime 60 40 15 8 1 0 240 0 11 slime
enemy 2 slime 61 40 15 8 1 0 270 0 11 slime
enemy 3 bat 62 28 17 4 1 0 190 0 10 bat
end

A terminator on the file's last line counts as missing: this note keeps it off it.
)";

void setUpEnemies()
{
    runScript(990);
}

// Block n of each enemy in turn (the two slimes share theirs), as far as the frames go; then
// each enemy acts as the battle loop has it act.
void enemiesAct()
{
    int32_t blocks[4] = {};
    int32_t most = 0;
    for (int32_t e = 1; e <= 3; ++e) {
        blocks[e] = countEnemyBlocks(e);
        if (blocks[e] > most) most = blocks[e];
    }
    for (int32_t n = 1; n <= most; ++n)
        for (int32_t e = 1; e <= 3; ++e)
            if (n <= blocks[e]) runEnemyBlock(e, n);
    for (int32_t e = 1; e <= 3; ++e) enemyAction(e);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // A small screen: what the blocks do is the point, not their pixels.
    fuzz::prepareGame(160, 120);
    fuzz::addScriptEntries(ENEMIES_ENTRY);
    fuzz::setUpStart({2000, 600000, nullptr, 0}, setUpEnemies);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::writeGameFile("battles1.jss", data, size);
    fuzz::runBounded({48, 60000, nullptr, 0}, enemiesAct);
    return 0;
}
