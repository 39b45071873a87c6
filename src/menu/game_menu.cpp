// The in-game menu: five columns over a half-transparent panel on the live world, and the slot
// summaries that the "Save" column reads from the head of each save file.
#include "menu/game_menu.hpp"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "battle/attack_blocks.hpp"
#include "battle/formulas.hpp"
#include "battle/knockouts.hpp"
#include "core/files.hpp"
#include "core/frame.hpp"
#include "core/game_end.hpp"
#include "core/input.hpp"
#include "core/text.hpp"
#include "menu/save_file.hpp"
#include "render/image.hpp"
#include "render/map_view.hpp"
#include "render/text.hpp"
#include "render/weather.hpp"
#include "sound/sound_effects.hpp"

namespace {

constexpr int32_t COLUMN_STATS = 1;
constexpr int32_t COLUMN_ITEMS = 2;
constexpr int32_t COLUMN_MAGIC = 3;
constexpr int32_t COLUMN_SAVE = 4;
constexpr int32_t COLUMN_EXIT = 5;

constexpr int32_t ESCAPE_GUARD_PASSES = 30;
constexpr int32_t LAST_ITEM_ROW = ITEM_SLOTS - 1;
constexpr int32_t ITEM_ROWS_SHOWN = 6;
constexpr int32_t LAST_MENU_SLOT = 4;  // "Save 5"
constexpr int32_t EXIT_YES = 1;

constexpr int32_t CURRENT_HEADER_COLOUR = 1;
constexpr int32_t HEADER_COLOUR = 24;
constexpr int32_t NAME_COLOUR = 2;
constexpr int32_t VALUE_COLOUR = 31;
constexpr int32_t OTHER_ITEM_COLOUR = 19;
constexpr int32_t OTHER_SLOT_COLOUR = 25;
constexpr int32_t SUMMARY_COLOUR = 1;
constexpr int32_t HIDDEN = 0;  // drawText draws nothing in colour 0

constexpr int SUMMARY_MEMBER_BYTES = 35;

// "savesalike, 1": a save made says so beside its slot for about two seconds (or until the next
// key), and a chosen slot without a save says it is empty where its summary would stand.
constexpr int32_t SAVED_WORD_PASSES = 120;
constexpr int32_t SAVED_WORD_X = 105;
constexpr int32_t SAVED_COLOUR = 2;
const char* const SAVED_TEXT = "Saved.";
const char* const NOT_SAVED_TEXT = "Not saved!";
const char* const EMPTY_SLOT_TEXT = "Empty";

// State of one opening of the menu.
struct MenuRun {
    int32_t column = COLUMN_STATS;
    int32_t line = 0;
    bool done = false;
    int32_t escapeGuard = ESCAPE_GUARD_PASSES;
    int32_t previousKey = 0;
    bool changed = false;  // set by every handled arrow or space; the "Save" column clears it
    SlotSummary summary{};
    bool slotHoldsSave = false;  // the chosen slot holds a save; an empty slot shows no summary
    // "savesalike, 1": the passes left for the word of the last save, and whether it landed.
    int32_t savedWordPasses = 0;
    bool savedLanded = false;
};

void drawAt(int32_t y, int32_t x, const std::string& text, int32_t colour)
{
    drawText(y, x, text, colour);
}

// A member named "none" is an empty place in the party.
bool holdsMember(const std::string& name)
{
    return toLowerAscii(trimLeft(trimRight(name))) != "none";
}

int32_t littleEndianWord(const uint8_t* p)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(p[i]) << (8 * i);
    return static_cast<int32_t>(v);
}

double littleEndianReal(const uint8_t* p)
{
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(p[i]) << (8 * i);
    double value = 0;
    std::memcpy(&value, &v, sizeof value);
    return value;
}

// A key equal to the previous pass's key counts as none: a key still held when a long action
// (a cast with pauses, a member picker) returns comes back through the 500 ms repeat, and must
// not act twice. Escape counts as none during the first 30 passes.
int32_t readMenuKey(MenuRun& run)
{
    const int32_t read = readKeyPress();
    int32_t key = read == run.previousKey ? 0 : read;
    run.previousKey = read;
    if (run.escapeGuard > 0) {
        if (key == KEY_ESCAPE) key = 0;
        --run.escapeGuard;
    }
    return key;
}

