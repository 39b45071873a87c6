// Pictures for content authors, made by the built game: the preview of the shipped village holds,
// cell for cell, what the engine's own frame shows at its camera; a map maps.txt lacks or a file
// that cannot be written is refused with code 2; the sheets picture holds every cell of both sheets
// where its layout says.
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "content/content_reading.hpp"
#include "core/state.hpp"
#include "game/preview.hpp"
#include "menu/save_file.hpp"
#include "support/game_fixture.hpp"
#include "world/map_file.hpp"

namespace {

namespace fs = std::filesystem;

using content::OathRun;

// A cell (column, row) of the map.
using Cell = std::pair<int32_t, int32_t>;

// A picture read back, freed however the test ends.
using Picture = std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)>;

Picture loadPicture(const std::string& path)
{
    return Picture(SDL_LoadBMP(path.c_str()), SDL_FreeSurface);
}

class PreviewTest : public GameTest {
  protected:
    void SetUp() override
    {
        GameTest::SetUp();
        content::copyBuiltGame(gameDir);
    }

    OathRun runOath(const std::string& arguments) { return content::runOath(gameDir, arguments); }

    // The cells an object's sprite, outline or label may cover in the preview, or its sprite in
    // the engine's frame: from a column left of it to three right, a row above to two below.
    static void addObjectCells(std::set<Cell>& cells)
    {
        for (int row = -100; row <= 140; ++row) {
            const WorldObject& o = objects[row];
            if (o.sprite == 0) continue;
            for (int32_t c = o.cellX - 1; c <= o.cellX + 3; ++c)
                for (int32_t r = o.cellY - 1; r <= o.cellY + 2; ++r) cells.insert({c, r});
        }
    }
};

TEST_F(PreviewTest, ThePreviewOfTheVillageHoldsTheEnginesFrameInEveryCellWithoutObjects)
{
    // The engine's frame: the shipped game started from its title menu, out of Rowan's door into
    // the village, a hundred frames after the hero stopped there.
    writeFile("idle.rec", "oath replay 2\nseed 5\npress space until idle\ngo 7 10\nwait until map 1 within 300\n"
                          "wait until idle within 300\nwait 100\nshot frame.bmp\n");
    const OathRun replay = runOath("--replay idle.rec --final state.sav");
    ASSERT_EQ(replay.exitCode, 0) << replay.said;
    const OathRun preview = runOath("--preview village preview.bmp");
    ASSERT_EQ(preview.exitCode, 0) << preview.said;

    // The objects where the map file puts them and where they are at frame 300, and the camera.
    std::set<Cell> covered;
    loadMap(1);
    addObjectCells(covered);
    const int32_t lastColumn = mapLastColumn, lastRow = mapLastRow;
    fs::copy_file(gameDir + "/state.sav", gameDir + "/save/save7.sav");
    ASSERT_TRUE(loadGame(7));
    addObjectCells(covered);
    const int32_t cameraX = PvPVarX, cameraY = PvPVarY;

    const Picture frame = loadPicture(gameDir + "/frame.bmp");
    const Picture picture = loadPicture(gameDir + "/preview.bmp");
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->w, PREVIEW_MARGIN + CELL_SIZE * (lastColumn + 1) + 8);
    EXPECT_EQ(picture->h, PREVIEW_MARGIN + CELL_SIZE * lastRow + 8);

    std::set<Cell> compared, differing;
    for (int fy = 0; fy < frame->h; ++fy)
        for (int fx = 0; fx < frame->w; ++fx) {
            const long long mx = fx - static_cast<long long>(cameraX), my = fy - static_cast<long long>(cameraY);
            if (mx < 0 || my < 0 || mx % CELL_SIZE == 0 || my % CELL_SIZE == 0) continue;  // the grid
            const Cell cell{static_cast<int32_t>(mx / CELL_SIZE), static_cast<int32_t>(my / CELL_SIZE)};
            if (cell.first > lastColumn || cell.second < 1 || cell.second > lastRow || covered.count(cell)) continue;
            compared.insert(cell);
            const int px = static_cast<int>(PREVIEW_MARGIN + mx), py = static_cast<int>(PREVIEW_MARGIN + my - CELL_SIZE);
            if (surfacePixel(frame.get(), fx, fy) != surfacePixel(picture.get(), px, py)) differing.insert(cell);
        }
    // The frame shows 16 x 12 cells; the objects in view and round them leave about 60.
    EXPECT_GE(compared.size(), 40u) << "camera " << cameraX << ", " << cameraY;
    EXPECT_TRUE(differing.empty()) << differing.size() << " cells differ, the first at column "
                                   << differing.begin()->first << ", row " << differing.begin()->second;
}

