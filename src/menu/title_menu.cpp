// The title menu's main list, load list and controls screen, drawn over the screen as it stands
// or, with `startmenu PICTURE`, over that picture with a dark panel behind the texts.
#include "menu/title_menu.hpp"

#include <SDL.h>

#include <algorithm>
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
// The panel of a menu with a backdrop: a dark slate box with a lighter slate border, on which
// the chosen entry (2), the other entries (19) and the control lines (31) all read at 4.5:1 or more.
constexpr int32_t PANEL_COLOUR = 224;
constexpr int32_t PANEL_BORDER_COLOUR = 152;
constexpr int32_t PANEL_MARGIN = 5;  // logical pixels between the texts and the border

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

// The logical rectangle that texts cover, grown text by text; empty until the first text.
struct TextArea {
    int32_t left = 0, top = 0, right = -1, bottom = -1;
};

// drawText puts character i of a text at x + 7i + 1 to x + 7i + 6 and rows y to y + 8.
void addText(TextArea& area, int32_t x, int32_t y, const std::string& text)
{
    const int32_t n = textLength(text);
    if (n <= 0) return;
    const int32_t left = x + GLYPH_ADVANCE + 1, right = x + GLYPH_ADVANCE * n + 6, bottom = y + 8;
    if (area.right < area.left) {
        area = {left, y, right, bottom};
        return;
    }
    area.left = std::min(area.left, left);
    area.top = std::min(area.top, y);
    area.right = std::max(area.right, right);
    area.bottom = std::max(area.bottom, bottom);
}

void addPlaced(TextArea& area, const PlacedText& placed)
{
    addText(area, placed.x, placed.y, placed.text);
}

// Fills logical pixels x1..x2, y1..y2 in a palette colour.
void fillBox(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour)
{
    PixelCanvas canvas{};
    const bool direct = openCanvas(canvas);
    for (int32_t y = y1; y <= y2; ++y)
        for (int32_t x = x1; x <= x2; ++x) {
            if (direct)
                putPixel(canvas, x, y, colour);
            else
                plotPixel(x, y, colour);
        }
    if (direct) closeCanvas(canvas);
}

// The dark panel behind an area of texts: a filled box with a one-pixel border, kept on the
// logical screen.
void drawPanel(const TextArea& area)
{
    if (area.right < area.left) return;
    const int32_t x1 = std::max(0, area.left - PANEL_MARGIN), x2 = std::min(LOGICAL_WIDTH - 1, area.right + PANEL_MARGIN);
    const int32_t y1 = std::max(0, area.top - PANEL_MARGIN), y2 = std::min(LOGICAL_HEIGHT - 1, area.bottom + PANEL_MARGIN);
    fillBox(x1, y1, x2, y2, PANEL_BORDER_COLOUR);
    fillBox(x1 + 1, y1 + 1, x2 - 1, y2 - 1, PANEL_COLOUR);
}

// The backdrop of `startmenu PICTURE` opens every pass of the menu; without one, nothing is
// drawn and the texts go over the screen as it stands.
void drawBackdrop(SDL_Surface* backdrop)
{
    if (backdrop) blitImage(0, 0, backdrop);
}

TextArea entriesArea()
{
    TextArea area;
    for (const PlacedText& e : ENTRIES) addPlaced(area, e);
    return area;
}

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
    // The autosaves on their way land (or fail) first: the slot is offered only once one of
    // play is in it.
    finishSaves();
    if (continueSource == CONTINUE_KEPT) return keptAutosavePath();
    if (continueSource == CONTINUE_AUTOSAVE) return saveFilePath(AUTOSAVE_SLOT);
    return {};
}

// The summary lines of the members not named "none", as the in-game menu's save column skips them.
int32_t summaryLines(const SlotSummary& summary, std::string (&lines)[3])
{
    int32_t n = 0;
    for (const SlotMember& m : summary.members) {
        const std::string name = fixedTextValue(m.name);
        if (toLowerAscii(trimLeft(trimRight(name))) == "none") continue;
        lines[n++] = name + "  Lv." + formatInt(m.level) + "  HP:" + formatInt(m.hp) + "/" + formatInt(m.maxHp);
    }
    return n;
}

void drawContinueSummary(const SlotSummary& summary, int32_t colour)
{
    std::string lines[3];
    const int32_t n = summaryLines(summary, lines);
    for (int32_t i = 0; i < n; ++i) {
        int32_t y = SUMMARY_Y[i];
        drawText(y, SUMMARY_X, lines[i], colour);
    }
}

TextArea summaryArea(const SlotSummary& summary)
{
    TextArea area;
    std::string lines[3];
    const int32_t n = summaryLines(summary, lines);
    for (int32_t i = 0; i < n; ++i) addText(area, SUMMARY_X, SUMMARY_Y[i], lines[i]);
    return area;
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
int32_t chooseEntry(SDL_Surface* backdrop)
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
        if (backdrop) {
            drawBackdrop(backdrop);
            drawPanel(entriesArea());
        }
        drawEntries(entry);
        presentFrame();
        if (key == KEY_SPACE && pressMayAct(KEY_SPACE)) return entry;
    }
}

