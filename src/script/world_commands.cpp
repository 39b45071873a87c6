// The world, object and camera commands: object fields and walk frames, walks drawn frame by
// frame, map changes and the camera. Called through the command table and the developer console.
#include "script/world_commands.hpp"

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "core/console_history.hpp"
#include "core/frame.hpp"
#include "core/state.hpp"
#include "core/text.hpp"
#include "render/image.hpp"
#include "render/map_view.hpp"
#include "render/text.hpp"
#include "render/weather.hpp"
#include "script/presentation_commands.hpp"
#include "world/map_file.hpp"
#include "world/motion.hpp"

namespace {

// Content numbers may be anything: sums are made wide and wrap back into 32 bits.
int32_t wrapped(long long value)
{
    return static_cast<int32_t>(value);
}

int32_t negated(int32_t value)
{
    return wrapped(-static_cast<long long>(value));
}

int32_t restNumber(const std::string& line)
{
    return roundToInt(parseNumber(restOfLine(line)));
}

// A camera variable set from a line. A script gives the view position and the variable holds its
// negative. The console shows the stored value for 0 (so 0 cannot be entered there), and takes
// the limits in their stored form; its pvpx and pvpy negate as the script does.
void setCameraVariable(Execution& execution, int32_t value, int32_t& variable, const char* name, bool storedForm)
{
    if (!execution.atConsole) {
        variable = negated(value);
    } else if (value == 0) {
        addConsoleMessage(std::string(name) + " is " + formatInt(variable));
    } else {
        variable = storedForm ? value : negated(value);
    }
}

// The standing frame (frame 1) of the object's person in one direction.
void face(const std::string& line, int direction)
{
    const int32_t row = numberWord(line, 2);
    if (!objects.contains(row)) return;
    const int32_t* frame = personFrame(objects[row].person, direction, 1);
    if (!frame) return;
    objects[row].sprite = *frame;
}

}  // namespace

void commandObjset(const std::string& line, Execution&)
{
    const int32_t row = numberWord(line, 2);
    const int32_t field = numberWord(line, 3);
    const int32_t value = numberWord(line, 4);
    int32_t* target = objectField(row, field);
    if (!target) return;
    *target = value;
    addConsoleMessage("Obj set" + formatInt(row) + formatInt(field) + formatInt(value));
}

void commandSetpeople(const std::string& line, Execution&)
{
    struct DirectionWord {
        const char* word;
        int direction;
    };
    static const DirectionWord DIRECTIONS[] = {
        {"up", PERSON_UP}, {"down", PERSON_DOWN}, {"left", PERSON_LEFT}, {"right", PERSON_RIGHT},
        {"special", PERSON_SPECIAL},
    };
    const int32_t row = numberWord(line, 2);
    const std::string word = trimLeft(trimRight(wordOf(line, 3)));
    const int32_t frame = numberWord(line, 4);
    const int32_t sprite = numberWord(line, 5);

    // Frames are addressed inside the record: frame 4 of up is frame 1 of down. A frame that
    // falls outside the record changes nothing.
    for (const DirectionWord& d : DIRECTIONS) {
        if (word != d.word) continue;
        int32_t* target = personFrame(row, d.direction, frame);
        if (target) *target = sprite;
        return;
    }
}

void commandFaceup(const std::string& line, Execution&) { face(line, PERSON_UP); }
void commandFacedown(const std::string& line, Execution&) { face(line, PERSON_DOWN); }
void commandFaceleft(const std::string& line, Execution&) { face(line, PERSON_LEFT); }
void commandFaceright(const std::string& line, Execution&) { face(line, PERSON_RIGHT); }
void commandSpecial(const std::string& line, Execution&) { face(line, PERSON_SPECIAL); }

void commandSpriteundersprite(const std::string& line, Execution&)
{
    const int32_t a = numberWord(line, 2);
    const int32_t b = numberWord(line, 3);
    if (!objects.contains(a) || !objects.contains(b)) return;
    objects[a].cellX = objects[b].cellX;
    objects[a].cellY = wrapped(objects[b].cellY + 1LL);
}

