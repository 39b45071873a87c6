// Movement with collision, contact and triggers, the motion codes, and the player walking
// through real passes of the main loop with held arrow keys.
#include <sstream>
#include <string>
#include <vector>

#include "content/content_reading.hpp"
#include "core/state.hpp"
#include "game/main_loop.hpp"
#include "support/game_fixture.hpp"
#include "world/map_file.hpp"
#include "world/motion.hpp"

namespace {

// Checks how world objects step across the tile grid, what stops them, and what a step reports.
// The lower half of the tests calls moveWithCollision and moveObjectBy directly, then
// updateObjects for steps driven by an object's motion code, and at last mainLoopPass with
// scheduled keys, so a failure in the early tests usually explains failures in the later ones.
// Everything passes through shared globals: a test fills mapGrid, objects and party[1].objectRow,
// runs a step, and reads back the object's cell and offset along with blockedDirection and
// contactObject. Because these globals outlive a loop turn, tables that reuse them clear or
// overwrite them before the next case.
constexpr int WALKER = 5;
constexpr int OTHER = 7;
// The lowest tile code that blocks, so a wall built from it also checks the exact boundary with
// the walkable codes.
constexpr int SOLID = LAST_WALKABLE_TILE + 1;

class MotionTest : public GameTest {
  protected:
    // Writes position and sprite alone. Motion, counter, person, target and scriptEntry keep their
    // former values, so a test that places the same row again has to reset objects or set those
    // fields itself. The returned reference points into the shared table, which lets callers go on
    // to set the remaining fields.
    WorldObject& place(int row, int cellX, int cellY, int sprite, int offsetX = 0, int offsetY = 0)
    {
        WorldObject& o = objects[row];
        o.cellX = cellX;
        o.cellY = cellY;
        o.sprite = sprite;
        o.offsetX = offsetX;
        o.offsetY = offsetY;
        return o;
    }

    // Walk frames of a people row: up 11 12 13, down 21 22 23, left 31 32 33, right 41 42 43.
    void setWalkFrames(int row)
    {
        // The tens digit tells the direction and the units digit the frame, so an expected sprite
        // of 42 reads as facing right, frame 2.
        for (int direction = PERSON_UP; direction <= PERSON_RIGHT; ++direction)
            for (int frame = 1; frame <= 3; ++frame) *personFrame(row, direction, frame) = 10 * (direction + 1) + frame;
    }

