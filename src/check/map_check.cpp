// Checks of "maps.txt", tile files and object files, with the maps loaded by loadMap and the player
// walked by moveWithCollision, so the rules are the game's own. Called by content_check.
#include "check/map_check.hpp"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unordered_set>
#include <vector>

#include "core/state.hpp"
#include "core/text.hpp"
#include "world/map_file.hpp"
#include "world/motion.hpp"

namespace {

const char* const INDEX_FILE = "maps.txt";
constexpr int EXTENT_LABEL_LENGTH = 7;
constexpr int FIRST_FILE_OBJECT = -100;
constexpr int LAST_FILE_OBJECT = 140;
constexpr int OBJECT_FILE_FIELDS = 10;
constexpr int OBJECT_RECORDS = LAST_FILE_OBJECT - FIRST_FILE_OBJECT + 1;
constexpr int MOTION_PATROL = -1;
// Bounds on the walk search, for one map and for all maps of a folder together, so that huge open
// maps cannot keep the checker busy for minutes.
constexpr size_t MAX_SEARCHED_POSITIONS = 2000000;
constexpr size_t MAX_FOLDER_POSITIONS = 6000000;

bool caseNumber(const std::string& text, int32_t& number)
{
    if (text.compare(0, 5, "case ") != 0) return false;
    const std::string digits = text.substr(5);
    number = roundToInt(parseNumber(digits));
    return formatInt(number) == digits;
}

int32_t extentOf(const std::string& field)
{
    return roundToInt(parseNumber(midText(field, EXTENT_LABEL_LENGTH + 1, -1)));
}

struct Position {
    int32_t cellX, offsetX, cellY, offsetY;
};

long long positionKey(const Position& p)
{
    auto axis = [](int32_t cell, int32_t offset) {
        return (static_cast<long long>(cell) + 1024) * 4096 + (static_cast<long long>(offset) + 2048);
    };
    return axis(p.cellX, p.offsetX) * (1LL << 24) + axis(p.cellY, p.offsetY);
}

bool searchable(const Position& p)
{
    return p.cellX >= -2 && p.cellX <= MAP_DIMENSION + 2 && p.cellY >= -2 && p.cellY <= MAP_DIMENSION + 2 &&
           p.offsetX > -2048 && p.offsetX < 2048 && p.offsetY > -2048 && p.offsetY < 2048;
}

Position playerPosition()
{
    const WorldObject& p = objects[PLAYER_ROW];
    return {p.cellX, p.offsetX, p.cellY, p.offsetY};
}

void placePlayer(const Position& p)
{
    WorldObject& o = objects[PLAYER_ROW];
    o.cellX = p.cellX;
    o.offsetX = p.offsetX;
    o.cellY = p.cellY;
    o.offsetY = p.offsetY;
}

// The eight steps of the arrow keys, as the walk codes 6 to 13 make them.
const int32_t STEPS[8][2] = {{0, -2}, {0, 2}, {-2, 0}, {2, 0}, {-2, -2}, {2, -2}, {-2, 2}, {2, 2}};

// True for a position whose cell is inside the map's extent; the walk goes no further than one
// step beyond it (the cells there are open floor in the grid, and the search would be endless).
bool onTheMap(const Position& p)
{
    return p.cellX >= 0 && p.cellX <= mapLastColumn && p.cellY >= 1 && p.cellY <= mapLastRow;
}

// Every position the player can walk to from where the object file puts it, up to limit of them.
// Objects that walk, patrol or follow, or that a script moves, are left out of the way; triggers
// run nothing. contacted collects the rows a step makes contactObject, as space would find them.

std::vector<Position> walkFromStart(std::set<int32_t>& contacted, bool& left, Position& leftAt, size_t limit)
{
    std::vector<Position> reached;
    std::unordered_set<long long> seen;
    left = false;
    const Position start = playerPosition();
    if (!searchable(start)) return reached;
    reached.push_back(start);
    seen.insert(positionKey(start));
    for (size_t next = 0; next < reached.size() && reached.size() < limit; ++next) {
        const Position from = reached[next];
        if (!onTheMap(from)) {
            if (!left) leftAt = from;
            left = true;
            continue;
        }
        for (const auto& step : STEPS) {
            placePlayer(from);
            moveWithCollision(PLAYER_ROW, step[0], step[1]);
            if (contactObject != 0) contacted.insert(contactObject);
            if (blockedDirection != 0) continue;
            const Position to = playerPosition();
            if (searchable(to) && seen.insert(positionKey(to)).second) reached.push_back(to);
        }
    }
    placePlayer(start);
    return reached;
}

// True when one step of the game's own, from a reached position within the object scan's reach
// of the row, leaves the row as the player's contact. The player ends where he started.
bool someStepContacts(const std::vector<Position>& reached, int32_t row)
{
    bool contacted = false;
    const Position start = playerPosition();
    for (const Position& from : reached) {
        if (std::llabs(static_cast<long long>(from.cellX) - objects[row].cellX) >= 3 ||
            std::llabs(static_cast<long long>(from.cellY) - objects[row].cellY) >= 3)
            continue;
        for (const auto& step : STEPS) {
            placePlayer(from);
            moveWithCollision(PLAYER_ROW, step[0], step[1]);
            if (contactObject == row) contacted = true;
        }
        if (contacted) break;
    }
    placePlayer(start);
    return contacted;
}

// True when a step from a reached position overlaps the row: the only object that can be
// touched is the row itself, shown as a touch object.
bool stepTouches(const std::vector<Position>& reached, int32_t row)
{
    std::vector<int32_t> sprites;
    for (int32_t i = FIRST_FILE_OBJECT; i <= LAST_FILE_OBJECT; ++i) {
        sprites.push_back(objects[i].sprite);
        objects[i].sprite = i == row ? SPRITE_TOUCH : 0;
    }
    const bool touched = someStepContacts(reached, row);
    for (int32_t i = FIRST_FILE_OBJECT; i <= LAST_FILE_OBJECT; ++i) objects[i].sprite = sprites[i - FIRST_FILE_OBJECT];
    return touched;
}

// True when a step from a reached position makes the row, standing where the file puts it with
// its sprite, the object space answers. The walk may have left it out (a script moves it): then a
// step from anywhere within its reach counts, as the game's own step decides.
bool stepContacts(const std::vector<Position>& reached, int32_t row, int32_t sprite)
{
    const int32_t searched = objects[row].sprite;
    objects[row].sprite = sprite;
    const bool contacted = someStepContacts(reached, row);
    objects[row].sprite = searched;
    return contacted;
}

// The four arrows, each a straight walk of 2-pixel steps.
struct Arrow {
    int32_t dx, dy;
    const char* name;
};
const Arrow ARROWS[4] = {{0, -2, "up"}, {0, 2, "down"}, {-2, 0, "left"}, {2, 0, "right"}};

long long pixelOf(int32_t cell, int32_t offset)
{
    return static_cast<long long>(CELL_SIZE) * cell + offset;
}

// Where a player walking one way stopped against the object: the coordinate of his box's top
// (walking up or down) or left edge (left or right), and the gap from his leading edge to the
// object's near edge.
struct Stop {
    long long edge, gap;
    bool touched;
    long long x, y;   // where he stands
    int32_t stopper;  // what stopped his step: 1 to 4 the map, 5 another object (contactObject's row)
};

std::string pixels(long long count)
{
    return std::to_string(count) + (count == 1 ? " pixel" : " pixels");
}

// A door the player walks straight into must answer space where he stops. For every reached
// position from which an arrow's step is blocked (by the map or by a solid object) right against
// the touch object row -- its box less than a cell beyond his and overlapping him across the
// walk -- the step must touch it. The game's own step decides: moveWithCollision touches the row
// when the step's box would overlap it, so a player stopped 2 pixels short (the top of a walker
// stays 2 pixels below a wall above when he arrives on an even offset) touches nothing.
// For each arrow that fails, one error with the fix: the shift toward him that brings his
// farthest stop flush against the object (a gap of 1 would do for the walk searched; walking keeps
// the parity of a pixel position, and flush also serves a hero a script puts down on the other),
// held back where the arrow opposite would lose the object, down to that least shift; when even
// that is too far, no one place serves both sides and each needs an object of its own.
void checkStraightWalks(const std::vector<Position>& reached, int32_t row, bool solid, const std::string& reported,
                        int32_t line, CheckFindings& findings)
{
    const WorldObject& door = objects[row];
    const long long doorX = pixelOf(door.cellX, door.offsetX), doorY = pixelOf(door.cellY, door.offsetY);
    std::vector<Stop> stops[4];
    const Position start = playerPosition();
    for (const Position& from : reached) {
        if (std::llabs(static_cast<long long>(from.cellX) - door.cellX) >= 3 ||
            std::llabs(static_cast<long long>(from.cellY) - door.cellY) >= 3)
            continue;
        const long long x = pixelOf(from.cellX, from.offsetX), y = pixelOf(from.cellY, from.offsetY);
        for (int a = 0; a < 4; ++a) {
            const bool vertical = ARROWS[a].dy != 0;
            // Side by side across the walk, or the walk passes the object by.
            if (std::llabs(vertical ? x - doorX : y - doorY) >= CELL_SIZE) continue;
            const long long edge = vertical ? y : x, near = vertical ? doorY : doorX;
            const long long gap = (ARROWS[a].dx + ARROWS[a].dy < 0) ? edge - (near + CELL_SIZE) : near - (edge + CELL_SIZE);
            if (gap <= -CELL_SIZE || gap >= CELL_SIZE) continue;
            placePlayer(from);
            moveWithCollision(PLAYER_ROW, ARROWS[a].dx, ARROWS[a].dy);
            if (blockedDirection == 0) continue;
            stops[a].push_back({edge, gap, contactObject == row, x, y, blockedDirection == 5 ? contactObject : 0});
        }
    }
    placePlayer(start);

    for (int a = 0; a < 4; ++a) {
        // Flush against the object, or one pixel off, but off its line across the walk: the map or
        // a neighbour stops him first (the game takes the first thing that blocks a step), and
        // space does nothing although he stands against it.
        for (const Stop& s : stops[a]) {
            if (s.touched || s.gap < 0 || s.gap >= 2) continue;
            const bool vertical = ARROWS[a].dy != 0;
            const long long off = vertical ? s.x - doorX : s.y - doorY;
            const std::string side = vertical ? (off < 0 ? " to its left" : " to its right") : (off < 0 ? " above its line" : " below its line");
            addError(findings, reported, line,
                     "object " + formatInt(row) + " at (" + formatInt(door.cellX) + ", " + formatInt(door.cellY) +
                         "): a player walking " + ARROWS[a].name + " into it " + pixels(std::llabs(off)) + side +
                         " is stopped against it by " +
                         (s.stopper != 0 ? "object " + formatInt(s.stopper) : std::string("the map")) +
                         " and space does nothing; clear the tiles beside it or move it");
            break;
        }
        // A person or thing shows where it stands: a player stopped short of it sees what stops him.
        if (solid) continue;
        long long farthest = 0;
        bool fails = false;
        for (const Stop& s : stops[a])
            if (!s.touched && s.gap >= 2) {
                farthest = fails ? std::max(farthest, s.gap) : s.gap;
                fails = true;
            }
        if (!fails) continue;
        const bool vertical = ARROWS[a].dy != 0;
        const bool towardLess = ARROWS[a].dx + ARROWS[a].dy < 0;  // walking up or left
        const int opposite = a ^ 1;
        const long long at = vertical ? doorY : doorX;
        // Walking up (left), the step from edge E overlaps an object whose near coordinate is at
        // least E - 41; walking down (right), one at most E + 41.
        long long shift = towardLess ? farthest : -farthest;
        long long lowest = LLONG_MIN, highest = LLONG_MAX;
        for (const Stop& s : stops[opposite])
            if (s.touched) {
                if (towardLess) highest = std::min(highest, s.edge + CELL_SIZE + 1);
                else lowest = std::max(lowest, s.edge - CELL_SIZE - 1);
            }
        // The least shift that serves the farthest stop: a gap of 1 is bridged by the step.
        const long long needed = farthest - 1;
        if (towardLess && at + shift > highest) shift = highest - at;
        if (!towardLess && at + shift < lowest) shift = lowest - at;
        const bool serves = towardLess ? shift >= needed : -shift >= needed;
        std::string text = "touch object " + formatInt(row) + " at (" + formatInt(door.cellX) + ", " +
                           formatInt(door.cellY) + "): a player walking " + ARROWS[a].name + " into it stops " +
                           pixels(farthest) + " short and space does nothing; ";
        if (serves) {
            const long long offset = static_cast<long long>(vertical ? door.offsetY : door.offsetX) + shift;
            text += "move it " + pixels(std::llabs(shift)) + " toward him with " + (vertical ? "oy=" : "ox=") +
                    std::to_string(offset);
        } else {
            text += std::string("no place of it also answers a player walking ") + ARROWS[opposite].name +
                    " into it: give each side a touch object of its own";
        }
        addError(findings, reported, line, text);
    }
}

struct ObjectLines {
    int32_t field[OBJECT_FILE_FIELDS + 1] = {};
};

// The objects' source the content build copies beside the object file (maps/NAME.objects beside
// maps/NAME.obf): one object a line, ROW X Y SPRITE [entry=N] [motion=N] [target=N] [counter=N]
// [ox=N] [oy=N], '#' starting a comment, as tools/make_objects reads it. Findings about an
// object name the source's line when the source makes exactly the object file beside it;
// otherwise (no source, a stale one, one the tool would refuse) the object file's own line.
struct ObjectSource {
    std::string name;               // as the report names it
    std::vector<int32_t> rowLine;   // by row from FIRST_FILE_OBJECT: the source line, 0 for none
};

bool wholeNumber(const std::string& text, int32_t& value)
{
    if (text.empty() || text.size() > 11) return false;
    size_t i = text[0] == '-' || text[0] == '+' ? 1 : 0;
    if (i == text.size()) return false;
    long long v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        v = v * 10 + (text[i] - '0');
    }
    if (text[0] == '-') v = -v;
    if (v < INT32_MIN || v > INT32_MAX) return false;
    value = static_cast<int32_t>(v);
    return true;
}

