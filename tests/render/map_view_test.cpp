// The walking view: visible range, camera, tiles on screen and the draw order of the objects,
// read back from the screen after real passes of the main loop.
#include <SDL.h>

#include <string>
#include <vector>

#include "core/state.hpp"
#include "game/main_loop.hpp"
#include "render/map_view.hpp"
#include "support/game_fixture.hpp"

namespace {

// Every cell of the test sheets has its own colour: tile sheet cell n is 0x10nn40, sprite sheet
// cell n is 0x20nn80 (n below 256).
uint32_t tileColour(int cell)
{
    return 0x100040u | (static_cast<uint32_t>(cell) << 8);
}

uint32_t spriteColour(int sprite)
{
    return 0x200080u | (static_cast<uint32_t>(sprite - 1) << 8);
}

class MapViewTest : public GameTest {
  protected:
    // A screen and two sheets of 120 cells in the screen's own pixel format.
    void openView(int width = 640, int height = 480)
    {
        openScreen(width, height);
        backSheet = makeSheet(0x10, 0x40);
        spriteSheet = makeSheet(0x20, 0x80);
    }

    SDL_Surface* makeSheet(uint8_t red, uint8_t blue)
    {
        const SDL_PixelFormat* f = screenSurface->format;
        SDL_Surface* sheet =
            SDL_CreateRGBSurface(SDL_SWSURFACE, 120 * CELL_SIZE, CELL_SIZE, 32, f->Rmask, f->Gmask, f->Bmask, 0);
        for (int n = 0; n < 120; ++n) {
            SDL_Rect r{static_cast<Sint16>(n * CELL_SIZE), 0, CELL_SIZE, CELL_SIZE};
            SDL_FillRect(sheet, &r, SDL_MapRGB(sheet->format, red, static_cast<uint8_t>(n), blue));
        }
        return sheet;
    }

    void place(int row, int cellX, int cellY, int sprite, int offsetX = 0, int offsetY = 0)
    {
        WorldObject& o = objects[row];
        o.cellX = cellX;
        o.cellY = cellY;
        o.sprite = sprite;
        o.offsetX = offsetX;
        o.offsetY = offsetY;
    }
};

// ---- Visible range ---------------------------------------------------------------------------

TEST_F(MapViewTest, VisibleRangeFromTheOffsets)
{
    openScreen();
    struct Case {
        int pvpX, pvpY;
        int expectX, expectY;  // the offsets after the call
        int firstColumn, lastColumn, firstRow, lastRow;
    };
    const Case cases[] = {
        {-100, 0, -100, 0, 2, 19, 0, 0},    // the row range has not moved yet
        {0, -59, 0, -60, 0, 0, 1, 13},      // remainder -19: nudged to -60
        {0, -19, 0, -20, 0, 0, 0, 12},
        {0, -99, 0, -100, 0, 0, 2, 14},
        {0, -21, 0, -21, 0, 0, 0, 12},      // remainder -21: kept
        {0, 21, 0, 21, 0, 0, 0, 11},        // divisions truncate toward zero
        {0, 59, 0, 59, 0, 0, -1, 10},       // remainder +19 is not nudged
        {50, 0, 50, 0, -1, 16, 0, 0},       // the range starts left of the grid
        {-59, 0, -59, 0, 1, 18, 0, 0},      // columns are never nudged
        {-6400, -6440, -6400, -6440, 160, 177, 161, 173},  // and runs past column 170
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "PvPVarX " << c.pvpX << " PvPVarY " << c.pvpY);
        rememberedPvPVarX = rememberedPvPVarY = 0;
        firstVisibleColumn = lastVisibleColumn = firstVisibleRow = lastVisibleRow = 0;
        PvPVarX = c.pvpX;
        PvPVarY = c.pvpY;
        updateVisibleRange();
        EXPECT_EQ(PvPVarX, c.expectX);
        EXPECT_EQ(PvPVarY, c.expectY);
        EXPECT_EQ(firstVisibleColumn, c.firstColumn);
        EXPECT_EQ(lastVisibleColumn, c.lastColumn);
        EXPECT_EQ(firstVisibleRow, c.firstRow);
        EXPECT_EQ(lastVisibleRow, c.lastRow);
        EXPECT_EQ(rememberedPvPVarX, c.expectX);
        EXPECT_EQ(rememberedPvPVarY, c.expectY);
    }
}

