// "battles1.jss": each member's section of numbered attack blocks, read field by field, and the
// executor of the thirteen block commands.
#include "battle/attack_blocks.hpp"

#include <cstdint>

#include "battle/battle_commands.hpp"
#include "battle/battle_screen.hpp"
#include "battle/formulas.hpp"
#include "core/files.hpp"
#include "core/frame.hpp"
#include "core/state.hpp"
#include "core/text.hpp"
#include "render/map_view.hpp"
#include "render/text.hpp"
#include "script/executor.hpp"
#include "script/presentation_commands.hpp"

namespace {

constexpr const char* BATTLE_SCRIPT_FILE = "battles1.jss";

std::string trimmed(const std::string& text)
{
    return trimLeft(trimRight(text));
}

std::string memberName(int32_t m)
{
    if (!party.contains(m)) return {};
    return trimmed(fixedTextValue(party[m].name));
}

// State of one run of a block.
struct BlockRun {
    int32_t& member;
    int32_t spareRow;
    int32_t target;
};

int32_t enemyFigure(int32_t target)
{
    return enemies.contains(target) ? enemies[target].objectRow : 0;
}

int32_t memberFigure(int32_t m)
{
    return party.contains(m) ? party[m].objectRow : 0;
}

// The lookup of battleScriptLine. pastEnd tells that the file ended before line k: the answer is
// then the file's last field once more.
std::string lookUpBlockLine(int32_t m, int32_t n, int32_t& k, bool& pastEnd)
{
    pastEnd = false;
    const std::string who = memberName(m);
    FileHandle file = openTextFile(BATTLE_SCRIPT_FILE);

    // The member's section: the first field equal to the name, letter case included.
    std::string field;
    while (field != who && !atEndOfFile(file)) field = readTextField(file);

    // The block's header. Only "end " + the name or the end of the file stops the search, not
    // the next member's name: a block missing from the section is taken from a later one.
    const std::string header = "attack " + formatInt(n);
    const std::string sectionEnd = "end " + who;
    field.clear();
    for (;;) {
        if (field == header) break;
        if (!atEndOfFile(file)) field = readTextField(file);
        field = toLowerAscii(trimmed(field));
        if (field == sectionEnd || atEndOfFile(file)) {
            closeFile(file);
            return END_OF_BLOCK;
        }
    }

    k = static_cast<int32_t>(static_cast<uint32_t>(k) + 1u);
    for (int32_t i = 1; i <= k; ++i) {
        if (atEndOfFile(file)) {
            // Past the end of the file the last field stays: no further line can differ.
            pastEnd = true;
            break;
        }
        field = readTextField(file);
        if (wordOf(field, 1) == "end" || leftText(field, 6) == "attack") {
            closeFile(file);
            return END_OF_BLOCK;
        }
    }
    closeFile(file);
    return field;
}

int32_t negated(int32_t value)
{
    return value == INT32_MIN ? INT32_MAX : -value;
}

// One command line of a block. Returns false when the block ends here with 0.
bool runBlockLine(const std::string& line, BlockRun& run)
{
    const std::string command = wordOf(line, 1);
    const int32_t m = run.member;
    if (command == "aquiretarget") {
        run.target = chooseEnemyTarget();
        return run.target != 0;
    }
    if (command == "gethealtarget") {
        run.target = chooseMemberTarget();
        return run.target != 0;
    }
    if (command == "healthis") {
        healThis(m, run.target);
    } else if (command == "hurtthis") {
        hurtThis(m, run.target);
    } else if (command == "pause") {
        pauseFor(0.5);
    } else if (command == "linemove") {
        lungeAt(memberFigure(m), enemyFigure(run.target), 15);
    } else if (command == "flash") {
        const int32_t a = numberWord(line, 2), b = numberWord(line, 3), c = numberWord(line, 4);
        const int32_t n = numberWord(line, 5);
        redrawScene();
        drawDialoguePanel();
        overlayStep();
        presentFrame();
        blankScreenFor(a, b, c, n);
        blankScreenFor(negated(a), negated(b), negated(c), n);
    } else if (command == "newscreensurface") {
        redrawScene();
        drawDialoguePanel();
        drawBattleStates();
        drawCommandMenu();
    } else if (command == "drainmana") {
        if (party.contains(m)) party[m].mp = roundToInt(party[m].mp - parseNumber(wordOf(line, 2)));
    } else if (command == "prerequisite") {
        if (party.contains(m) && party[m].mp < parseNumber(wordOf(line, 2))) return false;
    } else if (command == "spriteonplayer") {
        copyFigurePosition(memberFigure(m), run.spareRow);
    } else if (command == "setsparespritenumber") {
        if (objects.contains(run.spareRow)) objects[run.spareRow].sprite = roundToInt(parseNumber(wordOf(line, 2)));
    } else if (command == "sparespritegoto") {
        glideTo(run.spareRow, enemyFigure(run.target), 10);
    }
    return true;
}

}  // namespace

std::string battleScriptLine(int32_t m, int32_t n, int32_t& k)
{
    bool pastEnd = false;
    return lookUpBlockLine(m, n, k, pastEnd);
}

std::string attackName(int32_t m, int32_t n)
{
    int32_t counter = 0;
    return battleScriptLine(m, n, counter);
}

int32_t runBattleScript(int32_t& m, int32_t n)
{
    const std::string who = toLowerAscii(memberName(m));
    BlockRun run{m, findSpareRow(), 0};

    // The executor's k-th line is field k + 1 after the header: the block's name never runs.
    // The lines end at an "end", a header, the member's name or the end of the block.
    int32_t k = 0;
    std::string line;
    const std::string endOfBlock = toLowerAscii(END_OF_BLOCK);
    while (!(line == who || wordOf(line, 1) == "attack" || line == endOfBlock || wordOf(line, 1) == "end")) {
        ++k;
        int32_t counter = k;
        bool pastEnd = false;
        line = toLowerAscii(trimmed(lookUpBlockLine(m, n, counter, pastEnd)));
        // A block that runs into the end of the file without its "end" would repeat the file's
        // last line for ever: it ends there instead.
        if (pastEnd) break;
        if (!runBlockLine(line, run)) return 0;
    }

    for (int field = 1; field <= 7; ++field)
        if (int32_t* f = objectField(run.spareRow, field)) *f = 0;
    return 1;
}