bool readObjectSource(const std::string& objectFile, const FieldsOfFile& file, ObjectSource& source)
{
    constexpr size_t OBJECT_FIELDS = OBJECT_RECORDS * OBJECT_FILE_FIELDS;
    if (file.count != static_cast<long long>(OBJECT_FIELDS) || file.fields.size() < OBJECT_FIELDS) return false;
    const std::string path = objectFile.substr(0, objectFile.size() - 4) + ".objects";
    if (!gameFileExists(path)) return false;
    source.name = reportName(path);
    std::error_code failed;
    const auto size = std::filesystem::file_size(source.name, failed);
    if (failed || size > static_cast<unsigned long long>(CHECKED_FILE_LIMIT)) return false;
    std::ifstream in(source.name, std::ios::binary);
    if (!in) return false;
    static const struct {
        const char* name;
        int field;  // 0-based, in the record
    } NAMED[] = {{"ox", 3}, {"oy", 4}, {"entry", 5}, {"motion", 6}, {"target", 7}, {"counter", 8}};
    source.rowLine.assign(OBJECT_RECORDS, 0);
    std::string text;
    for (int32_t number = 1; std::getline(in, text); ++number) {
        text = text.substr(0, text.find('#'));
        std::istringstream words(text);
        std::string word[4];
        if (!(words >> word[0])) continue;
        int32_t row = 0, record[OBJECT_FILE_FIELDS - 1] = {};
        if (!(words >> word[1] >> word[2] >> word[3]) || !wholeNumber(word[0], row) || !wholeNumber(word[1], record[0]) ||
            !wholeNumber(word[2], record[1]) || !wholeNumber(word[3], record[2]))
            return false;
        if (row < FIRST_FILE_OBJECT || row > LAST_FILE_OBJECT || source.rowLine[row - FIRST_FILE_OBJECT] != 0) return false;
        std::string named;
        while (words >> named) {
            const size_t equals = named.find('=');
            bool known = false;
            for (const auto& n : NAMED)
                if (equals != std::string::npos && named.substr(0, equals) == n.name)
                    known = wholeNumber(named.substr(equals + 1), record[n.field]);
            if (!known) return false;
        }
        // The object file holds what the source says (its tenth number is thrown away).
        const size_t first = static_cast<size_t>(row - FIRST_FILE_OBJECT) * OBJECT_FILE_FIELDS;
        for (int k = 0; k < OBJECT_FILE_FIELDS - 1; ++k)
            if (file.fields[first + k].value != record[k]) return false;
        source.rowLine[row - FIRST_FILE_OBJECT] = number;
    }
    // Rows the source leaves out are empty in the object file.
    for (int32_t i = 0; i < OBJECT_RECORDS; ++i) {
        if (source.rowLine[i] != 0) continue;
        for (int k = 0; k < OBJECT_FILE_FIELDS - 1; ++k)
            if (file.fields[static_cast<size_t>(i) * OBJECT_FILE_FIELDS + k].value != 0) return false;
    }
    return true;
}