void commandMove(const std::string& line, Execution& execution)
{
    const int32_t row = numberWord(line, 2);
    const int32_t steps = numberWord(line, 3);
    const int32_t dx = numberWord(line, 4);
    const int32_t dy = numberWord(line, 5);
    if (!objects.contains(row)) return;
    for (long long i = 1; i <= steps; ++i) {
        moveObjectBy(row, dx, dy);
        if (row == focusObject) focusCamera(focusObject);
        refreshView();
    }
    // "Steps" follows the number without a space: the console has always written it so.
    if (execution.atConsole)
        addConsoleMessage("Object " + formatInt(row) + " moved " + formatInt(steps) + "Steps in the direction of (" +
                          formatInt(dx) + ", " + formatInt(dy) + ")");
}

void commandDualmove(const std::string& line, Execution&)
{
    const int32_t a = numberWord(line, 2);
    const int32_t b = numberWord(line, 3);
    const int32_t steps = numberWord(line, 4);
    const int32_t dx = numberWord(line, 5);
    const int32_t dy = numberWord(line, 6);
    if (!objects.contains(a) || !objects.contains(b)) return;
    for (long long i = 1; i <= steps; ++i) {
        moveObjectBy(a, dx, dy);
        moveObjectBy(b, dx, dy);
        // Only the first object drags the camera along.
        if (a == focusObject) focusCamera(focusObject);
        refreshView();
    }
}

void commandRunbeside(const std::string& line, Execution& execution)
{
    const int32_t member = numberWord(line, 2);
    if (!party.contains(member) || !party.contains(member - 1LL)) return;
    const int32_t mover = party[member].objectRow;
    const int32_t goal = party[member - 1].objectRow;
    if (!objects.contains(mover) || !objects.contains(goal)) return;

    if (mover >= 1 && mover <= 3) execution.followerRow = mover;
    if (goal >= 1 && goal <= 3) execution.followerRow = goal;

    // From one cell left of the mover to the goal: the walk ends one cell right of the goal.
    const WorldObject& from = objects[mover];
    const WorldObject& to = objects[goal];
    const long long x1 = CELL_SIZE * static_cast<long long>(from.cellX) + from.offsetX - CELL_SIZE;
    const long long y1 = CELL_SIZE * static_cast<long long>(from.cellY) + from.offsetY;
    const long long x2 = CELL_SIZE * static_cast<long long>(to.cellX) + to.offsetX;
    const long long y2 = CELL_SIZE * static_cast<long long>(to.cellY) + to.offsetY;
    const long long steps = (std::llabs(x1 - x2) + std::llabs(y1 - y2)) / 10;
    if (steps == 0) return;

    // Single precision on purpose: each rounded step may leave the mover a pixel short.
    const float stepX = static_cast<float>(x2 - x1) / static_cast<float>(steps);
    const float stepY = static_cast<float>(y2 - y1) / static_cast<float>(steps);
    const int32_t follower = execution.followerRow;
    for (long long i = 1; i <= steps; ++i) {
        moveObjectBy(mover, roundToInt(stepX), roundToInt(stepY));
        if (party.contains(follower) && party[follower].knockedOut == 0) {
            WorldObject& marker = objects[HIT_ROW - follower];
            marker.cellX = objects[follower].cellX;
            marker.cellY = objects[follower].cellY;
            marker.offsetX = objects[follower].offsetX;
            marker.offsetY = objects[follower].offsetY;
            marker.sprite = MARKER_SPRITE;
        }
        redrawScene();
        drawDialoguePanel();
        presentFrame();
    }
}

void commandChfile(const std::string& line, Execution& execution)
{
    const std::string word = wordOf(line, 2);
    const int32_t map = roundToInt(parseNumber(trimLeft(trimRight(word))));
    blankScreenFor(-2, -2, -2, 32);
    loadMap(map);
    if (!execution.atConsole) {
        focusCamera(PLAYER_ROW);
        refreshView();
        return;
    }
    // The console reports its progress between the steps of the same redraw.
    addConsoleMessage("Changed File to " + word);
    focusCamera(PLAYER_ROW);
    updateVisibleRange();
    drawMap();
    addConsoleMessage("Everything Drawn");
    drawObjects();
    applyWeather();
    presentFrame();
}

void commandFocus(const std::string&, Execution&)
{
    if (!objects.contains(focusObject)) return;
    focusCamera(focusObject);
}