TEST_F(MapViewTest, VisibleRangeIsKeptUntilTheOffsetsMove)
{
    openScreen(640, 480);
    // The first view works the range out even with the camera at offset 0, where it stands for a
    // map seen from its top left corner: the whole screen, not the corner cell.
    ASSERT_EQ(PvPVarX, 0);
    ASSERT_EQ(PvPVarY, 0);
    updateVisibleRange();
    EXPECT_EQ(firstVisibleColumn, 0);
    EXPECT_EQ(lastVisibleColumn, 17);
    EXPECT_EQ(lastVisibleRow, 12);
    // Later the range stands until the offsets move.
    firstVisibleColumn = lastVisibleColumn = lastVisibleRow = 0;
    updateVisibleRange();
    EXPECT_EQ(firstVisibleColumn, 0);
    EXPECT_EQ(lastVisibleColumn, 0);
    EXPECT_EQ(lastVisibleRow, 0);

    PvPVarX = -100;
    updateVisibleRange();
    EXPECT_EQ(lastVisibleColumn, 19);

    // A larger screen changes nothing until the camera moves again.
    openScreen(800, 600);
    updateVisibleRange();
    EXPECT_EQ(firstVisibleColumn, 2);
    EXPECT_EQ(lastVisibleColumn, 19);
    EXPECT_EQ(lastVisibleRow, 0);

    PvPVarX = -140;
    PvPVarY = -40;
    updateVisibleRange();
    EXPECT_EQ(firstVisibleColumn, 3);
    EXPECT_EQ(lastVisibleColumn, 24);
    EXPECT_EQ(firstVisibleRow, 1);
    EXPECT_EQ(lastVisibleRow, 16);
}

// ---- Map on screen ---------------------------------------------------------------------------

class MapDrawTest : public MapViewTest {
  protected:
    void SetUp() override
    {
        MapViewTest::SetUp();
        openView();
        for (int i = 0; i <= 170; ++i)
            for (int j = 0; j <= 170; ++j) mapGrid[i][j] = (i * 7 + j * 3) % 50;
    }

    uint32_t tileOf(int column, int row) { return tileColour(mapGrid[column][row] + TILE_SHEET_OFFSET); }
};

// A camera that stands at the map's corner from the start (a map seen from its left edge, a game
// loaded before the camera ever moved) draws the whole screen on its first view, not its corner cell.
TEST_F(MapDrawTest, CameraThatNeverMovedDrawsTheWholeScreenOnItsFirstView)
{
    mainLoopPass();
    EXPECT_EQ(screenPixel(20, 20), tileOf(0, 0));
    EXPECT_EQ(screenPixel(39, 39), tileOf(0, 0));
    EXPECT_EQ(screenPixel(60, 20), tileOf(1, 0));
    EXPECT_EQ(screenPixel(20, 60), tileOf(0, 1));
    EXPECT_EQ(screenPixel(630, 470), tileOf(15, 11));
}

TEST_F(MapDrawTest, VisibleCellsAreDrawnAtTheirScreenPositions)
{
    PvPVarX = -100;
    PvPVarY = -60;
    mainLoopPass();
    // Cell (i, j) lies at (40i - 100, 40j - 60).
    EXPECT_EQ(screenPixel(0, 0), tileOf(2, 1));
    EXPECT_EQ(screenPixel(19, 19), tileOf(2, 1));
    EXPECT_EQ(screenPixel(20, 20), tileOf(3, 2));
    EXPECT_EQ(screenPixel(339, 279), tileOf(10, 8));
    EXPECT_EQ(screenPixel(639, 479), tileOf(18, 13));
}