// A tile file with the name its findings go under: the map's source (maps/NAME.map, which the
// content build copies beside maps/NAME.txt with the legend maps/tiles.legend) when that source
// makes exactly this tile file, else the tile file itself. rowLine holds the source's line of
// each map row, from row 1.
struct TileFile {
    FieldsOfFile file;
    std::string name;
    std::vector<int32_t> rowLine;
};

// The line a finding about line `line` of the tile file names (one map row a line there).
int32_t tileLine(const TileFile& tiles, int32_t line)
{
    if (tiles.rowLine.empty()) return line;
    const size_t row = static_cast<size_t>(std::clamp<int32_t>(line, 1, static_cast<int32_t>(tiles.rowLine.size())));
    return tiles.rowLine[row - 1];
}

// Reads maps/NAME.map beside the tile file with the legend beside it, as tools/make_map reads
// them, and keeps its rows' lines when they make exactly the tile file's numbers, a row a line.
void readTileSource(const std::string& tileFile, TileFile& tiles)
{
    if (!tiles.file.opened) return;
    // A file of more numbers than maps.txt asks for is read whole for the comparison, up to a
    // full grid's worth; the findings of that second reading were made by the first.
    constexpr long long FULL_GRID = 171LL * 171LL;
    FieldsOfFile whole;
    if (tiles.file.count != static_cast<long long>(tiles.file.fields.size())) {
        if (tiles.file.count > FULL_GRID) return;
        CheckFindings unused;
        whole = readFirstFields(tileFile, true, static_cast<size_t>(tiles.file.count), unused);
        if (whole.count != static_cast<long long>(whole.fields.size())) return;
    }
    const FieldsOfFile& file = whole.opened ? whole : tiles.file;
    const std::string base = tileFile.substr(0, tileFile.size() - 4);
    const size_t slash = base.find_last_of("/\\");
    const std::string folder = slash == std::string::npos ? "" : base.substr(0, slash + 1);
    const std::string sourcePath = base + ".map", legendPath = folder + "tiles.legend";
    if (!gameFileExists(sourcePath) || !gameFileExists(legendPath)) return;
    auto readLines = [](const std::string& path, std::vector<std::string>& lines) {
        std::error_code failed;
        const auto size = std::filesystem::file_size(reportName(path), failed);
        if (failed || size > static_cast<unsigned long long>(CHECKED_FILE_LIMIT)) return false;
        std::ifstream in(reportName(path), std::ios::binary);
        if (!in) return false;
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
        }
        return true;
    };
    std::vector<std::string> legendLines, sourceLines;
    if (!readLines(legendPath, legendLines) || !readLines(sourcePath, sourceLines)) return;
    auto commentOrBlank = [](const std::string& line) {
        const size_t first = line.find_first_not_of(" \t");
        return first == std::string::npos || line[first] == '#';
    };
    std::map<char, int32_t> legend;
    for (const std::string& line : legendLines) {
        if (commentOrBlank(line)) continue;
        std::istringstream words(line);
        std::string character, code;
        int32_t value = 0;
        if (!(words >> character >> code) || character.size() != 1 || !wholeNumber(code, value)) return;
        legend[character[0]] = value;
    }
    std::vector<int32_t> rowLine;
    size_t next = 0;
    for (size_t n = 0; n < sourceLines.size(); ++n) {
        const std::string& line = sourceLines[n];
        if (commentOrBlank(line)) continue;
        const size_t last = line.find_last_not_of(" \t");
        const size_t first = line.find_first_not_of(" \t");
        const int32_t row = static_cast<int32_t>(rowLine.size()) + 1;
        for (size_t k = first; k <= last; ++k) {
            const auto code = legend.find(line[k]);
            if (code == legend.end() || next >= file.fields.size() || file.fields[next].value != code->second ||
                file.fields[next].line != row)
                return;
            ++next;
        }
        rowLine.push_back(static_cast<int32_t>(n) + 1);
    }
    if (next != file.fields.size() || rowLine.empty()) return;
    tiles.name = reportName(sourcePath);
    tiles.rowLine = rowLine;
}