// The load list: true with the slot chosen by space (CONTINUE_LINE for "Continue"), false when
// escape went back. "Continue" is listed first, and chosen at the start, only when its file
// holds a game to continue.
bool chooseLoadSlot(int32_t& slot, SDL_Surface* backdrop)
{
    SlotSummary summary{};
    const std::string continueFile = continuePath();
    const bool continuing = !continueFile.empty() && readSaveSummary(continueFile, summary);
    const int32_t firstLine = continuing ? CONTINUE_LINE : 0;
    bool summaryShown = false;
    slot = firstLine;
    TextArea listArea = entriesArea();
    if (continuing) addText(listArea, GAME_X, CONTINUE_Y, "Continue");
    for (int32_t s = 0; s <= LAST_LOAD_SLOT; ++s) addText(listArea, GAME_X, GAME_Y[s], "Game " + formatInt(s));
    for (;;) {
        if (backdrop) {
            // Each pass starts from the picture: what is not drawn again is gone, and nothing
            // needs drawing over in the background colour.
            // While "Continue" is chosen its summary joins the list on one panel.
            drawBackdrop(backdrop);
            TextArea area = listArea;
            if (continuing && slot == CONTINUE_LINE) {
                const TextArea lines = summaryArea(summary);
                if (lines.right >= lines.left) {
                    area.left = std::min(area.left, lines.left);
                    area.right = std::max(area.right, lines.right);
                    area.bottom = std::max(area.bottom, lines.bottom);
                }
            }
            drawPanel(area);
            summaryShown = false;
        }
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
                if (backdrop) {
                    drawBackdrop(backdrop);
                    drawPanel(entriesArea());
                    drawEntries(ENTRY_LOAD);
                    return;
                }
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

// The control lines until a key; then only "Press Any Key." leaves, the other lines stay. With a
// backdrop the list is not drawn at all while they show, on a panel of their own.
void showControls(SDL_Surface* backdrop)
{
    TextArea controlsArea;
    for (const PlacedText& line : CONTROL_LINES) addPlaced(controlsArea, line);
    int32_t key = 0;
    while (key == 0) {
        if (backdrop) {
            drawBackdrop(backdrop);
            drawPanel(controlsArea);
        } else {
            drawEntries(NO_ENTRY, ERASE_COLOUR);
        }
        for (const PlacedText& line : CONTROL_LINES) drawPlaced(line, CONTROL_COLOUR);
        presentFrame();
        key = readKeyPress();
        // A space that has acted already (the one that chose "Controls") is no new key.
        if (key == KEY_SPACE && !pressMayAct(KEY_SPACE)) key = 0;
    }
    eraseInThreeFrames([&] {
        if (!backdrop) {
            drawPlaced(PRESS_ANY_KEY, ERASE_COLOUR);
            return;
        }
        drawBackdrop(backdrop);
        drawPanel(controlsArea);
        for (const PlacedText& line : CONTROL_LINES)
            if (&line != &PRESS_ANY_KEY) drawPlaced(line, CONTROL_COLOUR);
    });
}

}  // namespace

void titleMenu(const std::string& backdropPath)
{
    // A backdrop that cannot be loaded is done without: the menu runs as it does without one.
    // The picture is held in the state table rather than here, so that it is let go however the
    // menu ends; a menu hands it back before it hands over, so no other menu holds one now.
    if (titleBackdrop) freeImage(titleBackdrop);
    titleBackdrop = backdropPath.empty() ? nullptr : tryLoadImage(backdropPath);
    SDL_Surface*& backdrop = titleBackdrop;
    // Open until it hands over (a replay waits on it: "until title").
    ++titleMenusOpen;
    // Each time round is a fresh run of the menu with "Start" chosen: going back from the load
    // list or the controls screen comes here again.
    for (;;) {
        const int32_t entry = chooseEntry(backdrop);
        // The picture is let go before the menu hands over: to a new game, a load or the end.
        if (entry != ENTRY_LOAD && entry != ENTRY_CONTROLS) {
            freeImage(backdrop);
            backdrop = nullptr;
        }
        // A choice made here ends start-up's keeping of the last session's autosave.
        if (entry == ENTRY_START) {
            startupBeforeChoice = false;
            --titleMenusOpen;
            fillBackground();
            runScript(NEW_GAME_ENTRY);
            return;
        }
        if (entry == ENTRY_LOAD) {
            int32_t slot = 0;
            if (chooseLoadSlot(slot, backdrop)) {
                freeImage(backdrop);
                backdrop = nullptr;
                --titleMenusOpen;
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
            showControls(backdrop);
        } else {
            shutdownGame();
        }
    }
}
