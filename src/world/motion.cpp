// Movement with collision, contact and triggers, and one motion step per object and pass.
// Called by the main loop's pass; the script's movement commands and battles use moveObjectBy.
#include "world/motion.hpp"

#include <cmath>
#include <cstdlib>
#include <utility>

#include "core/state.hpp"
#include "core/text.hpp"
#include "render/map_view.hpp"
#include "script/script_file.hpp"  // a trigger the player walks into runs its entry

namespace {

constexpr int FIRST_MOVING_ROW = -100;
constexpr int LAST_MOVING_ROW = 139;
constexpr int FIRST_SCANNED_ROW = -100;
constexpr int LAST_SCANNED_ROW = 140;
constexpr int FOLLOW_DISTANCE = 30;

// Counters and positions come from content and may hold anything: their arithmetic is worked in
// 64 bits and stored back wrapped to 32.
int32_t toInt32(long long value)
{
    return static_cast<int32_t>(value);
}

// The pixel position of a cell plus offset: the value cellPixel holds, also for cells beyond it.
long long pixelOf(int32_t cell, int32_t offset)
{
    return static_cast<long long>(CELL_SIZE) * cell + offset;
}

// A cell outside the grid counts as solid, which keeps every walker inside the map.
bool cellBlocks(long long column, long long row)
{
    if (!mapGrid.contains(column) || !mapGrid[column].contains(row)) return true;
    return mapGrid[column][row] > LAST_WALKABLE_TILE;
}

long long floorDiv(long long a, long long b)
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// The first of the two cells a walker's box is taken to cover on one axis: its own cell and the
// next for an offset of 0 to 40 (at 0 and at 40 the box covers only one of them, and the tests
// below still count both), else the cell its pixel position falls in.
long long spanStart(int32_t cell, int32_t offset)
{
    if (offset >= 0 && offset <= CELL_SIZE) return cell;
    return floorDiv(pixelOf(cell, offset), CELL_SIZE);
}

// Whether a step along one axis has its cells tested, the first of the two tested, and whether
// the box then truly reaches past its two cells (a step left or up to offset 0 is tested one step
// early, as the box still covers its own cell alone).
struct Crossing {
    bool crosses;
    long long first;
    bool reaches;
};

// The cells ahead are tested only when the new offset leaves 1 to 40, which is enough for a box
// that covers its cell and the next. A box at offset 0 covers only its own cell, and one at 40 only
// the next: stepping right or down from 0, or left or up from 40, enters a cell that would never
// be tested, and a walker put on a whole cell (by an object file, warp, --start or moveObjectBy)
// would walk a whole cell into a solid tile. So the position is read as the same pixel in the cell
// before (offset 0 as 40) for a step right or down, and in the next cell (40 as 0) for a step left
// or up. Offsets 1 to 39 read as they stand, any other offset by its pixel position. The extra
// cells tested are the walker's own cell and the next, which every test before counted as
// covered, so a walk that never overlapped a solid cell keeps every step it had.
Crossing crossingOf(int32_t cell, int32_t offset, int32_t delta)
{
    if (delta == 0) return {false, 0, false};
    const long long pixel = pixelOf(cell, offset);
    if (delta > 0) {
        const long long read = floorDiv(pixel - 1, CELL_SIZE);
        const bool crosses = pixel - CELL_SIZE * read + delta > CELL_SIZE;
        return {crosses, read + 1, crosses};
    }
    const long long read = floorDiv(pixel, CELL_SIZE);
    const long long next = pixel - CELL_SIZE * read + delta;
    return {next < 1, read - 1, next < 0};
}

bool squareBlocks(long long column, long long row)
{
    return cellBlocks(column, row) || cellBlocks(column + 1, row) || cellBlocks(column, row + 1) ||
           cellBlocks(column + 1, row + 1);
}

// The two cells a step enters on its axis, across the two the walker covers on the other. A
// diagonal step whose box reaches past its cells on both axes at once also tests the corner cell
// ahead, which neither of those tests reaches and which the box then covers.
bool footprintBlocked(const WorldObject& o, int32_t dx, int32_t dy)
{
    const Crossing x = crossingOf(o.cellX, o.offsetX, dx);
    const Crossing y = crossingOf(o.cellY, o.offsetY, dy);
    const long long column = spanStart(o.cellX, o.offsetX), row = spanStart(o.cellY, o.offsetY);
    bool blocked = false;
    if (x.crosses) blocked = blocked || squareBlocks(x.first, row);
    if (y.crosses) blocked = blocked || squareBlocks(column, y.first);
    if (x.reaches && y.reaches) blocked = blocked || squareBlocks(x.first, y.first);
    return blocked;
}

bool overlapsAfterStep(const WorldObject& o, const WorldObject& other, int32_t dx, int32_t dy)
{
    long long ax = pixelOf(o.cellX, o.offsetX) + dx - (pixelOf(other.cellX, other.offsetX) - CELL_SIZE);
    long long ay = pixelOf(o.cellY, o.offsetY) + dy - (pixelOf(other.cellY, other.offsetY) - CELL_SIZE);
    return ax > 0 && ax < 2 * CELL_SIZE && ay > 0 && ay < 2 * CELL_SIZE;
}

// Rows three or more cells away on either axis are never scanned, whatever their offsets.
bool withinThreeCells(const WorldObject& a, const WorldObject& b)
{
    return std::llabs(static_cast<long long>(a.cellX) - b.cellX) < 3 &&
           std::llabs(static_cast<long long>(a.cellY) - b.cellY) < 3;
}

// One axis of a step that may leave the cell. An offset of exactly 40 stays 40 (triggers rely on
// it, and the map test above reads it for what it is): only a step past 40 or below 0 is carried
// into the neighbouring cell.
void stepAxis(int32_t& cell, int32_t& offset, int32_t delta)
{
    long long n = static_cast<long long>(offset) + delta;
    if (n > CELL_SIZE || n < 0) {
        long long p = static_cast<long long>(CELL_SIZE) * cell + n;
        cell = toInt32(p / CELL_SIZE);
        offset = toInt32(p % CELL_SIZE);
    } else {
        offset = toInt32(n);
    }
}

// Counter step of the two-frame walk: frame 1 while the counter runs 1 to 19, frame 2 from 20
// to 41, then the counter starts again, a cycle of 41 passes.
int walkAnimationStep(WorldObject& o)
{
    o.counter = toInt32(static_cast<long long>(o.counter) + 1);
    int frame = o.counter < 20 ? 1 : 2;
    if (o.counter > 40) o.counter = 0;
    return frame;
}

// A person with no such row leaves the sprite as it is.
void showFrame(WorldObject& o, int direction, int frame)
{
    if (const int32_t* sprite = personFrame(o.person, direction, frame)) o.sprite = *sprite;
}

struct WalkCode {
    int32_t motion, dx, dy;
    int direction;
};

const WalkCode WALK_CODES[] = {
    {6, 0, -2, PERSON_UP},     {7, 0, 2, PERSON_DOWN},    {8, -2, 0, PERSON_LEFT},
    {9, 2, 0, PERSON_RIGHT},   {10, -2, -2, PERSON_LEFT}, {11, 2, -2, PERSON_RIGHT},
    {12, -2, 2, PERSON_LEFT},  {13, 2, 2, PERSON_RIGHT},
};

// The most a slide moves the hero across his way: a little less than half a cell.
constexpr long long SLIDE_REACH = 18;

// "slidecorners, 1": a walker's box spans the cell it stands in and the next on each axis, so a
// hero a few pixels into a cell beside a passage two cells wide tests one cell of the wall beside
// it and stands still. The player's hero walking straight (up, down, left or right) whom the map
// alone stops, but who would walk on from the cell before or after across his way, within
// SLIDE_REACH pixels, takes a 2-pixel step toward it instead (his figure still faces the way he
// walks). Objects stop him as before: the slide looks at the map's cells only, and its step is an
// ordinary step, with its contacts and triggers.
bool slideTowardLane(int32_t row, const WalkCode& code)
{
    if (!heroSlides || row != PLAYER_ROW || (code.dx != 0) == (code.dy != 0)) return false;
    const WorldObject& o = objects[row];
    if (!footprintBlocked(o, code.dx, code.dy)) return false;
    const bool vertical = code.dy != 0;
    const long long across = vertical ? pixelOf(o.cellX, o.offsetX) : pixelOf(o.cellY, o.offsetY);
    // The cell as his position spells it: an offset of 40 stays in the cell before the line.
    const long long start = vertical ? pixelOf(o.cellX, 0) : pixelOf(o.cellY, 0);
    // Two pixels into the cell before, or two into the cell after: the nearer first.
    long long targets[2] = {start - 2, start + CELL_SIZE + 2};
    if (targets[1] - across < across - targets[0]) std::swap(targets[0], targets[1]);
    for (const long long target : targets) {
        const long long distance = target - across;
        if (distance == 0 || distance > SLIDE_REACH || distance < -SLIDE_REACH) continue;
        WorldObject lined = o;
        int32_t& cell = vertical ? lined.cellX : lined.cellY;
        int32_t& offset = vertical ? lined.offsetX : lined.offsetY;
        cell = static_cast<int32_t>(floorDiv(target, CELL_SIZE));
        offset = static_cast<int32_t>(target - static_cast<long long>(cell) * CELL_SIZE);
        if (footprintBlocked(lined, code.dx, code.dy)) continue;
        const int32_t step = distance >= 2 ? 2 : distance <= -2 ? -2 : static_cast<int32_t>(distance);
        moveWithCollision(row, vertical ? step : 0, vertical ? 0 : step);
        return true;
    }
    return false;
}

void walk(int32_t row, const WalkCode& code)
{
    int frame = walkAnimationStep(objects[row]);
    if (!slideTowardLane(row, code)) moveWithCollision(row, code.dx, code.dy);
    showFrame(objects[row], code.direction, frame);
}

void blink(WorldObject& o)
{
    if (o.counter == 0) {
        o.sprite = toInt32(static_cast<long long>(o.sprite) + 1);
        o.counter = 30;
    }
    if (o.counter == 15) o.sprite = toInt32(static_cast<long long>(o.sprite) - 1);
    o.counter = toInt32(static_cast<long long>(o.counter) - 1);
}

void follow(int32_t row)
{
    WorldObject& a = objects[row];
    if (!objects.contains(a.target)) return;
    const WorldObject& t = objects[a.target];
    long long dx = pixelOf(t.cellX, t.offsetX) - pixelOf(a.cellX, a.offsetX);
    long long dy = pixelOf(t.cellY, t.offsetY) - pixelOf(a.cellY, a.offsetY);
    int32_t distance = roundToInt(std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy));
    float sx = static_cast<float>(dx) / 40.0f;
    float sy = static_cast<float>(dy) / 40.0f;
    int frame = walkAnimationStep(a);
    if (distance <= FOLLOW_DISTANCE) return;