// reported: the file findings about objects name (the object file or its source).
void checkReachability(int32_t map, const std::string& reported,
                       const std::vector<ObjectLines>& lines, const TileFile& tiles, const ScriptModel& script,
                       size_t& budget, CheckFindings& findings)
{
    if (budget == 0) {
        addWarning(findings, reported, lines[PLAYER_ROW - FIRST_FILE_OBJECT].field[1],
                   "map " + formatInt(map) + " is not searched for unreachable doors: the maps before it used up the search");
        return;
    }
    const Position start = playerPosition();
    if (start.cellX == 0 && start.cellY == 0) {
        addWarning(findings, reported, lines[PLAYER_ROW - FIRST_FILE_OBJECT].field[1],
                   "map " + formatInt(map) + " gives the player (row 1) no place: its doors and triggers are not checked");
        return;
    }
    // The search's own view: walkers out of the way, triggers harmless, the player leading.
    std::vector<WorldObject> saved(objects.begin() + (FIRST_FILE_OBJECT - objects.first),
                                   objects.begin() + (LAST_FILE_OBJECT - objects.first) + 1);
    std::vector<int32_t> triggers, touches;
    std::vector<std::pair<int32_t, int32_t>> answering;  // row and sprite
    for (int32_t i = FIRST_FILE_OBJECT; i <= LAST_FILE_OBJECT; ++i) {
        WorldObject& o = objects[i];
        if (i == PLAYER_ROW) continue;
        if (o.sprite == SPRITE_TRIGGER) {
            triggers.push_back(i);
            o.sprite = 0;
        } else if (o.sprite == SPRITE_TOUCH) {
            touches.push_back(i);
        } else {
            // A still person or thing that answers space (a script may move it or change its
            // look later: it is checked where the file puts it).
            if (o.sprite != 0 && o.scriptEntry != 0 && (o.motion == 0 || o.motion == MOTION_BLINK))
                answering.push_back({i, o.sprite});
            if ((o.motion != 0 && o.motion != MOTION_BLINK) || script.movedRows.count(i)) o.sprite = 0;
        }
    }
    party[1].objectRow = PLAYER_ROW;
    focusObject = 0;
    std::set<int32_t> contacted;
    bool left = false;
    Position leftAt{};
    const std::vector<Position> reached =
        walkFromStart(contacted, left, leftAt, std::min(budget, MAX_SEARCHED_POSITIONS));
    const bool complete = reached.size() < std::min(budget, MAX_SEARCHED_POSITIONS);
    budget -= std::min(budget, reached.size());
    if (left) {
        // The tile file's line of the last row the player walked on before leaving.
        const long long row = std::min<long long>(std::max<long long>(leftAt.cellY, 1), mapLastRow);
        const size_t at = static_cast<size_t>((row - 1) * (mapLastColumn + 1));
        addWarning(findings, tiles.name,
                   tileLine(tiles, at < tiles.file.fields.size() ? tiles.file.fields[at].line : tiles.file.lastLine),
                   "the player can walk off map " + formatInt(map) + " at cell (" + formatInt(leftAt.cellX) + ", " +
                       formatInt(leftAt.cellY) + "): its edge is open");
    }

    for (int32_t row : touches) {
        if (!complete) continue;
        if (!contacted.count(row))
            addError(findings, reported, lines[row - FIRST_FILE_OBJECT].field[1],
                     "touch object " + formatInt(row) + " can never be reached by the player: space never runs its entry");
        checkStraightWalks(reached, row, false, reported, lines[row - FIRST_FILE_OBJECT].field[1], findings);
    }
    // A still person or thing that answers space must answer a player who walks into it. One that
    // no walk reaches at all is a warning, not an error: a script may put the hero down elsewhere on
    // the map (a door of another map, warp), move what stands in the way or run the entry itself,
    // and the search walks only from where the object file puts him. One that a walk stops against
    // without answering has had its error already.
    for (const auto& [row, sprite] : answering) {
        if (!complete) continue;
        const long long errorsBefore = findings.errors;
        const int32_t searched = objects[row].sprite;
        objects[row].sprite = sprite;
        checkStraightWalks(reached, row, true, reported, lines[row - FIRST_FILE_OBJECT].field[1], findings);
        objects[row].sprite = searched;
        if (findings.errors == errorsBefore && !contacted.count(row) && !stepContacts(reached, row, sprite))
            addWarning(findings, reported, lines[row - FIRST_FILE_OBJECT].field[1],
                       "object " + formatInt(row) + " at (" + formatInt(objects[row].cellX) + ", " +
                           formatInt(objects[row].cellY) + ") answers space with entry " +
                           formatInt(objects[row].scriptEntry) + ", but the player can never walk up to it from " +
                           "where map " + formatInt(map) + " puts him (row 1 at (" + formatInt(start.cellX) + ", " +
                           formatInt(start.cellY) + ")): walls or objects are in the way");
    }
    for (int32_t row : triggers) {
        objects[row].sprite = SPRITE_TRIGGER;
        if (complete && !stepTouches(reached, row))
            addError(findings, reported, lines[row - FIRST_FILE_OBJECT].field[1],
                     "trigger object " + formatInt(row) + " can never be reached by the player: its entry never runs");
        objects[row].sprite = 0;
    }
    if (!complete)
        addWarning(findings, reported, lines[PLAYER_ROW - FIRST_FILE_OBJECT].field[1],
                   "map " + formatInt(map) + " is too open to search to its end: its doors and triggers are not checked");
    for (int32_t i = FIRST_FILE_OBJECT; i <= LAST_FILE_OBJECT; ++i) objects[i] = saved[i - FIRST_FILE_OBJECT];
}

