// The title menu's main list, load list and controls screen, drawn over the screen as it stands.
#include "menu/title_menu.hpp"

#include <cstdint>
#include <string>

#include "core/files.hpp"
#include "core/frame.hpp"
#include "core/input.hpp"
#include "core/state.hpp"
#include "core/text.hpp"
#include "game/shutdown.hpp"  // "Exit" ends the game from inside the menu
#include "menu/game_menu.hpp"
#include "menu/save_file.hpp"
#include "render/image.hpp"
#include "render/text.hpp"
#include "script/script_file.hpp"
#include "sound/sound_effects.hpp"

namespace {

constexpr int32_t ENTRY_START = 0;
constexpr int32_t ENTRY_LOAD = 1;
constexpr int32_t ENTRY_CONTROLS = 2;
constexpr int32_t ENTRY_EXIT = 3;
constexpr int32_t NO_ENTRY = -1;
constexpr int32_t LAST_LOAD_SLOT = 4;
constexpr int32_t NEW_GAME_ENTRY = 1;

constexpr int32_t CHOSEN_COLOUR = 2;
constexpr int32_t LIST_COLOUR = 19;
constexpr int32_t CONTROL_COLOUR = 31;
constexpr int32_t ERASE_COLOUR = BACKGROUND_COLOUR;

struct PlacedText {
    const char* text;
    int32_t x, y;
};

const PlacedText ENTRIES[] = {
    {"Start", 125, 135},
    {"Load", 127, 150},
    {"Controls", 115, 165},
    {"Exit", 127, 180},
};

const PlacedText CONTROL_LINES[] = {
    {"Arrow Keys:Movement", 15, 135},
    {"Spacebar:Activate", 15, 150},
    {"Backspace:Cancel(battles only)", 15, 165},
    {"Escape:Menu/cancel menu", 15, 180},
    {"Press Any Key.", 15, 195},
};
const PlacedText& PRESS_ANY_KEY = CONTROL_LINES[4];

constexpr int32_t GAME_X = 175;
constexpr int32_t GAME_Y[] = {135, 150, 165, 180, 195};

// "continue, 1": "Continue" stands above "Game 0" as the first line of the load list, and while
// it is chosen the party it would bring back is summed up under the list, a line per member.
constexpr int32_t CONTINUE_LINE = -1;
constexpr int32_t CONTINUE_Y = 120;
constexpr int32_t SUMMARY_X = 15;
constexpr int32_t SUMMARY_Y[] = {210, 220, 230};

void drawPlaced(const PlacedText& placed, int32_t colour)
{
    int32_t y = placed.y;
    drawText(y, placed.x, placed.text, colour);
}

// The four entries, the chosen one in its own colour; NO_ENTRY draws them all in `colour`.
void drawEntries(int32_t chosen, int32_t colour = LIST_COLOUR)
{
    for (int32_t e = ENTRY_START; e <= ENTRY_EXIT; ++e) drawPlaced(ENTRIES[e], e == chosen ? CHOSEN_COLOUR : colour);
}

// "Game 0" to "Game 4", the chosen one in its own colour; NO_ENTRY draws them all in `colour`.
void drawGameLines(int32_t chosen, int32_t colour = LIST_COLOUR)
{
    for (int32_t s = 0; s <= LAST_LOAD_SLOT; ++s) {
        int32_t y = GAME_Y[s];
        drawText(y, GAME_X, "Game " + formatInt(s), s == chosen ? CHOSEN_COLOUR : colour);
    }
}

// Where "Continue" loads from: the last session's autosave kept aside at start-up, or the
// autosave slot once this session has played; empty when there is nothing to continue.
std::string continuePath()
{
    if (!continueListed) return {};
    if (continueSource == CONTINUE_KEPT) return keptAutosavePath();
    if (continueSource == CONTINUE_AUTOSAVE) return saveFilePath(AUTOSAVE_SLOT);
    return {};
}

// The summary lines of the members not named "none", as the in-game menu's save column skips them.
void drawContinueSummary(const SlotSummary& summary, int32_t colour)
{
    int32_t n = 0;
    for (const SlotMember& m : summary.members) {
        const std::string name = fixedTextValue(m.name);
        if (toLowerAscii(trimLeft(trimRight(name))) == "none") continue;
        int32_t y = SUMMARY_Y[n++];
        const std::string line =
            name + "  Lv." + formatInt(m.level) + "  HP:" + formatInt(m.hp) + "/" + formatInt(m.maxHp);
        drawText(y, SUMMARY_X, line, colour);
    }
}

void drawContinueLine(int32_t colour)
{
    int32_t y = CONTINUE_Y;
    drawText(y, GAME_X, "Continue", colour);
}

// A text leaves the screen over three drawings in the background colour, the first two shown at
// once; the next screen's first frame shows the third.
template <typename Erase>
void eraseInThreeFrames(Erase erase)
{
    erase();
    presentFrame();
    erase();
    presentFrame();
    erase();
}

// The main list until space: the entry chosen then.
int32_t chooseEntry()
{
    int32_t entry = ENTRY_START;
    for (;;) {
        const int32_t key = readKeyPress();
        if (key == KEY_UP || key == KEY_DOWN) playEventSound(EVENT_CURSOR);
        if (key == KEY_SPACE) playEventSound(EVENT_CONFIRM);
        if (key == KEY_UP) --entry;
        if (key == KEY_DOWN) ++entry;
        if (entry > ENTRY_EXIT) entry = ENTRY_START;
        if (entry < ENTRY_START) entry = ENTRY_EXIT;
        drawEntries(entry);
        presentFrame();
        if (key == KEY_SPACE && pressMayAct(KEY_SPACE)) return entry;
    }
}

// The load list: true with the slot chosen by space (CONTINUE_LINE for "Continue"), false when
// escape went back. "Continue" is listed first, and chosen at the start, only when its file
// holds a game to continue.
bool chooseLoadSlot(int32_t& slot)
{
    SlotSummary summary{};
    const std::string continueFile = continuePath();
    const bool continuing = !continueFile.empty() && readSaveSummary(continueFile, summary);
    const int32_t firstLine = continuing ? CONTINUE_LINE : 0;
    bool summaryShown = false;
    slot = firstLine;
    for (;;) {
        drawEntries(ENTRY_LOAD);
        if (continuing) {
            drawContinueLine(slot == CONTINUE_LINE ? CHOSEN_COLOUR : LIST_COLOUR);
            // The summary belongs to "Continue": it is drawn while that line is chosen and drawn
            // over in the background colour once when the choice moves on.
            const bool chosen = slot == CONTINUE_LINE;
            if (chosen || summaryShown) drawContinueSummary(summary, chosen ? LIST_COLOUR : ERASE_COLOUR);
            summaryShown = chosen;
        }
        drawGameLines(slot);
        presentFrame();
        const int32_t key = readKeyPress();
        if (key == KEY_UP || key == KEY_DOWN) playEventSound(EVENT_CURSOR);
        if (key == KEY_UP) --slot;
        if (key == KEY_DOWN) ++slot;
        if (key == KEY_SPACE && pressMayAct(KEY_SPACE)) {
            playEventSound(EVENT_CONFIRM);
            return true;
        }
        if (key == KEY_ESCAPE) {
            playEventSound(EVENT_CANCEL);
            eraseInThreeFrames([&] {
                drawGameLines(NO_ENTRY, ERASE_COLOUR);
                if (continuing) {
                    drawContinueLine(ERASE_COLOUR);
                    drawContinueSummary(summary, ERASE_COLOUR);
                }
            });
            return false;
        }
        if (slot > LAST_LOAD_SLOT) slot = firstLine;
        if (slot < firstLine) slot = LAST_LOAD_SLOT;
    }
}

// The control lines until a key; then only "Press Any Key." leaves, the other lines stay.
void showControls()
{
    int32_t key = 0;
    while (key == 0) {
        drawEntries(NO_ENTRY, ERASE_COLOUR);
        for (const PlacedText& line : CONTROL_LINES) drawPlaced(line, CONTROL_COLOUR);
        presentFrame();
        key = readKeyPress();
        // A space that has acted already (the one that chose "Controls") is no new key.
        if (key == KEY_SPACE && !pressMayAct(KEY_SPACE)) key = 0;
    }
    eraseInThreeFrames([] { drawPlaced(PRESS_ANY_KEY, ERASE_COLOUR); });
}

}  // namespace

void titleMenu()
{
    // Each time round is a fresh run of the menu with "Start" chosen: going back from the load
    // list or the controls screen comes here again.
    for (;;) {
        const int32_t entry = chooseEntry();
        // A choice made here ends start-up's keeping of the last session's autosave.
        if (entry == ENTRY_START) {
            startupBeforeChoice = false;
            fillBackground();
            runScript(NEW_GAME_ENTRY);
            return;
        }
        if (entry == ENTRY_LOAD) {
            int32_t slot = 0;
            if (chooseLoadSlot(slot)) {
                // A slot that holds no save loads nothing, and the menu returns all the same: the
                // game goes on exactly as it was before the menu opened.
                startupBeforeChoice = false;
                if (slot == CONTINUE_LINE)
                    loadSaveFile(continuePath());
                else
                    loadGame(slot);
                return;
            }
        } else if (entry == ENTRY_CONTROLS) {
            showControls();
        } else {
            shutdownGame();
        }
    }
}