void actOnLine(MenuRun& run)
{
    switch (run.column) {
    case COLUMN_ITEMS:
        // Set to 0 around each use, so that every item works at full strength outside battles.
        battleItemUses = 0;
        useItem(run.line);
        battleItemUses = 0;
        break;
    case COLUMN_MAGIC: {
        // The block gets a copy of the line: nothing it does can move the menu's choice. With
        // knockouts on, a knocked-out member casts nothing until he is stood up again.
        int32_t member = run.line;
        if (showsKnockedOut(member)) break;
        runBattleScript(member, 1);
        break;
    }
    case COLUMN_SAVE:
        // A failed save leaves the slot as it was; the summary read after this key shows it.
        run.savedLanded = saveGame(run.line);
        if (savesAlike) run.savedWordPasses = SAVED_WORD_PASSES;
        break;
    case COLUMN_EXIT:
        if (run.line == EXIT_YES) endGame(END_MENU_EXIT, 0);
        break;
    default:
        break;
    }
}

void actOnKey(MenuRun& run, int32_t key)
{
    // The word of a save stands until the next key that does something.
    if (key == KEY_ESCAPE || key == KEY_LEFT || key == KEY_RIGHT || key == KEY_UP || key == KEY_DOWN)
        run.savedWordPasses = 0;
    switch (key) {
    case KEY_ESCAPE:
        playEventSound(EVENT_CANCEL);
        run.done = true;  // the rest of the pass still runs; its drawing is never shown
        return;
    case KEY_LEFT:
        playEventSound(EVENT_CURSOR);
        --run.column;
        run.line = 0;
        break;
    case KEY_RIGHT:
        playEventSound(EVENT_CURSOR);
        ++run.column;
        run.line = 0;
        break;
    case KEY_UP:
        playEventSound(EVENT_CURSOR);
        --run.line;
        break;
    case KEY_DOWN:
        playEventSound(EVENT_CURSOR);
        ++run.line;
        break;
    case KEY_SPACE:
        if (!pressMayAct(KEY_SPACE)) return;
        playEventSound(EVENT_CONFIRM);
        actOnLine(run);
        break;
    default:
        return;
    }
    run.changed = true;
}

void drawHeaders(int32_t column)
{
    struct Header {
        const char* text;
        int32_t x;
    };
    static const Header HEADERS[] = {{"Stats", 35}, {"Items", 82}, {"Magic", 155}, {"Save", 205}, {"Exit", 250}};
    for (int32_t c = COLUMN_STATS; c <= COLUMN_EXIT; ++c) {
        const Header& h = HEADERS[c - COLUMN_STATS];
        drawAt(35, h.x, h.text, c == column ? CURRENT_HEADER_COLOUR : HEADER_COLOUR);
    }
}

void drawStats()
{
    for (int32_t i = 1; i <= 3; ++i) {
        const PartyMember& m = party[i];
        const std::string name = fixedTextValue(m.name);
        if (!holdsMember(name)) continue;
        // With knockouts on a knocked-out member says so beside its name.
        drawAt(48 * i + 4, 35, showsKnockedOut(i) ? name + " KO" : name, NAME_COLOUR);
        drawAt(48 * i + 19, 35, "Level:" + formatInt(m.level), VALUE_COLOUR);
        drawAt(48 * i + 32, 35, "Exp:" + formatReal(m.experience), VALUE_COLOUR);
        drawAt(48 * i + 4, 180, "HP:" + formatInt(shownHp(m.hp)) + "/" + formatInt(m.maxHp), VALUE_COLOUR);
        drawAt(48 * i + 19, 180, "MP:" + formatInt(m.mp) + "/" + formatInt(m.maxMp), VALUE_COLOUR);
    }
}

// The chosen item is always the top row, followed by the next five rows of the table.
void drawItems(int32_t& line)
{
    line = std::clamp(line, 0, LAST_ITEM_ROW);
    for (int32_t k = line; k < line + ITEM_ROWS_SHOWN && k <= LAST_ITEM_ROW; ++k) {
        const InventoryItem& item = items[k];
        // "hideemptyitems, 1": a row without a name (a free row, or one whose name is all blanks)
        // is left blank where the base rule shows five blanks and its count. Rows keep their places.
        if (emptyItemsHidden && trimLeft(trimRight(fixedTextValue(item.name))).empty()) continue;
        drawAt(52 + 15 * (k - line), 35, fixedTextValue(item.name) + "     " + formatInt(item.count),
               k == line ? NAME_COLOUR : OTHER_ITEM_COLOUR);
    }
}

// Only the chosen member's block name shows. Past the last member drawn the line goes back to
// the member before it, so down from the third member chooses the second.
void drawMagic(int32_t& line)
{
    if (line <= 0) line = 1;
    int32_t lastDrawn = 0;
    for (int32_t i = 1; i <= 3; ++i) {
        const std::string name = fixedTextValue(party[i].name);
        if (!holdsMember(name)) continue;
        drawAt(30 * i + 22, 35, name, NAME_COLOUR);
        if (i == line) drawAt(30 * i + 37, 35, attackName(i, 1), VALUE_COLOUR);
        lastDrawn = i;
    }
    if (line > lastDrawn) line = lastDrawn - 1;
}