// Counts the number fields of a tile or object file against what loadMap reads.
void checkFieldCount(const FieldsOfFile& file, const std::string& name, size_t wanted, const std::string& what,
                     CheckFindings& findings)
{
    const long long got = file.count;
    if (got == static_cast<long long>(wanted)) return;
    const int32_t line = got > static_cast<long long>(wanted) && wanted < file.fields.size() ? file.fields[wanted].line
                                                                                              : file.lastLine;
    addError(findings, reportName(name), line,
             "the file holds " + std::to_string(got) + " numbers; " + what + " needs " + std::to_string(wanted));
}

void checkObjects(int32_t map, const MapIndexEntry& entry, const TileFile& tiles, ScriptModel& script,
                  int32_t spriteCells, size_t& budget, CheckFindings& findings)
{
    constexpr size_t OBJECT_FIELDS = OBJECT_RECORDS * OBJECT_FILE_FIELDS;
    const FieldsOfFile file = readFirstFields(entry.objectFile, true, OBJECT_FIELDS + 1, findings);
    const std::string name = reportName(entry.objectFile);
    if (!file.opened) script.runnersUnread = true;
    if (file.state == CHECKED_FILE_TOO_LARGE) return;
    if (!file.opened) {
        addError(findings, INDEX_FILE, entry.baseLine, "object file " + quoted(name) + " of map " + formatInt(map) + " is missing");
        return;
    }
    checkFieldCount(file, entry.objectFile, OBJECT_FIELDS, "241 objects of 10 fields", findings);
    std::vector<ObjectLines> lines(OBJECT_RECORDS);
    for (size_t i = 0; i < file.fields.size() && i < lines.size() * OBJECT_FILE_FIELDS; ++i)
        lines[i / OBJECT_FILE_FIELDS].field[i % OBJECT_FILE_FIELDS + 1] = file.fields[i].line;
    for (ObjectLines& l : lines)
        for (int f = 1; f <= OBJECT_FILE_FIELDS; ++f)
            if (l.field[f] == 0) l.field[f] = file.lastLine;
    std::string reported = name;
    ObjectSource source;
    if (readObjectSource(entry.objectFile, file, source)) {
        reported = source.name;
        // A row the source leaves out is empty: no finding names it but the player's row.
        for (int32_t i = 0; i < OBJECT_RECORDS; ++i)
            for (int f = 1; f <= OBJECT_FILE_FIELDS; ++f) lines[i].field[f] = std::max(source.rowLine[i], 1);
    }

    for (int32_t row = FIRST_FILE_OBJECT; row <= LAST_FILE_OBJECT; ++row) {
        const WorldObject& o = objects[row];
        const ObjectLines& at = lines[row - FIRST_FILE_OBJECT];
        // A line may give an object without a sprite one later (objset): its entry counts as run.
        if (o.scriptEntry != 0) noteEntryNamed(script, o.scriptEntry);
        if (o.sprite == 0) continue;
        if (o.cellX < 0 || o.cellX > mapLastColumn || o.cellY < 1 || o.cellY > mapLastRow)
            addError(findings, reported, at.field[1],
                     "object " + formatInt(row) + " stands at cell (" + formatInt(o.cellX) + ", " + formatInt(o.cellY) +
                         "), outside the map (columns 0 to " + formatInt(mapLastColumn) + ", rows 1 to " +
                         formatInt(mapLastRow) + ")");
        // A sheet that does not load has had its own error: its cells are not counted against.
        const bool twoSprites = o.motion == MOTION_BLINK || o.motion == MOTION_PATROL;
        if (spriteCells > 0 && !spriteIsOnSheet(o.sprite, twoSprites, spriteCells))
            addError(findings, reported, at.field[3],
                     "object " + formatInt(row) + " has " + spriteOffSheetText(o.sprite, twoSprites, spriteCells));
        // Activation runs a non-zero entry; a trigger runs whatever its entry is.
        if (row != PLAYER_ROW && (o.scriptEntry != 0 || o.sprite == SPRITE_TRIGGER))
            checkEntryIsRun(script, o.scriptEntry, reported, at.field[6], "object " + formatInt(row), findings);
    }
    // A map whose files are not whole has had its errors; its holes would read as open floor. A
    // script that is not read could move any object: the search would take them for walls.
    if (script.state == CHECKED_FILE_TOO_LARGE) return;
    const size_t wantedTiles = static_cast<size_t>(mapLastRow) * static_cast<size_t>(mapLastColumn + 1);
    if (tiles.file.opened && tiles.file.count == static_cast<long long>(wantedTiles) &&
        file.count == static_cast<long long>(OBJECT_FIELDS))
        checkReachability(map, reported, lines, tiles, script, budget, findings);
}