TEST_F(PreviewTest, AMapThatIsNotThereOrAFileThatCannotBeWrittenIsRefusedWithCode2)
{
    struct Case {
        const char* arguments;
        const char* said;
        const char* file;  // the file that must not be there afterwards
    };
    const Case cases[] = {
        {"--preview nowhere out.bmp", "no map \"nowhere\" in maps.txt", "out.bmp"},
        {"--preview 9 out.bmp", "no map \"9\" in maps.txt", "out.bmp"},
        {"--preview '' out.bmp", "no map \"\" in maps.txt", "out.bmp"},
        {"--preview village no-such-folder/out.bmp", "cannot write the picture no-such-folder/out.bmp", ""},
        {"--sheets no-such-folder/out.bmp", "cannot write the picture no-such-folder/out.bmp", ""},
        {"--preview village", "usage: oath --preview MAP FILE.bmp", ""},
        {"--sheets", "usage: oath --sheets FILE.bmp", ""},
    };
    for (const Case& c : cases) {
        const OathRun run = runOath(c.arguments);
        EXPECT_EQ(run.exitCode, 2) << c.arguments;
        EXPECT_NE(run.said.find(c.said), std::string::npos) << c.arguments << ": " << run.said;
        if (*c.file) {
            EXPECT_FALSE(fileExists(c.file)) << c.arguments;
        }
    }
    // The same map by its number and by its base name as maps.txt writes it.
    EXPECT_EQ(runOath("--preview 2 by-number.bmp").exitCode, 0);
    EXPECT_EQ(runOath("--preview maps/wood by-name.bmp").exitCode, 0);
    EXPECT_EQ(readFile("by-number.bmp"), readFile("by-name.bmp"));
    EXPECT_FALSE(readFile("by-name.bmp").empty());
}

TEST_F(PreviewTest, TheSheetsPictureHoldsEveryCellOfBothSheetsWhereItsNumberStands)
{
    const OathRun run = runOath("--sheets sheets.bmp");
    ASSERT_EQ(run.exitCode, 0) << run.said;
    const Picture picture = loadPicture(gameDir + "/sheets.bmp");
    const Picture tiles = loadPicture(gameDir + "/data/back2x.bmp");
    const Picture sprites = loadPicture(gameDir + "/data/spr2x.bmp");
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(tiles, nullptr);
    ASSERT_NE(sprites, nullptr);
    const int32_t tileCells = tiles->w / CELL_SIZE, spriteCells = sprites->w / CELL_SIZE;
    ASSERT_GT(tileCells, TILE_SHEET_OFFSET);
    ASSERT_GE(spriteCells, 136);  // sprites 1 to 136, at least
    int32_t width = 0, height = 0;
    sheetsPictureSize(tileCells, spriteCells, width, height);
    EXPECT_EQ(picture->w, width);
    EXPECT_EQ(picture->h, height);

    int32_t placed = 0, differing = 0;
    for (int sheet = 0; sheet <= 1; ++sheet) {
        SDL_Surface* source = sheet == 0 ? tiles.get() : sprites.get();
        for (int32_t cell = 0; cell < source->w / CELL_SIZE; ++cell) {
            int32_t x = 0, y = 0;
            const bool shown = sheetsCellPlace(sheet, cell, tileCells, spriteCells, x, y);
            EXPECT_EQ(shown, sheet == 1 || cell >= TILE_SHEET_OFFSET) << "sheet " << sheet << " cell " << cell;
            if (!shown) continue;
            ++placed;
            ASSERT_LE(x + CELL_SIZE, picture->w);
            ASSERT_LE(y + CELL_SIZE, picture->h);
            for (int j = 0; j < CELL_SIZE && j < source->h; ++j)
                for (int i = 0; i < CELL_SIZE; ++i) {
                    const uint32_t colour = surfacePixel(source, cell * CELL_SIZE + i, j);
                    if (colour == 0xFF00FF) continue;  // transparent
                    if (surfacePixel(picture.get(), x + i, y + j) != colour) ++differing;
                }
        }
    }
    EXPECT_EQ(placed, tileCells - TILE_SHEET_OFFSET + spriteCells);
    EXPECT_EQ(differing, 0);
}

}  // namespace