void drawSave(MenuRun& run)
{
    if (run.line > LAST_MENU_SLOT || run.line < 0) run.line = 0;
    static const int32_t SLOT_Y[] = {52, 67, 80, 95, 110};
    // "savesalike, 1": the slots are "Game 1" to "Game 5", as the title menu's load list names them.
    const char* const slotWord = savesAlike ? "Game " : "Save ";
    for (int32_t s = 0; s <= LAST_MENU_SLOT; ++s)
        drawAt(SLOT_Y[s], 35, slotWord + formatInt(s + 1), s == run.line ? VALUE_COLOUR : OTHER_SLOT_COLOUR);
    if (run.savedWordPasses > 0) {
        --run.savedWordPasses;
        drawAt(SLOT_Y[run.line], SAVED_WORD_X, run.savedLanded ? SAVED_TEXT : NOT_SAVED_TEXT, SAVED_COLOUR);
    }

    // The file is read again only after a key, not on every pass. A slot that holds no save (no
    // file, a short or hollow one, a folder) is empty: nothing is drawn under the slot list, just
    // as for a save whose three members are all "none".
    if (run.changed) {
        run.changed = false;
        run.slotHoldsSave = readSlotSummary(run.line, run.summary);
    }
    if (!run.slotHoldsSave) {
        if (savesAlike) drawAt(120, 35, EMPTY_SLOT_TEXT, SUMMARY_COLOUR);
        return;
    }
    int32_t n = 0;
    for (const SlotMember& m : run.summary.members) {
        const std::string name = fixedTextValue(m.name);
        if (!holdsMember(name)) continue;
        drawAt(120 + 30 * n, 35,
               name + "  HP:" + formatInt(shownHp(m.hp)) + "/" + formatInt(m.maxHp) + "   Lv." + formatInt(m.level),
               SUMMARY_COLOUR);
        drawAt(135 + 30 * n, 35,
               "MP:" + formatInt(m.mp) + "/" + formatInt(m.maxMp) + "   EXP:" + formatReal(m.experience),
               SUMMARY_COLOUR);
        ++n;
    }
}

// Entering the column sets the line to 0, so "No" is chosen first. By the base rule only the
// chosen answer shows; with "exitanswers, 1" the other stands beside it in the slots' grey.
void drawExit(int32_t& line)
{
    drawAt(52, 35, "Exit?", NAME_COLOUR);
    if (line > EXIT_YES) line = 0;
    if (line < 0) line = EXIT_YES;
    const int32_t other = exitAnswersShown ? OTHER_SLOT_COLOUR : HIDDEN;
    drawAt(67, 35, "Yes", line == EXIT_YES ? VALUE_COLOUR : other);
    drawAt(80, 35, "No", line == 0 ? VALUE_COLOUR : other);
}

}  // namespace

bool readSlotSummary(int32_t slot, SlotSummary& summary)
{
    return readSaveSummary(saveFilePath(slot), summary);
}

bool readSaveSummary(const std::string& gamePath, SlotSummary& summary)
{
    // The file is judged as a load would judge it, so that the menu lists a party exactly where
    // one could be loaded; only section A goes into the summary.
    summary = SlotSummary{};
    std::vector<uint8_t> bytes(SAVE_FILE_SIZE);
    if (!readSaveFile(gamePath, bytes.data())) return false;
    for (int i = 0; i < 3; ++i) {
        const uint8_t* p = bytes.data() + SUMMARY_MEMBER_BYTES * i;
        SlotMember& m = summary.members[i];
        std::memcpy(m.name.bytes, p, 7);
        m.name.bytes[7] = 0;
        m.hp = littleEndianWord(p + 7);
        m.maxHp = littleEndianWord(p + 11);
        m.mp = littleEndianWord(p + 15);
        m.maxMp = littleEndianWord(p + 19);
        m.experience = littleEndianReal(p + 23);
        m.level = littleEndianWord(p + 31);
    }
    return true;
}

void gameMenu()
{
    MenuRun run;
    while (!run.done) {
        const int32_t key = readMenuKey(run);

        // The previous pass's drawing is shown first; this pass draws the next frame.
        presentFrame();
        drawMap();
        drawObjects();
        applyWeather();
        drawTranslucentPanel(30, 290, 30, 210);

        actOnKey(run, key);
        if (run.column == 0) run.column = COLUMN_EXIT;
        if (run.column == COLUMN_EXIT + 1) run.column = COLUMN_STATS;
        drawHeaders(run.column);

        switch (run.column) {
        case COLUMN_STATS: drawStats(); break;
        case COLUMN_ITEMS: drawItems(run.line); break;
        case COLUMN_MAGIC: drawMagic(run.line); break;
        case COLUMN_SAVE: drawSave(run); break;
        default: drawExit(run.line); break;
        }
    }
}