// A map narrower or shorter than the screen cannot fill it: with the camera limits every map
// takes (the left edge held between 0 and 40 x columns - width, the top between 40 and
// 40 x (rows + 1) - height, the larger limit winning) the view stays at the map's bottom right,
// and what lies above row 1 and left of column 0 is not part of the map.
void checkMapFillsScreen(int32_t map, const TileFile& tiles, int32_t screenWidth, int32_t screenHeight,
                         CheckFindings& findings)
{
    if (screenWidth <= 0 || screenHeight <= 0) return;
    const long long columns = static_cast<long long>(mapLastColumn) + 1, rows = mapLastRow;
    const long long wantedColumns = (screenWidth + CELL_SIZE - 1) / CELL_SIZE;
    const long long wantedRows = (screenHeight + CELL_SIZE - 1) / CELL_SIZE;
    const bool narrow = columns < wantedColumns, low = rows < wantedRows;
    if (!narrow && !low) return;
    const std::string seen = narrow && low ? "its bottom right corner sits in the screen's, with strips above row 1 "
                                             "and left of column 0 that are not part of the map"
                             : low         ? "its bottom edge sits on the screen's, with a strip above row 1 that "
                                             "is not part of the map"
                                           : "its right edge sits on the screen's, with a strip left of column 0 that "
                                             "is not part of the map";
    const long long fillColumns = std::max(columns, wantedColumns), fillRows = std::max(rows, wantedRows);
    addWarning(findings, tiles.name, tileLine(tiles, tiles.file.fields.empty() ? 1 : tiles.file.fields[0].line),
               "map " + formatInt(map) + " is " + std::to_string(columns) + " x " + std::to_string(rows) +
                   " tiles, smaller than the " + formatInt(screenWidth) + " x " + formatInt(screenHeight) +
                   " screen: " + seen + "; " + std::to_string(fillColumns) + " x " +
                   std::to_string(fillRows) + " tiles (lastcol " + std::to_string(fillColumns - 1) + ", lastrow " +
                   std::to_string(fillRows) + ") is the smallest that fills it");
}

