// The title menu's main list, load list and controls screen, drawn over the screen as it stands
// or, with `startmenu PICTURE`, over that picture with a dark panel behind the texts.
#include "menu/title_menu.hpp"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "core/files.hpp"
#include "core/frame.hpp"
#include "core/game_end.hpp"
#include "core/input.hpp"
#include "core/state.hpp"
#include "core/text.hpp"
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
// "continuefirst, 1": "Continue" heads the main list, above "Start".
constexpr int32_t ENTRY_CONTINUE = -1;
constexpr int32_t NO_ENTRY = -100;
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

const PlacedText CONTINUE_ENTRY = {"Continue", 115, 120};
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
// "continuefirst, 1": above the party that "Continue" heading the main list brings back, a line
// says where that is.
constexpr int32_t SUMMARY_HEADING_Y = 200;
const char* const CONTINUE_HEADING = "Back to just before the last scene:";
// "savesalike, 1": a chosen slot that holds no save says so where its party would be summed up.
const char* const EMPTY_SLOT_TEXT = "Empty";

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

// The main list begins with "Continue" when it heads the list, else with "Start".
TextArea entriesArea(int32_t firstEntry)
{
    TextArea area;
    if (firstEntry == ENTRY_CONTINUE) addPlaced(area, CONTINUE_ENTRY);
    for (const PlacedText& e : ENTRIES) addPlaced(area, e);
    return area;
}

void drawPlaced(const PlacedText& placed, int32_t colour)
{
    int32_t y = placed.y;
    drawText(y, placed.x, placed.text, colour);
}

// The entries from firstEntry on, the chosen one in its own colour; NO_ENTRY draws them all in
// `colour`.
void drawEntries(int32_t chosen, int32_t firstEntry, int32_t colour = LIST_COLOUR)
{
    if (firstEntry == ENTRY_CONTINUE) drawPlaced(CONTINUE_ENTRY, chosen == ENTRY_CONTINUE ? CHOSEN_COLOUR : colour);
    for (int32_t e = ENTRY_START; e <= ENTRY_EXIT; ++e) drawPlaced(ENTRIES[e], e == chosen ? CHOSEN_COLOUR : colour);
}

// The load list's name of slot s: "Game 0" to "Game 4" by the base rule; with "savesalike, 1"
// "Game 1" to "Game 5", as the in-game menu numbers them.
std::string gameLineText(int32_t s)
{
    return "Game " + formatInt(savesAlike ? s + 1 : s);
}

