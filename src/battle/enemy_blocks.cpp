// The enemies' attack blocks: counting and choosing them, and their executor, which reads a block
// with the members' lookup and gives each command an enemy's meaning. Called by the battle loop.
#include "battle/enemy_blocks.hpp"

#include <cmath>
#include <string>

#include "battle/attack_blocks.hpp"
#include "battle/battle_screen.hpp"
#include "battle/formulas.hpp"
#include "core/files.hpp"
#include "core/frame.hpp"
#include "core/random.hpp"
#include "core/state.hpp"
#include "core/text.hpp"
#include "render/map_view.hpp"
#include "render/text.hpp"
#include "script/executor.hpp"

namespace {

constexpr int32_t NAME_COLOUR = 31;
// The lunge stops 15 pixels short of the victim's top on the side the enemy comes from (enemies
// stand above the party), as a member's stops 15 pixels into the enemy it runs up to.
constexpr int32_t LUNGE_OFFSET = -15;
constexpr int32_t GLIDE_OFFSET = 10;

// What the block's target is: nobody yet, a party member, or the enemy itself.
enum TargetKind { TARGET_NONE, TARGET_MEMBER, TARGET_SELF };

struct EnemyRun {
    int32_t enemy;
    int32_t spareRow;
    TargetKind kind;
    int32_t member;  // the party row when kind is TARGET_MEMBER
};

std::string sectionOf(int32_t e)
{
    return enemies.contains(e) ? fixedTextValue(enemies[e].blockSection) : std::string();
}

int32_t enemyFigure(int32_t e)
{
    return enemies.contains(e) ? enemies[e].objectRow : 0;
}

int32_t memberFigure(int32_t m)
{
    return party.contains(m) ? party[m].objectRow : 0;
}

std::string blockName(const std::string& section, int32_t n)
{
    int32_t k = 0;
    bool pastEnd = false;
    return sectionScriptLine(section, n, k, pastEnd, nullptr);
}

// The figure the target stands for; 0 (no figure) when there is no target.
int32_t targetFigure(const EnemyRun& run)
{
    if (run.kind == TARGET_MEMBER) return memberFigure(run.member);
    if (run.kind == TARGET_SELF) return enemyFigure(run.enemy);
    return 0;
}

void showBlockName(int32_t figure, const std::string& name)
{
    for (int32_t frame = 1; frame <= ENEMY_BLOCK_NAME_FRAMES; ++frame) {
        redrawScene();
        drawDialoguePanel();
        overlayStep();
        drawTextOverObject(figure, name, NAME_COLOUR);
        presentFrame();
    }
}

// One line of an enemy's block. An enemy has no magic points: "prerequisite" and "drainmana" do
// nothing. A command whose target or figure is missing does nothing.
void runEnemyBlockLine(const std::string& line, EnemyRun& run)
{
    const std::string command = wordOf(line, 1);
    if (command == "aquiretarget") {
        // The enemy picks its victim itself: never cancelled.
        run.member = chooseBlockVictim();
        run.kind = run.member == 0 ? TARGET_NONE : TARGET_MEMBER;
    } else if (command == "gethealtarget") {
        run.kind = TARGET_SELF;
        run.member = 0;
    } else if (command == "healthis") {
        enemyHealThis(run.enemy);
    } else if (command == "hurtthis") {
        // An enemy never strikes itself.
        if (run.kind == TARGET_MEMBER) enemyHurtThis(run.enemy, run.member);
    } else if (command == "linemove") {
        if (run.kind == TARGET_MEMBER) lungeAt(enemyFigure(run.enemy), memberFigure(run.member), LUNGE_OFFSET);
    } else if (command == "spriteonplayer") {
        copyFigurePosition(enemyFigure(run.enemy), run.spareRow);
    } else if (command == "sparespritegoto") {
        if (run.kind != TARGET_NONE) glideTo(run.spareRow, targetFigure(run), GLIDE_OFFSET);
    } else if (command != "prerequisite" && command != "drainmana") {
        runSharedBlockCommand(line, run.spareRow);
    }
}

}  // namespace

int32_t countEnemyBlocks(int32_t e)
{
    const std::string section = sectionOf(e);
    if (section.empty()) return 0;
    int32_t n = 0;
    while (n < ENEMY_BLOCK_LIMIT && blockName(section, n + 1) != END_OF_BLOCK) ++n;
    return n;
}

void enemyAction(int32_t e)
{
    const int32_t blocks = countEnemyBlocks(e);
    // Without a block no draw is made: the random numbers go exactly as for a plain enemy.
    if (blocks == 0) {
        enemyAttack(e);
        return;
    }
    const int32_t choice = static_cast<int32_t>(std::floor(randomUnit() * (blocks + 1)));
    if (choice >= 1 && choice <= blocks)
        runEnemyBlock(e, choice);
    else
        enemyAttack(e);
}

void runEnemyBlock(int32_t e, int32_t n)
{
    const std::string section = sectionOf(e);
    if (section.empty()) return;
    // The file may have changed since the blocks were counted.
    const std::string name = blockName(section, n);
    if (name == END_OF_BLOCK) return;
    showBlockName(enemyFigure(e), trimBoth(name));

    EnemyRun run{e, findSpareRow(), TARGET_NONE, 0};
    BlockCursor cursor;
    const std::string endOfBlock = toLowerAscii(END_OF_BLOCK);
    // Line k is field k + 1 after the header: the block's name never runs. The lines end as a
    // member's do, at an "end", a header, the section's name or the end of the block or file.
    for (int32_t k = 1; k <= ENEMY_BLOCK_LINES; ++k) {
        int32_t counter = k;
        bool pastEnd = false;
        const std::string line = toLowerAscii(trimBoth(sectionScriptLine(section, n, counter, pastEnd, &cursor)));
        if (pastEnd || line == section || line == endOfBlock || wordOf(line, 1) == "attack" || wordOf(line, 1) == "end")
            break;
        runEnemyBlockLine(line, run);
    }

    for (int field = 1; field <= 7; ++field)
        if (int32_t* f = objectField(run.spareRow, field)) *f = 0;
}