TileFile checkTiles(int32_t map, const MapIndexEntry& entry, int32_t tileCells, int32_t screenWidth,
                    int32_t screenHeight, CheckFindings& findings)
{
    const size_t wanted = static_cast<size_t>(mapLastRow) * static_cast<size_t>(mapLastColumn + 1);
    TileFile tiles;
    tiles.file = readFirstFields(entry.tileFile, true, wanted + 1, findings);
    tiles.name = reportName(entry.tileFile);
    const FieldsOfFile& file = tiles.file;
    if (file.state == CHECKED_FILE_TOO_LARGE) return tiles;
    if (!file.opened) {
        addError(findings, INDEX_FILE, entry.baseLine,
                 "tile file " + ::quoted(tiles.name) + " of map " + formatInt(map) + " is missing");
        return tiles;
    }
    readTileSource(entry.tileFile, tiles);
    if (file.count != static_cast<long long>(wanted)) {
        const std::string what = formatInt(mapLastRow) + " rows of " + formatInt(mapLastColumn + 1) + " columns";
        const long long got = file.count;
        const int32_t line = got > static_cast<long long>(wanted) && wanted < file.fields.size() ? file.fields[wanted].line
                                                                                                  : file.lastLine;
        // The source's rows are the tile file's: say it in the author's terms.
        if (!tiles.rowLine.empty())
            addError(findings, tiles.name, tileLine(tiles, line),
                     "the map has " + std::to_string(tiles.rowLine.size()) + " rows of " +
                         std::to_string(got / std::max<long long>(1, static_cast<long long>(tiles.rowLine.size()))) +
                         " tiles (" + std::to_string(got) + "); maps.txt gives it " + what);
        else
            addError(findings, tiles.name, line,
                     "the file holds " + std::to_string(got) + " numbers; " + what + " needs " + std::to_string(wanted));
    }
    checkMapFillsScreen(map, tiles, screenWidth, screenHeight, findings);
    for (size_t i = 0; tileCells > 0 && i < file.fields.size() && i < wanted; ++i) {
        const int32_t code = file.fields[i].value;
        if (code < 0 || static_cast<long long>(code) + TILE_SHEET_OFFSET >= tileCells) {
            addWarning(findings, tiles.name, tileLine(tiles, file.fields[i].line),
                       "tile code " + formatInt(code) + " has no cell in the tile sheet (0 to " +
                           formatInt(tileCells - TILE_SHEET_OFFSET - 1) + ")");
            break;
        }
    }
    return tiles;
}