    if (std::fabs(sx) > std::fabs(sy)) {
        if (sx > 0) showFrame(a, PERSON_RIGHT, frame);
        if (sx < 0) showFrame(a, PERSON_LEFT, frame);
    }
    if (std::fabs(sy) > std::fabs(sx)) {
        if (sy > 0) showFrame(a, PERSON_DOWN, frame);
        if (sy < 0) showFrame(a, PERSON_UP, frame);
    }
    moveObjectBy(row, roundToInt(sx), roundToInt(sy));
    // Closer than a cell the rounded step alone can stall; the nudge uses the distances from
    // before the move.
    if (dx != 0 && std::llabs(dx) < CELL_SIZE) moveObjectBy(row, dx > 0 ? 1 : -1, 0);
    if (dy != 0 && std::llabs(dy) < CELL_SIZE) moveObjectBy(row, 0, dy > 0 ? 1 : -1);
}

// Walks one pixel a pass until blocked, waits, walks back until blocked, waits, and again.
// Code -1 shows the remembered base sprite + 1 on the way back.
void patrol(int32_t row, int32_t dx, int32_t dy, bool changesSprite)
{
    WorldObject& o = objects[row];
    if (changesSprite && o.person == 0) o.person = o.sprite;
    if (o.counter == 0) {
        moveWithCollision(row, dx, dy);
        if (blockedDirection != 0) {
            o.counter = 30;
            if (changesSprite) o.sprite = toInt32(static_cast<long long>(o.person) + 1);
        }
    }
    if (o.counter == 1) {
        moveWithCollision(row, -dx, -dy);
        if (blockedDirection != 0) {
            if (changesSprite) o.sprite = o.person;
            o.counter = -30;
        }
    }
    if (o.counter > 1) --o.counter;
    if (o.counter < 0) ++o.counter;
}