// The slot lines, the chosen one in its own colour; NO_ENTRY draws them all in `colour`.
void drawGameLines(int32_t chosen, int32_t colour = LIST_COLOUR)
{
    for (int32_t s = 0; s <= LAST_LOAD_SLOT; ++s) {
        int32_t y = GAME_Y[s];
        drawText(y, GAME_X, gameLineText(s), s == chosen ? CHOSEN_COLOUR : colour);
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

// The lines that sum a save up under a list, each with its row: a heading, if any, and then a
// line for each member not named "none" (as the in-game menu's save column skips them), or the
// word for an empty slot.
struct SummaryText {
    std::string lines[4];
    int32_t y[4]{};
    int32_t count = 0;
};

SummaryText summaryText(const SlotSummary& summary, bool holdsSave, const char* heading = nullptr)
{
    SummaryText text;
    if (heading) {
        text.lines[text.count] = heading;
        text.y[text.count++] = SUMMARY_HEADING_Y;
    }
    if (!holdsSave) {
        text.lines[text.count] = EMPTY_SLOT_TEXT;
        text.y[text.count++] = SUMMARY_Y[0];
        return text;
    }
    int32_t n = 0;
    for (const SlotMember& m : summary.members) {
        const std::string name = fixedTextValue(m.name);
        if (toLowerAscii(trimLeft(trimRight(name))) == "none") continue;
        text.lines[text.count] = name + "  Lv." + formatInt(m.level) + "  HP:" + formatInt(m.hp) + "/" + formatInt(m.maxHp);
        text.y[text.count++] = SUMMARY_Y[n++];
    }
    return text;
}

void drawSummary(const SummaryText& text, int32_t colour)
{
    for (int32_t i = 0; i < text.count; ++i) {
        int32_t y = text.y[i];
        drawText(y, SUMMARY_X, text.lines[i], colour);
    }
}

void addSummary(TextArea& area, const SummaryText& text)
{
    TextArea lines;
    for (int32_t i = 0; i < text.count; ++i) addText(lines, SUMMARY_X, text.y[i], text.lines[i]);
    if (lines.right < lines.left) return;
    if (area.right < area.left) {
        area = lines;
        return;
    }
    area.left = std::min(area.left, lines.left);
    area.top = std::min(area.top, lines.top);
    area.right = std::max(area.right, lines.right);
    area.bottom = std::max(area.bottom, lines.bottom);
}

// What "Continue" brings back, read once per opening of a list: false when there is nothing
// to continue.
bool readContinueSummary(SlotSummary& summary)
{
    const std::string continueFile = continuePath();
    return !continueFile.empty() && readSaveSummary(continueFile, summary);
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

// True when "Continue" heads the main list: "continuefirst, 1" and a game to continue.
bool continueHeadsList(SlotSummary& summary)
{
    return continueListed && continueFirst && readContinueSummary(summary);
}

// The main list until space: the entry chosen then. It opens on its first entry: "Start", or
// "Continue" where that heads it, so that a space pressed out of habit (after a lost fight, say)
// goes back to the game, never into a new one. While "Continue" is chosen, where it leads is
// summed up under the list.
int32_t chooseEntry(SDL_Surface* backdrop, int32_t& firstEntry)
{
    SlotSummary summary{};
    firstEntry = continueHeadsList(summary) ? ENTRY_CONTINUE : ENTRY_START;
    const SummaryText continueText = summaryText(summary, true, CONTINUE_HEADING);
    bool summaryShown = false;
    int32_t entry = firstEntry;
    for (;;) {
        const int32_t key = readKeyPress();
        if (key == KEY_UP || key == KEY_DOWN) playEventSound(EVENT_CURSOR);
        if (key == KEY_SPACE) playEventSound(EVENT_CONFIRM);
        if (key == KEY_UP) --entry;
        if (key == KEY_DOWN) ++entry;
        if (entry > ENTRY_EXIT) entry = firstEntry;
        if (entry < firstEntry) entry = ENTRY_EXIT;
        const bool continueChosen = entry == ENTRY_CONTINUE;
        if (backdrop) {
            drawBackdrop(backdrop);
            TextArea area = entriesArea(firstEntry);
            if (continueChosen) addSummary(area, continueText);
            drawPanel(area);
            summaryShown = false;
        }
        drawEntries(entry, firstEntry);
        // Without a backdrop the summary is drawn over in the background colour once when the
        // choice moves off "Continue".
        if (continueChosen || summaryShown) drawSummary(continueText, continueChosen ? LIST_COLOUR : ERASE_COLOUR);
        summaryShown = continueChosen;
        presentFrame();
        if (key == KEY_SPACE && pressMayAct(KEY_SPACE)) return entry;
    }
}

// The load list: true with the slot chosen by space (CONTINUE_LINE for "Continue"), false when
// escape went back. "Continue" is listed first, and chosen at the start, only when its file
// holds a game to continue.
bool chooseLoadSlot(int32_t& slot, SDL_Surface* backdrop, int32_t firstEntry)
{
    // "Continue" is listed here unless it heads the main list already.
    SlotSummary summary{};
    const bool continuing = firstEntry != ENTRY_CONTINUE && readContinueSummary(summary);
    const int32_t firstLine = continuing ? CONTINUE_LINE : 0;
    // The summary of each line that has one, by line from CONTINUE_LINE: "Continue"'s always;
    // with "savesalike, 1" every slot's too, its party or the word that it is empty.
    SummaryText lineText[LAST_LOAD_SLOT + 2];
    bool summed[LAST_LOAD_SLOT + 2] = {};
    // With "savesalike, 1" a slot that holds no save is refused as the list says "Empty": loaded
    // from the title menu it would leave a game that was never begun (no map, no people).
    bool emptySlot[LAST_LOAD_SLOT + 2] = {};
    if (continuing) {
        lineText[0] = summaryText(summary, true);
        summed[0] = true;
    }
    if (savesAlike)
        for (int32_t s = 0; s <= LAST_LOAD_SLOT; ++s) {
            SlotSummary slotSummary{};
            const bool holdsSave = readSlotSummary(s, slotSummary);
            lineText[s + 1] = summaryText(slotSummary, holdsSave);
            summed[s + 1] = true;
            emptySlot[s + 1] = !holdsSave;
        }
    int32_t summaryShown = NO_ENTRY;  // the line whose summary the screen holds, without a backdrop
    slot = firstLine;
    TextArea listArea = entriesArea(firstEntry);
    if (continuing) addText(listArea, GAME_X, CONTINUE_Y, "Continue");
    for (int32_t s = 0; s <= LAST_LOAD_SLOT; ++s) addText(listArea, GAME_X, GAME_Y[s], gameLineText(s));
    for (;;) {
        const int32_t chosenText = slot - CONTINUE_LINE;
        const bool chosenSummed = chosenText >= 0 && chosenText <= LAST_LOAD_SLOT + 1 && summed[chosenText];
        if (backdrop) {
            // Each pass starts from the picture: what is not drawn again is gone, and nothing
            // needs drawing over in the background colour.
            // While a line with a summary is chosen its summary joins the list on one panel.
            drawBackdrop(backdrop);
            TextArea area = listArea;
            if (chosenSummed) addSummary(area, lineText[chosenText]);
            drawPanel(area);
            summaryShown = NO_ENTRY;
        }
        drawEntries(ENTRY_LOAD, firstEntry);
        if (continuing) drawContinueLine(slot == CONTINUE_LINE ? CHOSEN_COLOUR : LIST_COLOUR);
        // A summary belongs to its line: it is drawn while that line is chosen and drawn over in
        // the background colour once when the choice moves on.
        if (summaryShown != NO_ENTRY && summaryShown != slot) drawSummary(lineText[summaryShown - CONTINUE_LINE], ERASE_COLOUR);
        if (chosenSummed) drawSummary(lineText[chosenText], LIST_COLOUR);
        summaryShown = chosenSummed ? slot : NO_ENTRY;
        drawGameLines(slot);
        presentFrame();
        const int32_t key = readKeyPress();
        if (key == KEY_UP || key == KEY_DOWN) playEventSound(EVENT_CURSOR);
        if (key == KEY_UP) --slot;
        if (key == KEY_DOWN) ++slot;
        if (key == KEY_SPACE && pressMayAct(KEY_SPACE)) {
            if (chosenText >= 0 && chosenText <= LAST_LOAD_SLOT + 1 && emptySlot[chosenText]) {
                playEventSound(EVENT_CANCEL);
                continue;
            }
            playEventSound(EVENT_CONFIRM);
            return true;
        }
        if (key == KEY_ESCAPE) {
            playEventSound(EVENT_CANCEL);
            eraseInThreeFrames([&] {
                if (backdrop) {
                    drawBackdrop(backdrop);
                    drawPanel(entriesArea(firstEntry));
                    drawEntries(ENTRY_LOAD, firstEntry);
                    return;
                }
                drawGameLines(NO_ENTRY, ERASE_COLOUR);
                if (continuing) {
                    drawContinueLine(ERASE_COLOUR);
                    drawSummary(lineText[0], ERASE_COLOUR);
                }
                if (summaryShown != NO_ENTRY && summaryShown != CONTINUE_LINE)
                    drawSummary(lineText[summaryShown - CONTINUE_LINE], ERASE_COLOUR);
            });
            return false;
        }
        if (slot > LAST_LOAD_SLOT) slot = firstLine;
        if (slot < firstLine) slot = LAST_LOAD_SLOT;
    }
}

// The control lines until a key; then only "Press Any Key." leaves, the other lines stay. With a
// backdrop the list is not drawn at all while they show, on a panel of their own.
void showControls(SDL_Surface* backdrop, int32_t firstEntry)
{
    TextArea controlsArea;
    for (const PlacedText& line : CONTROL_LINES) addPlaced(controlsArea, line);
    int32_t key = 0;
    while (key == 0) {
        if (backdrop) {
            drawBackdrop(backdrop);
            drawPanel(controlsArea);
        } else {
            drawEntries(NO_ENTRY, firstEntry, ERASE_COLOUR);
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

// "Start": entry 1 plays the new game. With "continuefirst, 1" the game "Continue" would load is
// kept aside first, and the new game's own autosaves (entry 1's and those of the entries it runs)
// leave "Continue" on it, as start-up's do: a new game begun by mistake costs nothing until it
// has been played. When the copy cannot be written those autosaves are held back instead.
void startNewGame()
{
    const bool keeping = continueListed && continueFirst;
    const bool held = startupAutosavesHeld;
    if (keeping && !keepContinueAside()) startupAutosavesHeld = true;
    startupBeforeChoice = keeping;
    runScript(NEW_GAME_ENTRY);
    startupBeforeChoice = false;
    startupAutosavesHeld = held;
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
        int32_t firstEntry = ENTRY_START;
        const int32_t entry = chooseEntry(backdrop, firstEntry);
        // The picture is let go before the menu hands over: to a new game, a load or the end.
        if (entry != ENTRY_LOAD && entry != ENTRY_CONTROLS) {
            freeImage(backdrop);
            backdrop = nullptr;
        }
        // A choice made here ends start-up's keeping of the last session's autosave.
        if (entry == ENTRY_START) {
            --titleMenusOpen;
            fillBackground();
            startNewGame();
            return;
        }
        if (entry == ENTRY_CONTINUE) {
            --titleMenusOpen;
            startupBeforeChoice = false;
            loadSaveFile(continuePath());
            return;
        }
        if (entry == ENTRY_LOAD) {
            int32_t slot = 0;
            if (chooseLoadSlot(slot, backdrop, firstEntry)) {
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
            showControls(backdrop, firstEntry);
        } else {
            endGame(END_MENU_EXIT, 0);
        }
    }
}