// The tile and object files in "maps/" (and the objects' sources beside them) that no map of the
// index loads: left behind by a map taken out of "maps.txt", or misnamed there. At most
// FINDINGS_LISTED_PER_FILE are named, in name order; one more warning counts the rest.
void checkUnloadedMapFiles(const std::map<int32_t, MapIndexEntry>& index, CheckFindings& findings)
{
    std::set<std::string> loaded;
    for (const auto& [number, entry] : index) {
        loaded.insert(reportName(entry.tileFile));
        loaded.insert(reportName(entry.objectFile));
        loaded.insert(reportName(entry.objectFile.substr(0, entry.objectFile.size() - 4) + ".objects"));
        loaded.insert(reportName(entry.tileFile.substr(0, entry.tileFile.size() - 4) + ".map"));
    }
    std::vector<std::string> unloaded;
    std::error_code failed;
    std::filesystem::directory_iterator item("maps", failed), end;
    for (; !failed && item != end; item.increment(failed)) {
        std::error_code kind;
        if (!item->is_regular_file(kind) || kind) continue;
        const std::string file = "maps/" + item->path().filename().string();
        const size_t dot = file.rfind('.');
        const std::string extension = dot == std::string::npos ? "" : file.substr(dot);
        if (extension != ".txt" && extension != ".obf" && extension != ".objects" && extension != ".map") continue;
        if (!loaded.count(file)) unloaded.push_back(file);
    }
    std::sort(unloaded.begin(), unloaded.end());
    for (size_t i = 0; i < unloaded.size() && i < static_cast<size_t>(FINDINGS_LISTED_PER_FILE); ++i) {
        const std::string& file = unloaded[i];
        addWarning(findings, file, 1, quoted(file) + " belongs to no map of \"maps.txt\": no map loads it");
    }
    if (unloaded.size() > static_cast<size_t>(FINDINGS_LISTED_PER_FILE))
        addWarning(findings, INDEX_FILE, 1,
                   std::to_string(unloaded.size() - FINDINGS_LISTED_PER_FILE) +
                       " more files in \"maps/\" belong to no map of \"maps.txt\"");
}

}  // namespace

std::map<int32_t, MapIndexEntry> readMapIndex(CheckFindings& findings)
{
    std::map<int32_t, MapIndexEntry> index;
    FieldReader file;
    openFieldReader(file, INDEX_FILE, false, findings);
    if (file.state == CHECKED_FILE_TOO_LARGE) return index;
    if (file.state != CHECKED_FILE_OPEN) {
        addError(findings, INDEX_FILE, 1, "\"maps.txt\" is missing: no map loads");
        return index;
    }
    // Each field with the three after it: an entry's fields may be read as the start of another.
    std::deque<FieldAt> f;
    FieldAt next;
    bool more = true;
    for (;;) {
        while (more && f.size() < 4) {
            more = nextField(file, next);
            if (more) f.push_back(next);
        }
        if (f.empty()) break;
        int32_t number = 0;
        if (!caseNumber(f[0].text, number)) {
            f.pop_front();
            continue;
        }
        if (index.count(number)) {
            addWarning(findings, INDEX_FILE, f[0].line,
                       "map " + formatInt(number) + " is listed twice: the entry at line " +
                           formatInt(index[number].caseLine) + " wins");
            f.pop_front();
            continue;
        }
        // loadMap stops searching when the case field leaves the file at its end.
        if (f[0].endAfter || f.size() < 4) {
            addError(findings, INDEX_FILE, f[0].line, "map " + formatInt(number) + " lacks its rows, last column or base name");
            f.pop_front();
            continue;
        }
        const int32_t rows = extentOf(f[1].text), columns = extentOf(f[2].text);
        if (rows < 1 || rows > mapGrid.last)
            addError(findings, INDEX_FILE, f[1].line,
                     "map " + formatInt(number) + " has " + formatInt(rows) + " rows: 1 to " + formatInt(mapGrid.last) + " fit");
        if (columns < 0 || columns > mapGrid.last)
            addError(findings, INDEX_FILE, f[2].line,
                     "map " + formatInt(number) + " has last column " + formatInt(columns) + ": 0 to " +
                         formatInt(mapGrid.last) + " fit");
        MapIndexEntry entry;
        entry.caseLine = f[0].line;
        entry.baseLine = f[3].line;
        entry.tileFile = trimLeft(trimRight(f[3].text + ".txt"));
        entry.objectFile = trimLeft(trimRight(f[3].text + ".obf"));
        index[number] = entry;
        f.pop_front();
    }
    closeFieldReader(file);
    return index;
}

void checkMaps(const std::map<int32_t, MapIndexEntry>& index, ScriptModel& script, int32_t tileCells,
               int32_t spriteCells, int32_t screenWidth, int32_t screenHeight, CheckFindings& findings)
{
    size_t budget = MAX_FOLDER_POSITIONS;
    // Without a map index (missing, unread or empty) no object is known.
    if (index.empty()) script.runnersUnread = true;
    for (const auto& [number, entry] : index) {
        loadMap(number);
        const TileFile tiles = checkTiles(number, entry, tileCells, screenWidth, screenHeight, findings);
        checkObjects(number, entry, tiles, script, spriteCells, budget, findings);
    }
    if (!index.empty()) checkUnloadedMapFiles(index, findings);
}