void stepObject(int32_t row)
{
    int32_t motion = objects[row].motion;
    for (const WalkCode& code : WALK_CODES) {
        if (code.motion == motion) {
            walk(row, code);
            return;
        }
    }
    switch (motion) {
    case MOTION_BLINK: blink(objects[row]); break;
    case MOTION_FOLLOW: follow(row); break;
    case -1: patrol(row, 1, 0, true); break;
    case -11: patrol(row, 1, 0, false); break;
    case -2:
    case -12: patrol(row, 0, 1, false); break;
    default: break;
    }
}

}  // namespace

void updateObjects()
{
    // Row 140 (the battle's hit figure) is never moved, whatever its code.
    for (int32_t row = FIRST_MOVING_ROW; row <= LAST_MOVING_ROW; ++row) {
        if (objects[row].motion != 0) stepObject(row);
    }
}

void moveWithCollision(int32_t object, int32_t dx, int32_t dy)
{
    if (!objects.contains(object)) return;
    const int32_t leadingRow = party[1].objectRow;
    if (object == leadingRow) contactObject = 0;

    bool blocked = footprintBlocked(objects[object], dx, dy);
    blockedDirection = 0;
    if (blocked) {
        // Later tests overwrite earlier ones: a blocked diagonal reports its vertical side.
        if (dx > 0) blockedDirection = 1;
        if (dx < 0) blockedDirection = 2;
        if (dy > 0) blockedDirection = 3;
        if (dy < 0) blockedDirection = 4;
    }

    // The object scan reads the table afresh for every row: a trigger's script may move
    // anything, the walker included, before the scan goes on.
    for (int32_t i = FIRST_SCANNED_ROW; i <= LAST_SCANNED_ROW; ++i) {
        const WorldObject& other = objects[i];
        const WorldObject& o = objects[object];
        if (other.motion == MOTION_FOLLOW) continue;
        if (!withinThreeCells(other, o)) continue;
        if (!overlapsAfterStep(o, other, dx, dy)) continue;
        int32_t sprite = other.sprite;
        if (sprite != SPRITE_TRIGGER && sprite != 0 && sprite != SPRITE_TOUCH) {
            // Only the first solid object counts, and none when the map already blocked.
            if (blockedDirection == 0 && i != object) {
                blockedDirection = 5;
                if (object == leadingRow) contactObject = i;
            }
        }
        if (sprite == SPRITE_TOUCH && i != object && object == leadingRow) contactObject = i;
        // A trigger fires on every step attempt of the player that overlaps it, blocked or not.
        if (sprite == SPRITE_TRIGGER && object == PLAYER_ROW) runScript(other.scriptEntry);
    }

    if (blockedDirection == 0) {
        WorldObject& o = objects[object];
        stepAxis(o.cellX, o.offsetX, dx);
        stepAxis(o.cellY, o.offsetY, dy);
    }
    if (object == focusObject) focusCamera(focusObject);
}

void moveObjectBy(int32_t object, int32_t dx, int32_t dy)
{
    if (!objects.contains(object)) return;
    WorldObject& o = objects[object];
    long long px = pixelOf(o.cellX, o.offsetX) + dx;
    long long py = pixelOf(o.cellY, o.offsetY) + dy;
    o.cellX = toInt32(px / CELL_SIZE);
    o.offsetX = toInt32(px % CELL_SIZE);
    o.cellY = toInt32(py / CELL_SIZE);
    o.offsetY = toInt32(py % CELL_SIZE);
}

int32_t getBlockedDirection()
{
    return blockedDirection;
}