TEST_F(MapDrawTest, CellsOffTheGridAreNotDrawn)
{
    // The view starts 80 pixels left of and 40 above the map.
    PvPVarX = 80;
    PvPVarY = 40;
    mainLoopPass();
    EXPECT_EQ(screenPixel(70, 100), 0u);
    EXPECT_EQ(screenPixel(100, 30), 0u);
    EXPECT_EQ(screenPixel(85, 45), tileOf(0, 0));
    EXPECT_EQ(screenPixel(125, 85), tileOf(1, 1));

    // Near the far corner the range runs past column and row 170.
    clearScreen(0);
    PvPVarX = -6400;
    PvPVarY = -6560;
    mainLoopPass();
    EXPECT_EQ(lastVisibleColumn, 177);
    EXPECT_EQ(screenPixel(439, 279), tileOf(170, 170));  // cell 170 at (400, 240)
    EXPECT_EQ(screenPixel(445, 100), 0u);
    EXPECT_EQ(screenPixel(100, 285), 0u);
}

// ---- Camera ----------------------------------------------------------------------------------

TEST_F(MapViewTest, FocusCameraCentresWithinTheLimits)
{
    openScreen(640, 480);
    struct Case {
        int cellX, offsetX, minimum, maximum, expect;
    };
    const Case cases[] = {
        {2, 20, 0, -800, 0},        // pixel 100: 220 is held at the near limit
        {37, 20, 0, -800, -800},    // pixel 1500: -1180 is held at the far limit
        {15, 0, 0, -800, -280},     // pixel 600: centred
        {15, 0, -500, -100, -100},  // crossed limits: the far one wins
        {0, 0, -500, -100, -100},
        {30, 0, -500, -100, -100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "cell " << c.cellX << " offset " << c.offsetX);
        place(7, c.cellX, 0, 3, c.offsetX, 0);
        minimumpx = c.minimum;
        maxpx = c.maximum;
        minimumpy = 0;
        maxpy = 0;
        focusCamera(7);
        EXPECT_EQ(PvPVarX, c.expect);
        EXPECT_EQ(PvPVarY, 0);
    }

    // The vertical axis with its own limits.
    place(8, 0, 10, 3, 0, 20);
    minimumpy = 0;
    maxpy = -2000;
    focusCamera(8);
    EXPECT_EQ(PvPVarY, -180);
    EXPECT_EQ(focusObject, 8);
    EXPECT_EQ(lastFocusedObject, 8);
    minimumpy = -500;
    maxpy = -100;
    focusCamera(8);
    EXPECT_EQ(PvPVarY, -100);
}

TEST_F(MapViewTest, FocusCameraRoundsHalfPixelsToEven)
{
    // On a 641-pixel screen the centre is 320.5: 100 - 320.5 = -220.5 rounds to -220 and
    // 101 - 320.5 = -219.5 rounds to -220.
    openScreen(641, 480);
    minimumpx = 1000;
    maxpx = -1000;
    place(7, 2, 0, 3, 20, 0);
    focusCamera(7);
    EXPECT_EQ(PvPVarX, 220);
    place(7, 2, 0, 3, 21, 0);
    focusCamera(7);
    EXPECT_EQ(PvPVarX, 220);
}

TEST_F(MapViewTest, FocusCameraOnARowOutsideTheTableChangesNothing)
{
    openScreen();
    PvPVarX = -123;
    PvPVarY = -45;
    focusObject = 4;
    lastFocusedObject = 4;
    for (int row : {-256, 256, 100000}) {
        focusCamera(row);
        EXPECT_EQ(PvPVarX, -123);
        EXPECT_EQ(PvPVarY, -45);
        EXPECT_EQ(focusObject, 4);
        EXPECT_EQ(lastFocusedObject, 4);
    }
}