    // The 40LL makes the sum 64 bits wide. Two forms give the same pixel (cell 10 at offset 40 and
    // cell 11 at offset 0 are both 440), so tests that care which form was stored compare cell and
    // offset instead.
    static long long pixelX(int row) { return 40LL * objects[row].cellX + objects[row].offsetX; }
    static long long pixelY(int row) { return 40LL * objects[row].cellY + objects[row].offsetY; }
};

// ---- The map test of moveWithCollision -------------------------------------------------------

TEST_F(MotionTest, FootprintTestsTheCellsAheadOnlyWhenLeavingOneToForty)
{
    struct Case {
        const char* name;
        int cellX, cellY, offsetX, offsetY, dx, dy;
        int solidX, solidY, code;  // one cell given a tile code (solidX -1: none)
        // Blocked is 0 for a step that was made, 1 for right, 2 for left, 3 for down and 4 for up.
        // A refused diagonal reports its vertical part, even when the wall stands only to the
        // side.
        int blocked, endCellX, endOffsetX, endCellY, endOffsetY;
    };
    // The tested footprint is two cells by two, whatever the other offset is. From cell 10 at
    // offset 40 a step to 42 covers pixels 442 to 481, which is columns 11 and 12; with offsetY 0
    // the box lies in row 10 alone, yet a solid cell at (12, 11) still refuses the step. A refused
    // step leaves both axes as they were, so nothing slides along a wall.
    const Case cases[] = {
        {"38 to 40 tests nothing", 10, 10, 38, 0, 2, 0, 11, 10, SOLID, 0, 10, 40, 10, 0},
        {"40 to 42 free moves into the next cell", 10, 10, 40, 0, 2, 0, -1, 0, 0, 0, 11, 2, 10, 0},
        {"40 to 42 against the next column", 10, 10, 40, 0, 2, 0, 11, 10, SOLID, 1, 10, 40, 10, 0},
        {"40 to 42 against the far lower cell", 10, 10, 40, 0, 2, 0, 12, 11, SOLID, 1, 10, 40, 10, 0},
        {"code 7 is walkable", 10, 10, 40, 0, 2, 0, 11, 10, 7, 0, 11, 2, 10, 0},
        {"code 8 blocks", 10, 10, 40, 0, 2, 0, 12, 10, 8, 1, 10, 40, 10, 0},
        {"1 to -1 against the lower left cell", 10, 10, 1, 0, -2, 0, 9, 11, SOLID, 2, 10, 1, 10, 0},
        {"2 to 0 tests the object's own column", 10, 10, 2, 0, -2, 0, 10, 11, SOLID, 2, 10, 2, 10, 0},
        {"2 to 0 free stays in the cell at 0", 10, 10, 2, 0, -2, 0, -1, 0, 0, 0, 10, 0, 10, 0},
        {"0 to -2 free moves into the cell before", 10, 10, 0, 0, -2, 0, -1, 0, 0, 0, 9, 38, 10, 0},
        {"40 to 42 down against the far row", 10, 10, 0, 40, 0, 2, 11, 12, SOLID, 3, 10, 0, 10, 40},
        {"1 to -1 up against the row above", 10, 10, 0, 1, 0, -2, 11, 9, SOLID, 4, 10, 0, 10, 1},
        {"38 to 40 down tests nothing", 10, 10, 0, 38, 0, 2, 10, 12, SOLID, 0, 10, 0, 10, 40},
        {"diagonal blocked only upward: no sliding", 10, 10, 10, 0, 2, -2, 10, 9, SOLID, 4, 10, 10, 10, 0},
        {"diagonal blocked only sideways reports down", 10, 10, 40, 10, 2, 2, 12, 10, SOLID, 3, 10, 40, 10, 10},
        {"past the right edge of the grid is solid", 169, 10, 40, 0, 2, 0, -1, 0, 0, 1, 169, 40, 10, 0},
        {"past the left edge of the grid is solid", 0, 10, 0, 0, -2, 0, -1, 0, 0, 2, 0, 0, 10, 0},
        {"past the top edge of the grid is solid", 10, 0, 0, 0, 0, -2, -1, 0, 0, 4, 10, 0, 0, 0},
        {"past the bottom edge of the grid is solid", 10, 169, 0, 40, 0, 2, -1, 0, 0, 3, 10, 0, 169, 40},
        {"a walker far off the grid is held", -5000, 2000000000, 0, 0, 2, -2, -1, 0, 0, 4, -5000, 0, 2000000000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A wall left from the case before would otherwise decide this one.
        mapGrid = {};
        if (c.solidX >= 0) mapGrid[c.solidX][c.solidY] = c.code;
        place(WALKER, c.cellX, c.cellY, 3, c.offsetX, c.offsetY);
        // 99 is no outcome of a step, so a case that expects 0 proves that the call itself wrote
        // it.
        blockedDirection = 99;
        moveWithCollision(WALKER, c.dx, c.dy);
        EXPECT_EQ(blockedDirection, c.blocked);
        EXPECT_EQ(getBlockedDirection(), c.blocked);
        EXPECT_EQ(objects[WALKER].cellX, c.endCellX);
        EXPECT_EQ(objects[WALKER].offsetX, c.endOffsetX);
        EXPECT_EQ(objects[WALKER].cellY, c.endCellY);
        EXPECT_EQ(objects[WALKER].offsetY, c.endOffsetY);
    }
}

// A walker on a whole cell (offset 0, as an object file, warp, --start or moveObjectBy leave it)
// covers that cell alone: its step right or down is tested as the same pixel at offset 40 of the
// cell before, and a step left or up from 40 as offset 0 of the next cell, so no step enters a
// solid cell untested. An offset of exactly 40 still stays 40.
TEST_F(MotionTest, AWalkerOnAWholeCellNeverStepsIntoASolidCell)
{
    // End positions are held as cell and offset because the rule under test depends on the form:
    // cell 10 at 40 and cell 11 at 0 share a pixel but are stored differently.
    struct Case {
        const char* name;
        int cellX, cellY, offsetX, offsetY, dx, dy;
        int solidX, solidY;  // one solid cell (solidX -1: none)
        int blocked, endCellX, endOffsetX, endCellY, endOffsetY;
    };
    // For a step right from cell 10 at 0, pixel 400 is read as cell 9 at 40, so the step to 402
    // tests columns 10 and 11 in rows 10 and 11. That is why a solid (11, 11) refuses it while a
    // solid (12, 10) does not. The edge cases fix the grid's last column at 170: from 169 at 0 the
    // box reaches 170 and may go, from 170 at 0 it would reach 171 and is held.
    const Case cases[] = {
        {"0 right into the cell beside", 10, 10, 0, 0, 2, 0, 11, 10, 1, 10, 0, 10, 0},
        {"0 down into the cell below", 10, 10, 0, 0, 0, 2, 10, 11, 3, 10, 0, 10, 0},
        {"0 left into the cell beside", 10, 10, 0, 0, -2, 0, 9, 10, 2, 10, 0, 10, 0},
        {"0 up into the cell above", 10, 10, 0, 0, 0, -2, 10, 9, 4, 10, 0, 10, 0},
        {"0 right: the lower row counts as at 40 in the cell before", 10, 10, 0, 0, 2, 0, 11, 11, 1, 10, 0, 10, 0},
        {"0 down: the right column counts as at 40 in the row above", 10, 10, 0, 0, 0, 2, 11, 11, 3, 10, 0, 10, 0},
        {"0 right free walks on", 10, 10, 0, 0, 2, 0, -1, 0, 0, 10, 2, 10, 0},
        {"0 down free walks on", 10, 10, 0, 0, 0, 2, -1, 0, 0, 10, 0, 10, 2},
        {"0 right past a solid cell two ahead", 10, 10, 0, 0, 2, 0, 12, 10, 0, 10, 2, 10, 0},
        {"0 down-right into the corner cell", 10, 10, 0, 0, 2, 2, 11, 11, 3, 10, 0, 10, 0},
        {"40 left into the cell it stands beside", 10, 10, 40, 0, -2, 0, 10, 10, 2, 10, 40, 10, 0},
        {"40 up into the row it stands below", 10, 10, 0, 40, 0, -2, 10, 10, 4, 10, 0, 10, 40},
        {"40 left free walks on", 10, 10, 40, 0, -2, 0, -1, 0, 0, 10, 38, 10, 0},
        {"38 to 40 stays 40 beside a solid cell beyond", 10, 10, 38, 10, 2, 0, 12, 10, 0, 10, 40, 10, 10},
        {"38 to 40 down stays 40", 10, 10, 10, 38, 0, 2, 10, 12, 0, 10, 10, 10, 40},
        {"40 to 42 carries into the next cell", 10, 10, 40, 10, 2, 0, -1, 0, 0, 11, 2, 10, 10},
        {"diagonal from 40, 40 into the corner cell ahead", 10, 10, 40, 40, 2, 2, 12, 12, 3, 10, 40, 10, 40},
        {"diagonal from 0, 0 into the corner cell behind", 10, 10, 0, 0, -2, -2, 9, 9, 4, 10, 0, 10, 0},
        {"diagonal from 2, 2 to a whole cell beside a solid corner", 10, 10, 2, 2, -2, -2, 9, 9, 0, 10, 0, 10, 0},
        {"diagonal up-right into the corner cell", 10, 10, 40, 0, 2, -2, 12, 9, 4, 10, 40, 10, 0},
        {"diagonal from 40, 40 with the corner free", 10, 10, 40, 40, 2, 2, -1, 0, 0, 11, 2, 11, 2},
        {"an offset of 80 is read in its own cell", 10, 10, 80, 0, 2, 0, 13, 10, 1, 10, 80, 10, 0},
        {"column 0 at 0 walks right: the cell before is not tested", 0, 10, 0, 0, 2, 0, -1, 0, 0, 0, 2, 10, 0},
        {"row 0 at 0 walks down: the row before is not tested", 10, 0, 0, 0, 0, 2, -1, 0, 0, 10, 0, 0, 2},
        {"column 0 at 0 is held at the left edge", 0, 10, 0, 0, -2, 0, -1, 0, 2, 0, 0, 10, 0},
        {"40 in the column before 0 is held at the left edge", -1, 10, 40, 0, -2, 0, -1, 0, 2, -1, 40, 10, 0},
        {"40 in the row before 0 is held at the top edge", 10, -1, 0, 40, 0, -2, -1, 0, 4, 10, 0, -1, 40},
        {"the last column at 0 is held at the right edge", 170, 10, 0, 0, 2, 0, -1, 0, 1, 170, 0, 10, 0},
        {"the column before the last at 0 walks right", 169, 10, 0, 0, 2, 0, -1, 0, 0, 169, 2, 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mapGrid = {};
        if (c.solidX >= 0) mapGrid[c.solidX][c.solidY] = SOLID;
        place(WALKER, c.cellX, c.cellY, 3, c.offsetX, c.offsetY);
        moveWithCollision(WALKER, c.dx, c.dy);
        EXPECT_EQ(blockedDirection, c.blocked);
        EXPECT_EQ(objects[WALKER].cellX, c.endCellX);
        EXPECT_EQ(objects[WALKER].offsetX, c.endOffsetX);
        EXPECT_EQ(objects[WALKER].cellY, c.endCellY);
        EXPECT_EQ(objects[WALKER].offsetY, c.endOffsetY);
    }
}

// ---- The object scan -------------------------------------------------------------------------

TEST_F(MotionTest, ObjectsBlockWhenTheNewDistanceIsBelowACellOnBothAxes)
{
    // The distance is measured from the new position, not the old. An object at 441 is 41 away
    // before the step and 39 after, so it blocks; one at 361 overlaps before the step but is 41
    // away after, so the walker can leave it. One at 363 is still 39 away after the step and holds
    // him, although he is moving off. The last two cases lie within 40 pixels but three cells off
    // by their cell fields, and those fields decide whether a row is looked at.
    struct Case {
        const char* name;
        int cellX, cellY, offsetX, offsetY, sprite, motion;  // the other object
        int blocked, contact;
        bool moved;
    };
    // The walker stands at pixel (400, 400) and steps 2 to the right.
    const Case cases[] = {
        {"39 to the right: 37 after the step", 10, 10, 39, 0, 3, 0, 5, OTHER, false},
        {"42 to the right: exactly 40 after the step", 11, 10, 2, 0, 3, 0, 0, 0, true},
        {"41 to the right", 11, 10, 1, 0, 3, 0, 5, OTHER, false},
        {"39 to the left: 41 after the step", 9, 10, 1, 0, 3, 0, 0, 0, true},
        {"38 to the left: exactly 40 after the step", 9, 10, 2, 0, 3, 0, 0, 0, true},
        {"37 to the left: 39 after the step", 9, 10, 3, 0, 3, 0, 5, OTHER, false},
        {"39 below", 10, 10, 0, 39, 3, 0, 5, OTHER, false},
        {"exactly 40 below", 10, 11, 0, 0, 3, 0, 0, 0, true},
        {"39 below and 39 to the left", 9, 10, 1, 39, 3, 0, 0, 0, true},
        {"a touch object is walked into", 10, 10, 39, 0, SPRITE_TOUCH, 0, 0, OTHER, true},
        {"a sprite of 0 is nothing", 10, 10, 39, 0, 0, 0, 0, 0, true},
        {"a trigger does not block", 10, 10, 39, 0, SPRITE_TRIGGER, 0, 0, 0, true},
        {"a follower is walked through", 10, 10, 39, 0, 3, 100, 0, 0, true},
        {"a negative sprite other than the trigger blocks", 10, 10, 39, 0, -4, 0, 5, OTHER, false},
        {"three cells away is never scanned", 13, 10, -81, 0, 3, 0, 0, 0, true},
        {"three rows away is never scanned", 10, 13, 39, -120, 3, 0, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Needed because place() does not touch motion: the 100 of the follower case would stay on
        // the row, and so would a stale position.
        objects = {};
        place(WALKER, 10, 10, 3);
        WorldObject& other = place(OTHER, c.cellX, c.cellY, c.sprite, c.offsetX, c.offsetY);
        other.motion = c.motion;
        // Contact is recorded just for the row named here, so without this line contactObject
        // would keep the 99 set below.
        party[1].objectRow = WALKER;
        contactObject = 99;
        moveWithCollision(WALKER, 2, 0);
        EXPECT_EQ(blockedDirection, c.blocked);
        EXPECT_EQ(contactObject, c.contact);
        EXPECT_EQ(pixelX(WALKER), c.moved ? 402 : 400);
        EXPECT_EQ(pixelY(WALKER), 400);
    }
}

// The block itself is reported for any mover, but contactObject belongs to the leading row. A
// walker elsewhere in the world must not replace what the leading row is touching.
TEST_F(MotionTest, ContactIsRecordedOnlyForTheLeadingRow)
{
    place(WALKER, 10, 10, 3);
    place(OTHER, 10, 10, 4, 39, 0);
    party[1].objectRow = PLAYER_ROW;
    contactObject = 99;
    moveWithCollision(WALKER, 2, 0);
    EXPECT_EQ(blockedDirection, 5);
    EXPECT_EQ(contactObject, 99);  // neither set nor cleared

    // The refused step left the walker at pixel 400, so the same overlap is tried again, this time
    // with an object that lets him pass.
    objects[OTHER].sprite = SPRITE_TOUCH;
    moveWithCollision(WALKER, 2, 0);
    EXPECT_EQ(blockedDirection, 0);
    EXPECT_EQ(contactObject, 99);
}

// The object would be 28 pixels away after the step and would block by itself. The map test comes
// first and ends the attempt with its own code, 1, and the leading row's old contact is cleared to
// 0 rather than set to the object.
TEST_F(MotionTest, MapBlockLeavesNoObjectContact)
{
    mapGrid[11][10] = SOLID;
    place(WALKER, 10, 10, 3, 40, 0);
    place(OTHER, 11, 10, 4, 30, 0);  // 30 pixels ahead
    party[1].objectRow = WALKER;
    contactObject = 99;
    moveWithCollision(WALKER, 2, 0);
    EXPECT_EQ(blockedDirection, 1);
    EXPECT_EQ(contactObject, 0);
}

// The scan goes up through the rows and does not stop at a solid object. A solid one is recorded
// if no solid one came before it, while a touch object replaces whatever is recorded. So with rows
// 12 and 40, solid then touch gives 40, and two solid objects give the lower row.
TEST_F(MotionTest, FirstSolidObjectAndLastTouchObjectInScanOrderCount)
{
    struct Case {
        const char* name;
        int firstRow, firstSprite, secondRow, secondSprite;
        int contact;
    };
    const Case cases[] = {
        {"two solid objects: the lower row", -20, 3, 30, 4, -20},
        {"two touch objects: the higher row", 12, SPRITE_TOUCH, 40, SPRITE_TOUCH, 40},
        {"solid then touch: the touch object", 12, 3, 40, SPRITE_TOUCH, 40},
        {"touch then solid: the solid object", 12, SPRITE_TOUCH, 40, 3, 40},
        {"the scan reaches row 140", -100, SPRITE_TOUCH, HIT_ROW, SPRITE_TOUCH, HIT_ROW},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        objects = {};
        place(WALKER, 10, 10, 3);
        // Both objects overlap the step, at 37 pixels and at 28 by 10, so scan order alone decides
        // the contact and not which of them is nearer.
        place(c.firstRow, 10, 10, c.firstSprite, 39, 0);
        place(c.secondRow, 10, 10, c.secondSprite, 30, 10);
        party[1].objectRow = WALKER;
        moveWithCollision(WALKER, 2, 0);
        EXPECT_EQ(contactObject, c.contact);
    }

    // Rows outside -100 to 140 are not part of the scan.
    objects = {};
    place(WALKER, 10, 10, 3);
    // Both rows can hold an object and both would block at 37 pixels; their row numbers alone keep
    // them out.
    place(-101, 10, 10, 3, 39, 0);
    place(141, 10, 10, 3, 39, 0);
    moveWithCollision(WALKER, 2, 0);
    EXPECT_EQ(blockedDirection, 0);
}

// No object stands near, so the old contact has nothing to confirm it and a free step writes 0
// over the 99.
TEST_F(MotionTest, LeadingRowLosesItsContactWhenItStepsFree)
{
    place(WALKER, 10, 10, 3);
    party[1].objectRow = WALKER;
    contactObject = 99;
    moveWithCollision(WALKER, 0, -2);
    EXPECT_EQ(contactObject, 0);
    EXPECT_EQ(pixelY(WALKER), 398);
}

// -256 and 256 are the first rows beyond either end of the table, and 1 << 30 is far outside. The
// 7 must survive, which shows that the call returns before it writes any outcome.
TEST_F(MotionTest, BadRowsMoveNothing)
{
    for (int row : {-256, 256, 1 << 30}) {
        blockedDirection = 7;
        moveWithCollision(row, 2, 0);
        moveObjectBy(row, 2, 0);
        EXPECT_EQ(blockedDirection, 7);
    }
}

TEST_F(MotionTest, CameraFollowsTheFocusObjectAfterEveryAttempt)
{
    openScreen();
    minimumpx = minimumpy = 0;
    // View positions are zero or negative, so the range runs from 0 down to -5000. It is wide
    // enough that the limits do not alter the expected values.
    maxpx = maxpy = -5000;
    place(WALKER, 20, 15, 3, 38, 0);
    focusObject = WALKER;
    moveWithCollision(WALKER, 2, 0);
    // The step ends at 20 * 40 + 40 = 840. The view is set so that the focus object lies 320
    // pixels right of and 240 below its corner, which gives -520 and -360.
    EXPECT_EQ(PvPVarX, -(840 - 320));
    EXPECT_EQ(PvPVarY, -(600 - 240));
    EXPECT_EQ(lastFocusedObject, WALKER);

    // A blocked attempt re-focuses too.
    mapGrid[21][15] = SOLID;
    // The walker does not move in the next attempt, so the view has to be spoiled first; otherwise
    // an unchanged value could not be told from a fresh one.
    PvPVarX = PvPVarY = 0;
    moveWithCollision(WALKER, 2, 0);
    EXPECT_EQ(blockedDirection, 1);
    EXPECT_EQ(PvPVarX, -(840 - 320));

    // Other rows leave the camera alone.
    PvPVarX = 0;
    // The focus is still on WALKER, so this row's step must leave the zero in place.
    place(OTHER, 30, 30, 3);
    moveWithCollision(OTHER, 2, 0);
    EXPECT_EQ(PvPVarX, 0);
}

// ---- moveObjectBy ----------------------------------------------------------------------------

TEST_F(MotionTest, MoveObjectByNormalisesWithTruncatingDivision)
{
    // The position is taken as one pixel value, then split by division that truncates toward zero.
    // Cell 2 at 30 moved by 15 is 125, which gives cell 3 and offset 5. From 0, a move of -85
    // gives cell -2 and offset -5, so cell and offset still add up to the right pixel below zero.
    // Unlike moveWithCollision, an offset of 40 does not survive, even for a move of 0.
    struct Case {
        int cellX, offsetX, dx;
        int endCellX, endOffsetX;
    };
    const Case cases[] = {
        {2, 30, 15, 3, 5},
        {3, 40, 0, 4, 0},      // an offset of 40 is carried here
        {3, 0, -1, 2, 39},
        {0, 0, -5, 0, -5},     // a negative position keeps a negative offset
        {1, 0, -45, 0, -5},
        {0, 0, -85, -2, -5},
        {170, 39, 81, 173, 0}, // no test at all, not even of the grid
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cellX << " " << c.offsetX << " by " << c.dx);
        // The second case ends in cell (4, 4), so it also shows that a solid cell does not stop
        // this move.
        mapGrid[4][4] = SOLID;
        // The same numbers go into both axes, so a case checks the row arithmetic together with
        // the column arithmetic.
        place(WALKER, c.cellX, c.cellX, 3, c.offsetX, c.offsetX);
        focusObject = WALKER;
        PvPVarX = 77;
        moveObjectBy(WALKER, c.dx, c.dx);
        EXPECT_EQ(objects[WALKER].cellX, c.endCellX);
        EXPECT_EQ(objects[WALKER].offsetX, c.endOffsetX);
        EXPECT_EQ(objects[WALKER].cellY, c.endCellX);
        EXPECT_EQ(objects[WALKER].offsetY, c.endOffsetX);
        EXPECT_EQ(PvPVarX, 77);  // no camera update
    }
}

// ---- Motion codes ----------------------------------------------------------------------------

TEST_F(MotionTest, WalkCodesStepTwoPixelsAndShowTheirDirection)
{
    struct Case {
        // Codes 6 to 9 are up, down, left and right, and 10 to 13 the diagonals. A diagonal shows
        // the sideways frame: code 10 goes up and left with sprite 31, not 11.
        int motion, dx, dy, sprite;
    };
    const Case cases[] = {
        {6, 0, -2, 11}, {7, 0, 2, 21},  {8, -2, 0, 31},  {9, 2, 0, 41},
        {10, -2, -2, 31}, {11, 2, -2, 41}, {12, -2, 2, 31}, {13, 2, 2, 41},
    };
    setWalkFrames(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "motion " << c.motion);
        WorldObject& o = place(WALKER, 10, 10, 3, 20, 20);
        o.motion = c.motion;
        // Picks the people row that setWalkFrames(2) filled; the walk frames are looked up through
        // it.
        o.person = 2;
        o.counter = 0;
        updateObjects();
        EXPECT_EQ(pixelX(WALKER), 420 + c.dx);
        EXPECT_EQ(pixelY(WALKER), 420 + c.dy);
        EXPECT_EQ(o.sprite, c.sprite);
        EXPECT_EQ(o.counter, 1);
    }
}

// One cycle is 19 passes of frame 1 and 22 of frame 2; frame 3 does not appear. The change comes
// on the pass that brings the counter to 20, and the counter goes back to 0 on pass 41, so pass 42
// starts again at 1. The 83 passes cover two full cycles and the start of a third.
TEST_F(MotionTest, WalkAnimationCyclesEveryFortyOnePasses)
{
    setWalkFrames(2);
    WorldObject& o = place(WALKER, 10, 10, 3);
    o.motion = 9;
    o.person = 2;
    for (int pass = 1; pass <= 83; ++pass) {
        updateObjects();
        int phase = (pass - 1) % 41 + 1;
        ASSERT_EQ(o.sprite, phase < 20 ? 41 : 42) << "pass " << pass;
        ASSERT_EQ(o.counter, phase == 41 ? 0 : phase) << "pass " << pass;
    }
    // A step is made on each of the 83 passes, so neither the frame change nor the counter's reset
    // costs one.
    EXPECT_EQ(pixelX(WALKER), 400 + 2 * 83);
}

// Code 13 goes down and right. The wall lies only to the side, but the whole diagonal step is
// refused, so pixelY stays at 400 too. The counter starts at 19 so that this single pass reaches
// 20 and must show frame 2, although nobody moved.
TEST_F(MotionTest, BlockedWalkerStillAnimates)
{
    setWalkFrames(2);
    mapGrid[11][10] = SOLID;
    WorldObject& o = place(WALKER, 10, 10, 3, 40, 0);
    o.motion = 13;
    o.person = 2;
    o.counter = 19;
    updateObjects();
    EXPECT_EQ(pixelX(WALKER), 440);
    EXPECT_EQ(pixelY(WALKER), 400);
    EXPECT_EQ(o.sprite, 42);
    EXPECT_EQ(o.counter, 20);
}

// None of these values names a people row, so no frame may be looked up. The step is still made,
// from 400 to 402: a bad person value costs the animation and not the movement.
TEST_F(MotionTest, WalkerWithoutAPeopleRowKeepsItsSprite)
{
    for (int person : {0, 11, -5}) {
        WorldObject& o = place(WALKER, 10, 10, 3);
        o.motion = 7;
        o.person = person;
        updateObjects();
        EXPECT_EQ(o.sprite, 3);
        EXPECT_EQ(pixelY(WALKER), 402);
    }
}

// The first pass already shows the other sprite: passes 1 to 15 give 8, passes 16 to 30 give 7,
// and pass 31 is 8 again. The object keeps its place throughout.
TEST_F(MotionTest, BlinkAlternatesEveryFifteenPasses)
{
    WorldObject& o = place(WALKER, 10, 10, 7);
    o.motion = 60;
    for (int pass = 1; pass <= 61; ++pass) {
        updateObjects();
        int phase = (pass - 1) % 30 + 1;
        ASSERT_EQ(o.sprite, phase <= 15 ? 8 : 7) << "pass " << pass;
    }
    EXPECT_EQ(pixelX(WALKER), 400);
}

// The follower moves by straight-line distance, not by the sum of both axes: 20 and 20 stays while
// 30 and 10 moves, though both add up to 40. A move is the difference divided by 40 and rounded,
// with a further pixel toward the target on a short axis. For 30 right and 10 down, 0.75 rounds to
// 1 and becomes 2, and 0.25 rounds to 0 and becomes 1. The longer axis picks the facing, so 42
// right and 30 up shows 41.
TEST_F(MotionTest, FollowerClosesInOnItsTarget)
{
    struct Case {
        const char* name;
        int dx, dy;           // target minus follower, in pixels
        int moveX, moveY;
        int sprite;           // 3 when unchanged
    };
    const Case cases[] = {
        {"25 away stays", 25, 0, 0, 0, 3},
        {"20 right 20 down (28) stays", 20, 20, 0, 0, 3},
        {"100 right: 2.5 rounds to 2", 100, 0, 2, 0, 41},
        {"35 right: 0.875 rounds to 1, plus 1", 35, 0, 2, 0, 41},
        {"100 left: -2.5 rounds to -2", -100, 0, -2, 0, 31},
        {"60 down", 0, 60, 0, 2, 21},
        {"35 up", 0, -35, 0, -2, 11},
        {"30 right 10 down (32)", 30, 10, 2, 1, 41},
        {"40 right 40 down: equal, sprite kept, no nudge", 40, 40, 1, 1, 3},
        {"42 right 30 up", 42, -30, 1, -2, 41},
    };
    setWalkFrames(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        objects = {};
        // Followers ignore walls and objects.
        for (auto& column : mapGrid)
            for (int32_t& cell : column) cell = SOLID;
        WorldObject& follower = place(WALKER, 10, 10, 3, 20, 20);
        follower.motion = 100;
        follower.target = OTHER;
        follower.person = 2;
        // A solid object halfway to the target would stop an ordinary walker, so it shows that
        // followers skip the object scan as well as the walls.
        place(12, 10, 10, 4, 20 + c.dx / 2, 20 + c.dy / 2);
        place(OTHER, 0, 0, 3);
        // Used as a way to put the target at a pixel: from (0, 0) the move is split into cell and
        // offset, so a case can be written as a plain pixel difference.
        moveObjectBy(OTHER, 420 + c.dx, 420 + c.dy);
        updateObjects();
        EXPECT_EQ(pixelX(WALKER), 420 + c.moveX);
        EXPECT_EQ(pixelY(WALKER), 420 + c.moveY);
        EXPECT_EQ(objects[WALKER].sprite, c.sprite);
        // The counter moves on in the cases that stay put as well.
        EXPECT_EQ(objects[WALKER].counter, 1);
    }
}

TEST_F(MotionTest, FollowerOfARowOutsideTheTableDoesNothing)
{
    // The last value is the smallest int. It is written as a subtraction because 2147483648 does
    // not fit an int, so negating it would not give an int constant.
    for (int target : {-256, 256, -2147483647 - 1}) {
        WorldObject& o = place(WALKER, 10, 10, 3);
        o.motion = 100;
        o.target = target;
        o.counter = 5;
        updateObjects();
        EXPECT_EQ(pixelX(WALKER), 400);
        // The 5 is left alone, so the row is turned down before the counter is touched, unlike a
        // follower that is merely close enough.
        EXPECT_EQ(o.counter, 5);
    }
}

TEST_F(MotionTest, PatrolsWalkUntilBlockedWaitAndTurn)
{
    struct Case {
        int motion;
        // Codes -1 and -11 patrol sideways, -2 and -12 up and down. Of the four, -1 alone switches
        // between two sprites when it turns.
        bool vertical, changesSprite;
    };
    const Case cases[] = {{-1, false, true}, {-11, false, false}, {-2, true, false}, {-12, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "motion " << c.motion);
        mapGrid = {};
        objects = {};
        // A corridor of one cell: walls two cells ahead and one behind.
        if (c.vertical) {
            mapGrid[10][12] = mapGrid[10][9] = SOLID;
        } else {
            // At offset 40 the box lies in column 11; one pixel more would reach into column 12,
            // so that wall ends the outward walk at exactly 40.
            mapGrid[12][10] = mapGrid[9][10] = SOLID;
        }
        WorldObject& o = place(WALKER, 10, 10, 20);
        o.motion = c.motion;
        // These name the moving axis and the still one, so one set of checks serves both
        // directions. They refer to the object's own fields and show the new values after each
        // pass.
        int32_t& along = c.vertical ? o.offsetY : o.offsetX;
        int32_t& across = c.vertical ? o.offsetX : o.offsetY;
        // Entry 0 holds the state before the first pass, so offsets[n] is the offset after pass n.
        std::vector<int> offsets{0}, sprites{20};
        for (int pass = 1; pass <= 140; ++pass) {
            updateObjects();
            offsets.push_back(along);
            sprites.push_back(o.sprite);
            ASSERT_EQ(across, 0);
            ASSERT_EQ(o.cellX, 10);
            ASSERT_EQ(o.cellY, 10);
        }
        int turned = c.changesSprite ? 21 : 20;
        // Out 1 pixel a pass to 40; pass 41 is blocked; 28 passes of waiting.
        EXPECT_EQ(offsets[40], 40);
        EXPECT_EQ(sprites[40], 20);
        EXPECT_EQ(offsets[41], 40);
        // The sprite turns on the blocked pass itself, so the object already faces back while it
        // waits.
        EXPECT_EQ(sprites[41], turned);
        EXPECT_EQ(offsets[69], 40);
        // Back from pass 70 to 1 at pass 108; pass 109 is blocked; 29 passes of waiting.
        EXPECT_EQ(offsets[70], 39);
        EXPECT_EQ(sprites[70], turned);
        EXPECT_EQ(offsets[108], 1);
        EXPECT_EQ(offsets[109], 1);
        EXPECT_EQ(sprites[109], 20);
        EXPECT_EQ(offsets[138], 1);
        EXPECT_EQ(offsets[139], 2);
        // Code -1 uses person to remember its first sprite, 20, and shows that or the next one,
        // 21. The other patrols leave the field at 0.
        EXPECT_EQ(o.person, c.changesSprite ? 20 : 0);
    }
}

// A person value that is not 0 counts as the remembered base. The turned sprite is then 33 + 1 =
// 34 and not 20 + 1, and 33 is not overwritten by the sprite now shown. Remembering it again after
// a turn would make the sprite climb.
TEST_F(MotionTest, HorizontalPatrolRemembersItsBaseSpriteOnce)
{
    mapGrid[11][10] = SOLID;
    WorldObject& o = place(WALKER, 10, 10, 20, 40, 0);
    o.motion = -1;
    o.person = 33;  // already remembered
    updateObjects();
    EXPECT_EQ(o.sprite, 34);
    EXPECT_EQ(o.person, 33);
    EXPECT_EQ(o.counter, 29);
}

TEST_F(MotionTest, OtherCodesDoNothing)
{
    // The list sits close around the codes in use: 5 and 14 beside 6 to 13, 59 and 61 beside 60,
    // 99 and 101 beside 100, and -3 and -10 beside the patrols.
    for (int motion : {1, 5, 14, 59, 61, 99, 101, -3, -10}) {
        SCOPED_TRACE(testing::Message() << "motion " << motion);
        WorldObject& o = place(WALKER, 10, 10, 7);
        o.motion = motion;
        // place() leaves counter and person alone, so they are set here for the checks below to
        // mean anything.
        o.counter = 0;
        o.person = 0;
        for (int pass = 0; pass < 5; ++pass) updateObjects();
        EXPECT_EQ(pixelX(WALKER), 400);
        EXPECT_EQ(pixelY(WALKER), 400);
        EXPECT_EQ(o.sprite, 7);
        EXPECT_EQ(o.counter, 0);
        EXPECT_EQ(o.person, 0);
    }
}

TEST_F(MotionTest, RowsMinusHundredToHundredThirtyNineMove)
{
    struct Case {
        int row;
        bool moves;
    };
    // Movement ends one row before the collision scan does: HIT_ROW can block or be touched by
    // others but does not move by its own motion code.
    const Case cases[] = {{-101, false}, {-100, true}, {PLAYER_ROW, true}, {139, true}, {HIT_ROW, false}, {141, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row);
        objects = {};
        WorldObject& o = place(c.row, 10, 10, 3);
        o.motion = 9;
        updateObjects();
        EXPECT_EQ(pixelX(c.row), c.moves ? 402 : 400);
    }
}

// ---- Walking through the main loop -----------------------------------------------------------

class PlayerWalkTest : public MotionTest {
  protected:
    // The base set-up has to run first, since the lines after it fill the tables for this test.
    // The player starts at pixel (80, 80) and is the leading row, so his steps record contacts.
    void SetUp() override
    {
        MotionTest::SetUp();
        openScreen();
        setWalkFrames(1);
        party[1].objectRow = PLAYER_ROW;
        place(PLAYER_ROW, 2, 2, 41);
    }

    void passes(int count)
    {
        for (int i = 0; i < count; ++i) mainLoopPass();
    }
};

// A pass moves the objects before it reads the keys. Pass 1 therefore sets motion 9 without a
// step, and pass 6 still makes a step before it sees the release. That leaves five steps of 2
// pixels, from 80 to 90, and motion 0 afterwards.
TEST_F(PlayerWalkTest, HeldArrowWalksFromThePassAfterItIsSeen)
{
    pressKeyAt(0, KEY_RIGHT);
    releaseKeyAt(5, KEY_RIGHT);  // seen released by the sixth pass's key actions
    passes(1);
    EXPECT_EQ(pixelX(PLAYER_ROW), 80);
    EXPECT_EQ(objects[PLAYER_ROW].motion, 9);
    passes(7);
    EXPECT_EQ(pixelX(PLAYER_ROW), 90);  // passes 2 to 6 stepped
    EXPECT_EQ(pixelY(PLAYER_ROW), 80);
    EXPECT_EQ(objects[PLAYER_ROW].motion, 0);
}

TEST_F(PlayerWalkTest, WalkingIntoAWallStopsAtOffsetForty)
{
    // At offset 40 his box fills column 3; a step to 42 would reach column 4. Twenty steps bring
    // him there by pass 21, and the remaining passes are refused.
    mapGrid[4][2] = SOLID;
    pressKeyAt(0, KEY_RIGHT);
    passes(40);
    EXPECT_EQ(objects[PLAYER_ROW].cellX, 2);
    EXPECT_EQ(objects[PLAYER_ROW].offsetX, 40);
    EXPECT_EQ(objects[PLAYER_ROW].offsetY, 0);
    // Key actions clear the outcome on every pass after the step.
    EXPECT_EQ(blockedDirection, 0);
}

TEST_F(PlayerWalkTest, DiagonalIntoAWallDoesNotSlide)
{
    // The wall is above him alone and the way right is open, so any sideways movement would show
    // up in pixelX.
    mapGrid[2][1] = SOLID;
    pressKeyAt(0, KEY_UP);
    pressKeyAt(0, KEY_RIGHT);
    passes(10);
    EXPECT_EQ(objects[PLAYER_ROW].motion, 11);
    EXPECT_EQ(pixelX(PLAYER_ROW), 80);
    EXPECT_EQ(pixelY(PLAYER_ROW), 80);
    EXPECT_EQ(objects[PLAYER_ROW].sprite, 41);  // facing right while pressing on
}

// "slidecorners, 1": a walker's box spans its cell and the next, so a hero a few pixels into the
// cell beside a passage two cells wide, held against the wall, stands still by the base rule. With
// the addition he slides into the passage's cell and walks through; not from too far off, and an
// object in the passage still stops him (once he has slid, touching it).
TEST_F(PlayerWalkTest, WithSlidecornersAHeroJustOffAPassageSlidesIntoItAndWalksThrough)
{
    struct Case {
        const char* what;
        bool slides;
        int pixelX;    // where he starts, in row 2 under the wall of row 1 (passage: columns 2 and 3)
        bool blocker;  // a solid object stands in the passage
        int endX;
        bool through;  // walked up through the wall's row
    };
    // The slide goes on until the two-cell footprint fits. From 122 he cannot stop at 120, since
    // offset 0 of column 3 still counts column 4; 118 is column 2 at 38 and counts columns 2 and
    // 3. From 70 he passes 80, which still counts the solid column 1, and ends at 82.
    const Case cases[] = {
        {"in the passage's cell he walks through", true, 100, false, 100, true},
        {"without the addition, 2 pixels past it he stands", false, 122, false, 122, false},
        {"2 pixels past it he slides back 4 and walks through", true, 122, false, 118, true},
        {"30 pixels into the cell before he slides 12 on and walks through", true, 70, false, 82, true},
        {"halfway into the cell after it is too far: he stands", true, 140, false, 140, false},
        {"an object in the passage stops him once he has slid", true, 122, true, 118, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        objects = {};
        mapGrid = {};
        heroSlides = c.slides;
        for (int x = 0; x <= 6; ++x)
            if (x != 2 && x != 3) mapGrid[x][1] = SOLID;
        // The pixel is split into cell and offset: 122 becomes column 3 at offset 2.
        place(PLAYER_ROW, c.pixelX / 40, 2, 41, c.pixelX % 40, 0);
        if (c.blocker) place(OTHER, 2, 1, 3, 20, 0);
        // Key times are counted in frames presented since the start, so later cases have to
        // schedule from the present frame and not from 0.
        pressKeyAt(framesPresented(), KEY_UP);
        passes(30);
        releaseKeyAt(framesPresented(), KEY_UP);
        // Lets the release be read, so the next case does not begin with the key still held.
        passes(2);
        EXPECT_EQ(pixelX(PLAYER_ROW), c.endX);
        if (c.through) {
            EXPECT_LE(pixelY(PLAYER_ROW), 40);
        } else {
            EXPECT_EQ(pixelY(PLAYER_ROW), 80);
        }
    }
    // The switch is a global that the loop leaves at its last case's value, so it is put back to
    // the base rule.
    heroSlides = false;
}

TEST_F(PlayerWalkTest, WalkingIntoAnObjectMakesItTheContactForSpace)
{
    WorldObject& sign = place(OTHER, 4, 2, 3);
    // The entry that Space is expected to call once this object is the contact.
    sign.scriptEntry = 12;
    pressKeyAt(0, KEY_RIGHT);
    passes(25);
    // Pixel 120 is exactly 40 short of the object: the step to 122 is refused.
    EXPECT_EQ(pixelX(PLAYER_ROW), 120);
    EXPECT_EQ(objects[PLAYER_ROW].offsetX, 40);
    EXPECT_EQ(contactObject, OTHER);

    releaseKeyAt(framesPresented(), KEY_RIGHT);
    pressKeyAt(framesPresented(), KEY_SPACE);
    // The objects still move first in this pass, with the old motion, so the refused step confirms
    // the contact once more before Space is read.
    passes(1);
    EXPECT_EQ(consoleHistory[9], "Script12 called from :7");
    EXPECT_EQ(scriptObject, OTHER);
    EXPECT_EQ(contactObject, OTHER);  // standing still keeps the contact
}

TEST_F(PlayerWalkTest, TouchObjectIsContactOnlyWhileOverlapped)
{
    place(OTHER, 3, 2, SPRITE_TOUCH);
    pressKeyAt(0, KEY_RIGHT);
    std::vector<int> contactAt;
    for (int pass = 1; pass <= 60; ++pass) {
        mainLoopPass();
        if (contactObject == OTHER) contactAt.push_back(pass);
    }
    // The player walks from pixel 80 over the object at 120 and on; contact while the new
    // position is within 40 pixels: 82 to 158, passes 2 to 40.
    ASSERT_FALSE(contactAt.empty());
    EXPECT_EQ(contactAt.front(), 2);
    EXPECT_EQ(contactAt.back(), 40);
    // Passes 2 to 40 are 39 passes, so the count together with both ends proves that the contact
    // had no gap. On pass 41 he stands at 160, exactly 40 away, and it is cleared.
    EXPECT_EQ(contactAt.size(), 39u);
    EXPECT_EQ(pixelX(PLAYER_ROW), 80 + 2 * 59);
    EXPECT_EQ(contactObject, 0);
}

TEST_F(PlayerWalkTest, CameraFollowsThePlayerAndTheViewMovesWithIt)
{
    focusObject = PLAYER_ROW;
    minimumpx = minimumpy = 0;
    maxpx = maxpy = -5000;
    place(PLAYER_ROW, 20, 15, 41);
    pressKeyAt(0, KEY_RIGHT);
    passes(21);  // 20 steps: pixel 840
    EXPECT_EQ(PvPVarX, -(840 - 320));
    EXPECT_EQ(PvPVarY, -(600 - 240));
    // The view's corner is at pixel (520, 360), and 520 / 40 = 13 and 360 / 40 = 9.
    EXPECT_EQ(firstVisibleColumn, 13);
    EXPECT_EQ(lastVisibleColumn, 13 + 16 + 1);
    EXPECT_EQ(firstVisibleRow, 9);
}

// ---- The shipped home: Rowan put on the cell above the table --------------------------------

// The built game's Rowan's home (map 3), with the hero's line of its object file made what
// "1 5 5 1" in maps/home.objects makes: Rowan on the whole cell (5, 5), right above the table.
class HomeTableTest : public PlayerWalkTest {
  protected:
    static constexpr int HOME_MAP = 3;
    // The first line is row -100, so row r stands on line r + 101.
    static constexpr int HERO_LINE = 102;  // row 1 of the rows -100 to 140, one a line

    // The game has to be copied before its object file can be changed, and the change has to be in
    // place before loadMap reads it. Every other line is written back as it was, because a line's
    // position decides which row it fills.
    void SetUp() override
    {
        PlayerWalkTest::SetUp();
        content::copyBuiltGame(gameDir);
        std::istringstream lines(readFile("maps/home.obf"));
        std::string text;
        int number = 0;
        for (std::string line; std::getline(lines, line);)
            text += (++number == HERO_LINE ? std::string("5 5 1 0 0 0 0 0 0 0") : line) + "\n";
        writeFile("maps/home.obf", text);
    }

    // The cells the player's 40 x 40 box covers hold a tile code above the walkable ones.
    static bool playerOverlapsASolidCell()
    {
        // Counts just the cells the box really covers, unlike the wider footprint of a step. At
        // pixel 200 the range is 5 to 239 / 40 = 5, one column; at 202 it is 5 to 241 / 40 = 6,
        // two columns. The position must not be negative, since the results index mapGrid
        // directly.
        const long long x = pixelX(PLAYER_ROW), y = pixelY(PLAYER_ROW);
        for (long long column = x / CELL_SIZE; column <= (x + CELL_SIZE - 1) / CELL_SIZE; ++column)
            for (long long row = y / CELL_SIZE; row <= (y + CELL_SIZE - 1) / CELL_SIZE; ++row)
                if (mapGrid[column][row] > LAST_WALKABLE_TILE) return true;
        return false;
    }
};

TEST_F(HomeTableTest, RowanPutAboveTheTableNeverWalksOntoIt)
{
    struct Case {
        const char* name;
        int key, secondKey;  // secondKey 0: one arrow
        bool moves;
    };
    const Case cases[] = {
        {"down", KEY_DOWN, 0, false},       {"up", KEY_UP, 0, true},
        {"left", KEY_LEFT, 0, false},       {"right", KEY_RIGHT, 0, false},
        {"down-left", KEY_DOWN, KEY_LEFT, false}, {"down-right", KEY_DOWN, KEY_RIGHT, false},
        {"up-left", KEY_UP, KEY_LEFT, false},  {"up-right", KEY_UP, KEY_RIGHT, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Loading again for each case puts Rowan back on (200, 200), wherever the case before left
        // him.
        loadMap(HOME_MAP);
        ASSERT_EQ(pixelX(PLAYER_ROW), 200);
        ASSERT_EQ(pixelY(PLAYER_ROW), 200);
        // Without a solid cell below him the test would pass without proving anything.
        ASSERT_GT(mapGrid[5][6], LAST_WALKABLE_TILE);  // the table
        ASSERT_FALSE(playerOverlapsASolidCell());
        pressKeyAt(framesPresented(), c.key);
        if (c.secondKey != 0) pressKeyAt(framesPresented(), c.secondKey);
        for (int pass = 0; pass < 120; ++pass) {
            mainLoopPass();
            // Checked after each pass, because the final position alone would not show a solid
            // cell he had crossed on the way.
            ASSERT_FALSE(playerOverlapsASolidCell()) << "pass " << pass << " at pixel " << pixelX(PLAYER_ROW) << ", "
                                                     << pixelY(PLAYER_ROW);
        }
        // Only up is free: a step sideways (and so a diagonal one) counts the row below his own,
        // the table's, as it does at offset 40 of the row above.
        EXPECT_EQ(pixelX(PLAYER_ROW) != 200 || pixelY(PLAYER_ROW) != 200, c.moves);
        releaseKeyAt(framesPresented(), c.key);
        if (c.secondKey != 0) releaseKeyAt(framesPresented(), c.secondKey);
        passes(2);
    }
}

// ---- Triggers --------------------------------------------------------------------------------

// Entry 3 marks each run in the console history; entry 4 moves the player back to its cell's
// left edge before the step that overlapped it is made.
const char* const TRIGGER_SCRIPT =
    "entry 3\n"
    "objset 60 9 1\n"
    "end\n"
    "entry 4\n"
    "objset 1 4 0\n"
    "end\n"
    "\n";

class TriggerWalkTest : public PlayerWalkTest {
  protected:
    // The script file has to be there before a step sets off a trigger, since its entries are what
    // the triggers in these tests run.
    void SetUp() override
    {
        PlayerWalkTest::SetUp();
        writeFile("script1", TRIGGER_SCRIPT);
    }

    // Runs a pass and tells whether entry 3 ran in it.
    bool passRanEntry3()
    {
        // Cleared first, so that a line left by an earlier run is not taken for a new one. The
        // expected text is the command's three numbers, 60, 9 and 1, written without spaces.
        consoleHistory[9].clear();
        mainLoopPass();
        return consoleHistory[9] == "Obj set6091";
    }
};

TEST_F(TriggerWalkTest, TriggerRunsOnEveryStepOfThePlayerThatOverlapsIt)
{
    WorldObject& trigger = place(OTHER, 4, 2, SPRITE_TRIGGER);
    trigger.scriptEntry = 3;
    pressKeyAt(0, KEY_RIGHT);
    std::vector<int> ranAt;
    std::vector<long long> standingAt;
    for (int pass = 1; pass <= 70; ++pass) {
        if (passRanEntry3()) {
            ranAt.push_back(pass);
            // Read after the pass, so this is where the step ended and not where the trigger was
            // set off.
            standingAt.push_back(pixelX(PLAYER_ROW));
        }
    }
    // The first overlapping attempt is the step from 120 to 122 (pass 22); the last is 196 to
    // 198 (pass 60). The trigger blocks nothing and is no contact.
    ASSERT_EQ(ranAt.size(), 39u);
    EXPECT_EQ(ranAt.front(), 22);
    EXPECT_EQ(ranAt.back(), 60);
    EXPECT_EQ(standingAt.front(), 122);
    EXPECT_EQ(standingAt.back(), 198);
    EXPECT_EQ(pixelX(PLAYER_ROW), 80 + 2 * 69);
    EXPECT_EQ(contactObject, 0);
    // The script's own effect: its objset wrote 1 into this counter, so the entry was carried out
    // and not just announced.
    EXPECT_EQ(objects[60].counter, 1);
}

// The trigger test looks at the position the step tries to reach, 122, which is 2 pixels from the
// trigger. It runs even though the map then refuses the step, so pressing against a wall repeats
// the script on each pass.
TEST_F(TriggerWalkTest, BlockedStepsIntoATriggerRunItAgain)
{
    mapGrid[4][2] = SOLID;
    place(PLAYER_ROW, 2, 2, 41, 40, 0);
    WorldObject& trigger = place(OTHER, 3, 2, SPRITE_TRIGGER);
    trigger.scriptEntry = 3;
    pressKeyAt(0, KEY_RIGHT);
    EXPECT_FALSE(passRanEntry3());  // the first pass only reads the arrow
    for (int pass = 2; pass <= 6; ++pass) EXPECT_TRUE(passRanEntry3()) << "pass " << pass;
    EXPECT_EQ(pixelX(PLAYER_ROW), 120);

    // Standing still on it runs nothing.
    releaseKeyAt(framesPresented(), KEY_RIGHT);
    // This pass still tries a step before it reads the release and so may run the entry once more;
    // the quiet passes are counted after it.
    passes(1);
    for (int pass = 0; pass < 5; ++pass) EXPECT_FALSE(passRanEntry3());
}

// He stands at pixel 110 and the trigger at 150. The step to 112 comes within 38 pixels and sets
// it off; the script moves him to 80, and the 2 pixels are then added to that, giving 82. A step
// worked out before the script ran would have ended elsewhere and undone the script's change.
TEST_F(TriggerWalkTest, TriggerScriptRunsBeforeTheStepIsMade)
{
    place(PLAYER_ROW, 2, 2, 41, 30, 0);
    WorldObject& trigger = place(OTHER, 3, 2, SPRITE_TRIGGER, 30, 0);  // 40 ahead
    trigger.scriptEntry = 4;
    pressKeyAt(0, KEY_RIGHT);
    passes(2);
    // The script put the player at offset 0, then the step of 2 was made from there.
    EXPECT_EQ(objects[PLAYER_ROW].cellX, 2);
    EXPECT_EQ(objects[PLAYER_ROW].offsetX, 2);
    EXPECT_EQ(consoleHistory[9], "Obj set140");
}

// The walker goes from 80 to 140 past a trigger at 120, so each of his 30 steps overlaps it. Being
// the leading row earns him contacts but no triggers; those depend on the player's own row. He
// needs no first pass to read a key, so all 30 passes make a step.
TEST_F(TriggerWalkTest, OnlyThePlayerSetsOffTriggers)
{
    party[1].objectRow = WALKER;  // even as the leading row
    WorldObject& walker = place(WALKER, 2, 5, 3);
    walker.motion = 9;
    WorldObject& trigger = place(OTHER, 3, 5, SPRITE_TRIGGER);
    trigger.scriptEntry = 3;
    for (int pass = 0; pass < 30; ++pass) EXPECT_FALSE(passRanEntry3());
    EXPECT_EQ(pixelX(WALKER), 80 + 2 * 30);
}

}  // namespace
