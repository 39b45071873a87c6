// loadMap against small map folders written by each test: entry matching, extents, tile and
// object files, the rows a load must not touch, and the player's sprite.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/state.hpp"
#include "support/game_fixture.hpp"
#include "world/map_file.hpp"

namespace {

class MapFileTest : public GameTest {
  protected:
    // Tile file of rows x (columns + 1) values y * 1000 + x + 1, row by row.
    static std::string tiles(int rows, int columns)
    {
        std::string text;
        for (int y = 1; y <= rows; ++y) {
            for (int x = 0; x <= columns; ++x) text += std::to_string(y * 1000 + x + 1) + (x < columns ? "," : "");
            text += "\n";
        }
        return text;
    }

    static int32_t fileValue(int row, int field) { return row * 100 + (row < 0 ? -field : field); }

    // Object file for rows -100 to lastRow: field f of row r is fileValue(r, f); person is 999.
    static std::string objectFile(int lastRow = 140)
    {
        std::string text;
        for (int row = -100; row <= lastRow; ++row) {
            for (int field = 1; field <= 9; ++field) text += std::to_string(fileValue(row, field)) + ",";
            text += "999\n";
        }
        return text;
    }

    // Marks every object row and the whole grid so that untouched values can be told apart.
    static void markTables()
    {
        for (int row = objects.first; row <= objects.last; ++row)
            for (int field = 1; field <= 10; ++field) *objectField(row, field) = -7000 - field;
        for (auto& column : mapGrid)
            for (int32_t& cell : column) cell = 55;
    }