// ---- Draw order ------------------------------------------------------------------------------

TEST_F(MapViewTest, DrawListSortsVisibleObjectsByRowAndDepth)
{
    PvPVarX = -40;
    PvPVarY = -40;
    openScreen();
    updateVisibleRange();  // columns 1 to 18, rows 1 to 13
    place(PLAYER_ROW, 5, 5, 2);
    place(136, 9, 3, 4);          // above the player's row: layer 1
    place(20, 6, 6, 4);           // below: layer 2
    place(10, 7, 5, 3);           // on the player's row: layer 1
    place(-50, 2, 2, 5);
    place(-100, 18, 13, 6);       // the last row sorted, at the far corner of the range: below
    place(30, 6, 5, SPRITE_TOUCH);
    place(31, 6, 5, 0);
    place(32, 6, 5, SPRITE_TRIGGER);
    place(33, 19, 5, 7);          // one column past the range
    place(34, 5, 0, 7);           // one row above it
    place(-101, 5, 5, 7);         // never sorted
    place(CURSOR_ROW, 5, 5, 8);
    place(138, 5, 5, 8);
    place(HIT_ROW, 5, 5, 8);

    buildDrawList();
    std::vector<std::pair<int, int>> entries;
    for (int e = 4; drawList[e].object != DRAW_LIST_END; ++e) entries.push_back({drawList[e].object, drawList[e].layer});
    const std::vector<std::pair<int, int>> expected = {{136, 1}, {20, 2}, {10, 1}, {PLAYER_ROW, 1},
                                                       {-50, 1}, {-100, 2}, {CURSOR_ROW, 2}};
    EXPECT_EQ(entries, expected);
    const int fixedRows[] = {PLAYER_ROW, 138, 139, HIT_ROW};
    for (int i = 0; i <= 3; ++i) {
        EXPECT_EQ(drawList[i].object, fixedRows[i]);
        EXPECT_EQ(drawList[i].layer, 2);
    }
}

TEST_F(MapViewTest, DrawListHoldsEveryVisibleRowWithinTheTable)
{
    PvPVarX = -40;
    PvPVarY = -40;
    openScreen();
    updateVisibleRange();
    for (int row = -100; row <= 136; ++row) place(row, 3, 3, 2);
    buildDrawList();
    EXPECT_EQ(drawList[4].object, 136);
    EXPECT_EQ(drawList[240].object, -100);
    EXPECT_EQ(drawList[241].object, CURSOR_ROW);
    EXPECT_EQ(drawList[242].object, DRAW_LIST_END);
}

TEST_F(MapViewTest, ObjectsAreDrawnInDepthOrder)
{
    openView();
    PvPVarX = -40;
    PvPVarY = -40;
    // Screen position of an object: 40 x cell + offset - 40 on each axis.
    place(PLAYER_ROW, 5, 5, 2, 0, 30);  // screen (160..199, 190..229)
    place(10, 5, 5, 3, 20, 0);          // same row, overlaps the player's right half
    place(0, 5, 5, 9, 0, 30);           // same row and place, sorted after the player
    place(20, 5, 6, 4);                 // a row below: (160..199, 200..239), over the player
    place(CURSOR_ROW, 5, 6, 5, 10, 10); // the cursor over everything
    place(41, 9, 3, 6);                 // two overlapping objects above the player's row:
    place(40, 9, 3, 7, 10, 0);          // the lower row number is drawn later
    mainLoopPass();

    EXPECT_EQ(screenPixel(165, 195), spriteColour(2));   // the player over row 0 and row 10
    EXPECT_EQ(screenPixel(185, 195), spriteColour(2));
    EXPECT_EQ(screenPixel(185, 160), spriteColour(3));   // row 10 above the player
    EXPECT_EQ(screenPixel(165, 205), spriteColour(4));   // row 20 over the player
    EXPECT_EQ(screenPixel(175, 215), spriteColour(5));   // the cursor over row 20
    EXPECT_EQ(screenPixel(165, 230), spriteColour(4));
    EXPECT_EQ(screenPixel(325, 85), spriteColour(6));    // row 41 where row 40 is not
    EXPECT_EQ(screenPixel(335, 85), spriteColour(7));    // row 40 over row 41
}