// pvpx reads word 2 and the others the rest of the line, at the console too: both read a line that
// starts with a number as that number.
void commandPvpx(const std::string& line, Execution& execution)
{
    setCameraVariable(execution, numberWord(line, 2), PvPVarX, "PvPVarX", false);
}
void commandPvpy(const std::string& line, Execution& execution)
{
    setCameraVariable(execution, restNumber(line), PvPVarY, "PvPVarY", false);
}
void commandPminx(const std::string& line, Execution& execution)
{
    setCameraVariable(execution, restNumber(line), minimumpx, "minimumpx", true);
}
void commandPminy(const std::string& line, Execution& execution)
{
    setCameraVariable(execution, restNumber(line), minimumpy, "minimumpy", true);
}
void commandPmaxx(const std::string& line, Execution& execution)
{
    setCameraVariable(execution, restNumber(line), maxpx, "maxpx", true);
}
void commandPmaxy(const std::string& line, Execution& execution)
{
    setCameraVariable(execution, restNumber(line), maxpy, "maxpy", true);
}

void commandDrawall(const std::string&, Execution&)
{
    refreshView();
}

void commandSteps(const std::string&, Execution&) {}

bool heroPlaceExists(int32_t map, int32_t column, int32_t row, std::string& problem)
{
    int32_t lastRow = 0, lastColumn = 0;
    std::string base;
    if (!findMapEntry(map, lastRow, lastColumn, base)) {
        problem = "map " + formatInt(map) + " is not in \"maps.txt\"";
        return false;
    }
    if (column < 0 || column > lastColumn || row < 1 || row > lastRow) {
        problem = "cell (" + formatInt(column) + ", " + formatInt(row) + ") is outside map " + formatInt(map) +
                  ", whose cells run from (0, 1) to (" + formatInt(lastColumn) + ", " + formatInt(lastRow) + ")";
        return false;
    }
    return true;
}

bool placeHero(int32_t map, int32_t column, int32_t row, std::string& problem)
{
    if (!heroPlaceExists(map, column, row, problem)) return false;
    loadMap(map);
    const int32_t lastRow = mapLastRow, lastColumn = mapLastColumn;
    // The camera may show the whole map and nothing beyond it: the limits a door's entry gives a
    // map that fills the screen. On an axis where the map is smaller than the screen the camera
    // stays at its first column or row: beyond the map's extent the grid's cells show (tile 0),
    // while cells before column 0 or row 1 would not be drawn at all.
    int32_t width = 0, height = 0;
    getScreenSize(width, height);
    const long long mapWidth = static_cast<long long>(lastColumn + 1) * CELL_SIZE;
    const long long mapHeight = static_cast<long long>(lastRow) * CELL_SIZE;  // rows start at 1
    minimumpx = 0;
    minimumpy = -CELL_SIZE;
    maxpx = wrapped(std::min(0LL, width - mapWidth));
    maxpy = wrapped(std::min(0LL, height - mapHeight) - CELL_SIZE);
    WorldObject& hero = objects[PLAYER_ROW];
    hero.cellX = column;
    hero.cellY = row;
    hero.offsetX = hero.offsetY = 0;
    hero.motion = 0;
    contactObject = 0;
    focusCamera(PLAYER_ROW);
    return true;
}

void commandWarp(const std::string& line, Execution& execution)
{
    // Exactly three whole numbers: a word left out must not be read as the one before it.
    std::istringstream words(restOfLine(line));
    std::string word[4];
    int32_t value[3] = {};
    int count = 0;
    while (count < 4 && words >> word[count]) ++count;
    bool numbers = count == 3;
    for (int i = 0; numbers && i < 3; ++i) {
        const double number = parseNumber(word[i]);
        numbers = formatInt(roundToInt(number)) == word[i];
        value[i] = roundToInt(number);
    }
    if (!numbers) {
        addConsoleMessage("Usage: warp MAP X Y");
        return;
    }
    std::string problem;
    if (!placeHero(value[0], value[1], value[2], problem)) {
        addConsoleMessage("Cannot warp: " + problem);
        return;
    }
    addConsoleMessage("Warped to map " + word[0] + " at " + word[1] + "," + word[2]);
    // The console closes on the map, so that play goes on from the new place at once.
    execution.ended = true;
    refreshView();
}