    static int nonZeroCells()
    {
        int n = 0;
        for (auto& column : mapGrid)
            for (int32_t cell : column) n += cell != 0;
        return n;
    }
};

TEST_F(MapFileTest, FindsOnlyTheExactCaseField)
{
    writeFile("maps.txt",
              "rem index of maps\n"
              "case 30,rows = 1,cols = 0,maps\\thirty\n"
              "case 03,rows = 1,cols = 0,maps\\zero3\n"
              "case 3 ,rows = 1,cols = 0,maps\\blank3\n"
              "Case 3,rows = 1,cols = 0,maps\\upper3\n"
              "case 3,rows = 1,cols = 0,maps\\three\n"
              "case -2,rows = 1,cols = 0,maps\\minus2\n");
    const struct {
        const char* base;
        int value;
    } files[] = {{"thirty", 30}, {"zero3", 103}, {"blank3", 203}, {"upper3", 303}, {"three", 3}, {"minus2", -2}};
    for (const auto& f : files) writeFile(std::string("maps\\") + f.base + ".txt", std::to_string(f.value));

    const struct {
        int map;
        int tile;  // what mapGrid[0][1] holds afterwards: which entry was taken
    } cases[] = {{3, 3}, {30, 30}, {-2, -2}, {300, 0}, {0, 0}};
    for (const auto& c : cases) {
        loadMap(c.map);
        EXPECT_EQ(currentMap, c.map);
        EXPECT_EQ(mapGrid[0][1], c.tile) << "map " << c.map;
    }
}

TEST_F(MapFileTest, ExtentLabelsAreSkipped)
{
    const struct {
        const char* rows;
        const char* columns;
        int32_t lastRow, lastColumn;
    } cases[] = {
        {"height: 25", "width:  9", 25, 9},     // the blank after a 7-character label is skipped
        {"rows123 4", "cols456 5", 4, 5},        // digits in the label are not read
        {"rows = 2.5", "cols = 3.5", 2, 4},      // ties round to even
        {"xxxxxxx&H0A", "xxxxxxx&B11", 10, 3},
        {"rows", "cols", 0, 0},                  // nothing after the label reads as 0
        {"rows = ten", "cols = 7x", 0, 7},
    };
    for (const auto& c : cases) {
        writeFile("maps.txt", std::string("case 1,") + c.rows + "," + c.columns + ",m\n");
        mapLastRow = mapLastColumn = -99;
        loadMap(1);
        EXPECT_EQ(mapLastRow, c.lastRow) << c.rows;
        EXPECT_EQ(mapLastColumn, c.lastColumn) << c.columns;
    }
}

TEST_F(MapFileTest, TilesFillTheExtentOnly)
{
    writeFile("maps.txt", "case 7,rows = 3,cols = 4,forest\n");
    writeFile("forest.txt", tiles(3, 4));
    markTables();
    loadMap(7);
    EXPECT_EQ(mapLastRow, 3);
    EXPECT_EQ(mapLastColumn, 4);
    for (int x = 0; x <= 170; ++x)
        for (int y = 0; y <= 170; ++y) {
            int32_t expected = x <= 4 && y >= 1 && y <= 3 ? y * 1000 + x + 1 : 0;
            ASSERT_EQ(mapGrid[x][y], expected) << "x " << x << " y " << y;
        }
}

TEST_F(MapFileTest, ShortAndLongTileFiles)
{
    writeFile("maps.txt", "case 1,rows = 2,cols = 2,short\ncase 2,rows = 2,cols = 2,long\n");
    writeFile("short.txt", "1,2,3\n4\n");
    writeFile("long.txt", tiles(5, 7));
    loadMap(1);
    EXPECT_EQ(mapGrid[0][1], 1);
    EXPECT_EQ(mapGrid[2][1], 3);
    EXPECT_EQ(mapGrid[0][2], 4);
    EXPECT_EQ(nonZeroCells(), 4);

    // The long file is read value by value: its row breaks do not line up with the extent.
    loadMap(2);
    EXPECT_EQ(mapGrid[0][1], 1001);
    EXPECT_EQ(mapGrid[2][1], 1003);
    EXPECT_EQ(mapGrid[0][2], 1004);
    EXPECT_EQ(mapGrid[2][2], 1006);
    EXPECT_EQ(nonZeroCells(), 6);
}

TEST_F(MapFileTest, ExtentsOutsideTheGridAreClamped)
{
    writeFile("maps.txt",
              "case 1,rows = 500,cols = 300,big\n"
              "case 2,rows = -5,cols = 3,big\n"
              "case 3,rows = 2,cols = -3,big\n"
              "case 4,rows = 1e12,cols = -1e12,big\n");
    writeFile("big.txt", tiles(171, 171));  // more than the grid holds

    loadMap(1);
    EXPECT_EQ(mapLastRow, 170);
    EXPECT_EQ(mapLastColumn, 170);
    // 171 values per row of the grid, taken in order from a file whose rows have 172.
    EXPECT_EQ(mapGrid[0][1], 1001);
    EXPECT_EQ(mapGrid[170][1], 1171);
    EXPECT_EQ(mapGrid[0][2], 1172);
    EXPECT_NE(mapGrid[170][170], 0);
    for (int x = 0; x <= 170; ++x) EXPECT_EQ(mapGrid[x][0], 0);

    for (int map : {2, 3, 4}) {
        loadMap(map);
        EXPECT_EQ(nonZeroCells(), 0) << "map " << map;
    }
    EXPECT_EQ(mapLastRow, 170);
    EXPECT_EQ(mapLastColumn, -1);
}

TEST_F(MapFileTest, ObjectsFillRowsMinus100To140AndKeepPerson)
{
    writeFile("maps.txt", "case 5,rows = 1,cols = 0,town\n");
    writeFile("town.obf", objectFile());
    markTables();
    loadMap(5);
    for (int row = objects.first; row <= objects.last; ++row) {
        bool fromFile = row >= -100 && row <= 140;
        for (int field = 1; field <= 9; ++field) {
            if (row == PLAYER_ROW && field == 3) continue;  // the player's sprite, below
            ASSERT_EQ(*objectField(row, field), fromFile ? fileValue(row, field) : -7000 - field)
                << "row " << row << " field " << field;
        }
        ASSERT_EQ(objects[row].person, -7010) << "row " << row;
    }
    EXPECT_EQ(objects[-255].sprite, -7003);
    EXPECT_EQ(objects[255].sprite, -7003);
}

TEST_F(MapFileTest, ShortObjectFileLeavesZeros)
{
    writeFile("maps.txt", "case 5,rows = 1,cols = 0,town\n");
    writeFile("town.obf", objectFile(-99) + "1,2,3");
    markTables();
    loadMap(5);
    EXPECT_EQ(objects[-100].cellX, fileValue(-100, 1));
    EXPECT_EQ(objects[-99].counter, fileValue(-99, 9));
    EXPECT_EQ(objects[-98].cellX, 1);
    EXPECT_EQ(objects[-98].sprite, 3);
    EXPECT_EQ(objects[-98].offsetX, 0);
    EXPECT_EQ(objects[140].cellX, 0);
    EXPECT_EQ(objects[140].counter, 0);
    EXPECT_EQ(objects[140].person, -7010);
    EXPECT_EQ(objects[141].cellX, -7001);
}

TEST_F(MapFileTest, PlayerSpriteComesFromItsPeopleRecord)
{
    writeFile("maps.txt", "case 5,rows = 1,cols = 0,town\n");
    writeFile("town.obf", objectFile());
    people[3].words[PERSON_UP * 3 + 0] = 77;   // up[1]
    people[3].words[PERSON_UP * 3 + 1] = 78;
    people[3].words[PERSON_DOWN * 3 + 0] = 79;
    objects[PLAYER_ROW].person = 3;
    loadMap(5);
    EXPECT_EQ(objects[PLAYER_ROW].sprite, 77);
    EXPECT_EQ(objects[PLAYER_ROW].person, 3);
    EXPECT_EQ(objects[2].sprite, fileValue(2, 3));  // nobody else is turned

    // A person outside the people table leaves the sprite the file gave.
    for (int person : {0, 11, -4}) {
        objects[PLAYER_ROW].person = person;
        loadMap(5);
        EXPECT_EQ(objects[PLAYER_ROW].sprite, fileValue(PLAYER_ROW, 3)) << "person " << person;
    }
}

TEST_F(MapFileTest, MissingIndexOrEntryOnlyClearsTheGrid)
{
    const char* indexes[] = {
        nullptr,                                              // no "maps.txt" at all
        "",                                                   // empty
        "\n\n   \n",                                          // only blank lines
        "case 1,rows = 1,cols = 0,town\ncase 2,r,c,town",     // no entry 9, no final line break
        "case 1,rows = 1,cols = 0,town,\n\n  ",               // trailing comma and blanks
    };
    writeFile("town.obf", objectFile());
    writeFile("town.txt", tiles(1, 0));
    for (const char* index : indexes) {
        std::filesystem::remove(gameDir + "/maps.txt");
        if (index) writeFile("maps.txt", index);
        markTables();
        people[1].words[0] = 12;
        objects[PLAYER_ROW].person = 1;
        mapLastRow = 33;
        mapLastColumn = 44;
        loadMap(9);
        EXPECT_EQ(currentMap, 9);
        EXPECT_EQ(nonZeroCells(), 0);
        EXPECT_EQ(mapLastRow, 33);
        EXPECT_EQ(mapLastColumn, 44);
        EXPECT_EQ(objects[-100].cellX, -7001);
        EXPECT_EQ(objects[PLAYER_ROW].sprite, -7003);
        int open = 0;
        for (const OpenFile& f : openFiles) open += f.kind != FILE_CLOSED;
        EXPECT_EQ(open, 0);
    }
}

TEST_F(MapFileTest, EntryCutShortReadsEmptyFields)
{
    // The entry is found but the index ends: extents read as 0 and the base name is empty, so
    // ".obf" and ".txt" are looked for and, missing, read as zeros.
    writeFile("maps.txt", "case 4");
    markTables();
    loadMap(4);
    EXPECT_EQ(mapLastRow, 0);
    EXPECT_EQ(mapLastColumn, 0);
    EXPECT_EQ(nonZeroCells(), 0);
    EXPECT_EQ(objects[-100].cellX, 0);
    EXPECT_EQ(objects[140].counter, 0);
    EXPECT_EQ(objects[140].person, -7010);
    EXPECT_EQ(objects[-101].cellX, -7001);
}

TEST_F(MapFileTest, BackslashBaseNamesOpenTheSameFiles)
{
    writeFile("maps.txt", "case 12,rows = 1,cols = 1,\"  data\\maps\\vale\"\n");
    writeFile("data\\maps\\vale.txt", "8 9\n");
    writeFile("data\\maps\\vale.obf", objectFile());
    loadMap(12);
    EXPECT_EQ(mapGrid[0][1], 8);
    EXPECT_EQ(mapGrid[1][1], 9);
    EXPECT_EQ(objects[-100].cellX, fileValue(-100, 1));
    EXPECT_EQ(objects[140].counter, fileValue(140, 9));
}

}  // namespace