TEST_F(MapViewTest, FixedRowsAreDrawnWhateverTheirSprite)
{
    openView();
    PvPVarX = -40;
    PvPVarY = -40;
    place(PLAYER_ROW, 2, 2, 2);
    place(138, 4, 2, SPRITE_TOUCH);  // listed by the fixed entries: drawn with cell 49
    place(139, 6, 2, 0);             // a sprite of 0 is never drawn
    place(HIT_ROW, 250, 2, 3);       // a cell beyond cellPixel is not drawn
    place(30, 8, 2, SPRITE_TOUCH);   // not a fixed row: an invisible touch object
    mainLoopPass();
    EXPECT_EQ(screenPixel(45, 45), spriteColour(2));
    EXPECT_EQ(screenPixel(125, 45), spriteColour(SPRITE_TOUCH));
    EXPECT_EQ(screenPixel(205, 45), tileColour(TILE_SHEET_OFFSET));
    EXPECT_EQ(screenPixel(285, 45), tileColour(TILE_SHEET_OFFSET));
}

TEST_F(MapViewTest, ObjectsMoveOnScreenWithTheCamera)
{
    openView();
    PvPVarX = -40;
    PvPVarY = -40;
    place(12, 4, 3, 11, 15, 25);  // map pixel (175, 145)
    mainLoopPass();
    EXPECT_EQ(screenPixel(135, 105), spriteColour(11));
    EXPECT_EQ(screenPixel(134, 105), tileColour(TILE_SHEET_OFFSET));
    PvPVarX = -80;
    mainLoopPass();
    EXPECT_EQ(screenPixel(95, 105), spriteColour(11));
    EXPECT_EQ(screenPixel(135, 105), tileColour(TILE_SHEET_OFFSET));
}

// ---- The scene with the battle lines ---------------------------------------------------------

TEST_F(MapViewTest, RedrawSceneDrawsTheBattleLinesOverTheMap)
{
    openView();
    useTestPalette();
    // Glyph "A": its first column full, nothing else.
    fontGlyphs[1]['A'] = 0x1FF;
    PvPVarX = -40;
    PvPVarY = -40;
    updateVisibleRange();
    battleLog[0] = std::string("A");
    battleLog[10] = "A" + std::string(59, 'B');

    // redrawScene does not recompute the range: a camera moved since stays drawn from the
    // old range, so column 1 is now the first cell on screen.
    clearScreen(0x123456);
    PvPVarX = 0;
    redrawScene();
    EXPECT_EQ(firstVisibleColumn, 1);
    EXPECT_EQ(screenPixel(45, 300), tileColour(TILE_SHEET_OFFSET));
    EXPECT_EQ(screenPixel(30, 300), 0x123456u);

    // Row r sits at logical y 12r + 2: line 0 on row 3 (y 38), line 10 on row 13 (y 158).
    // Character 1 column 1 is logical x 8; the shadow is one logical pixel lower, in black.
    EXPECT_EQ(screenPixel(16, 76), 0xFCFCFCu);
    EXPECT_EQ(screenPixel(16, 316), 0xFCFCFCu);
    EXPECT_EQ(screenPixel(16, 316 + 16), 0xFCFCFCu);  // the glyph's ninth row
    EXPECT_EQ(screenPixel(16, 316 + 18), 0u);         // its shadow below it
    EXPECT_EQ(screenPixel(32, 316), 0x123456u);       // "B" has no pixels
    EXPECT_EQ(battleLog[10], "A" + std::string(44, 'B'));
    EXPECT_EQ(battleLog[0], "A");
}

}  // namespace
