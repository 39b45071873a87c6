// Tests of the starter game's own content in the built game folder: the map index, every map
// and its objects (the village and the old wood), and the script with everything it names; as
// files and through loadMap.
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <queue>
#include <set>

#include "content/content_reading.hpp"
#include "core/state.hpp"
#include "script/executor.hpp"
#include "support/game_fixture.hpp"
#include "world/map_file.hpp"

using namespace content;

namespace {

struct MapEntry {
    int number = 0, lastRow = 0, lastColumn = 0;
    std::string base;
};

// The entries of maps.txt: "case N", two labelled numbers (seven label characters), a base name.
std::vector<MapEntry> mapIndex()
{
    const std::vector<std::string> fields = scriptLines(readWhole(gameDir + "/maps.txt"));
    std::vector<MapEntry> entries;
    for (size_t i = 0; i + 3 < fields.size(); ++i) {
        if (fields[i].rfind("case ", 0) != 0) continue;
        MapEntry e;
        e.number = std::atoi(fields[i].c_str() + 5);
        e.lastRow = std::atoi(fields[i + 1].substr(7).c_str());
        e.lastColumn = std::atoi(fields[i + 2].substr(7).c_str());
        e.base = fields[i + 3];
        entries.push_back(e);
    }
    return entries;
}

struct GameMap {
    MapEntry entry;
    std::vector<std::vector<int>> tiles;  // [row - 1][column]
    std::vector<std::array<int, 10>> objects;  // [object row + 100]

    int tile(int x, int y) const
    {
        if (y < 1 || y > entry.lastRow || x < 0 || x > entry.lastColumn) return 99;
        return tiles[y - 1][x];
    }
    const std::array<int, 10>& object(int row) const { return objects[row + 100]; }
};

GameMap loadGameMap(const MapEntry& entry)
{
    GameMap v;
    v.entry = entry;
    bool clean = false;
    const std::vector<int> cells = readIntegers(gameDir + "/" + v.entry.base + ".txt", clean);
    EXPECT_TRUE(clean);
    const int width = v.entry.lastColumn + 1;
    EXPECT_EQ(cells.size(), size_t(v.entry.lastRow * width)) << "the map file does not match maps.txt";
    v.tiles.assign(v.entry.lastRow, std::vector<int>(width, 0));
    for (size_t i = 0; i < cells.size() && i < v.tiles.size() * width; ++i) v.tiles[i / width][i % width] = cells[i];
    const std::vector<int> fields = readIntegers(gameDir + "/" + v.entry.base + ".obf", clean);
    EXPECT_TRUE(clean);
    EXPECT_EQ(fields.size(), 2410u) << "241 records of 10 integers";
    v.objects.assign(241, {});
    for (size_t i = 0; i < fields.size() && i < 2410; ++i) v.objects[i / 10][i % 10] = fields[i];
    return v;
}

std::vector<GameMap> allMaps()
{
    std::vector<GameMap> maps;
    for (const MapEntry& e : mapIndex()) maps.push_back(loadGameMap(e));
    return maps;
}

bool visibleSprite(int sprite)
{
    return sprite > 0 && sprite != SPRITE_TOUCH;
}

std::vector<std::string> scriptFileLines()
{
    return scriptLines(readWhole(gameDir + "/script1"));
}

bool isTerminator(const std::string& line)
{
    const std::vector<std::string> words = wordsOf(line);
    return (!words.empty() && words[0] == "entry") || (words.size() == 1 && words[0] == "end");
}

// Entry number -> (header line, terminator line), 0-based, for the first header of each number.
std::map<int, std::pair<size_t, size_t>> scriptEntries(const std::vector<std::string>& lines)
{
    std::map<int, std::pair<size_t, size_t>> entries;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::vector<std::string> words = wordsOf(lines[i]);
        if (words.size() != 2 || words[0] != "entry" || lines[i] != "entry " + words[1]) continue;
        const int number = std::atoi(words[1].c_str());
        if (entries.count(number)) continue;
        size_t end = i + 1;
        while (end < lines.size() && !isTerminator(lines[end])) ++end;
        entries[number] = {i, end};
    }
    return entries;
}

// Rows that a script moves (move, or objset of a position field): the story takes them out of
// the way, so they wall nobody in for good.
std::set<int> rowsMovedByScript()
{
    std::set<int> rows;
    for (const std::string& line : scriptFileLines()) {
        const std::vector<std::string> w = wordsOf(line);
        if (w.size() >= 2 && w[0] == "move") rows.insert(std::atoi(w[1].c_str()));
        if (w.size() == 4 && w[0] == "objset") {
            const int field = std::atoi(w[2].c_str());
            if (field == 1 || field == 2 || field == 4 || field == 5) rows.insert(std::atoi(w[1].c_str()));
            // A sprite of 0 takes the object away: brambles that are cut, a guard who leaves.
            if (field == 3 && std::atoi(w[3].c_str()) == 0) rows.insert(std::atoi(w[1].c_str()));
        }
    }
    return rows;
}

// The words of every script line.
std::vector<std::vector<std::string>> scriptWords()
{
    std::vector<std::vector<std::string>> all;
    for (const std::string& line : scriptFileLines()) all.push_back(wordsOf(line));
    return all;
}

}  // namespace

TEST(ContentVillage, TheIndexNamesEveryMapWithinTheGameTables)
{
    const std::vector<MapEntry> entries = mapIndex();
    ASSERT_GE(entries.size(), 2u) << "the village and the old wood";
    EXPECT_EQ(entries[0].number, 1);
    std::set<int> numbers;
    for (const MapEntry& e : entries) {
        SCOPED_TRACE(e.base);
        EXPECT_TRUE(numbers.insert(e.number).second) << "map " << e.number << " is listed twice";
        EXPECT_GE(e.lastRow, 12) << "the view is 12 rows high";
        EXPECT_LE(e.lastRow, 170);
        EXPECT_GE(e.lastColumn, 15) << "the view is 16 columns wide";
        EXPECT_LE(e.lastColumn, 170);
        EXPECT_TRUE(std::filesystem::exists(gameDir + "/" + e.base + ".txt"));
        EXPECT_TRUE(std::filesystem::exists(gameDir + "/" + e.base + ".obf"));
    }
}

TEST(ContentVillage, EveryTileIsDrawnAndTheBorderIsSolid)
{
    std::set<int> drawn;
    for (const auto& [ch, code] : tileLegend()) drawn.insert(code);
    for (const GameMap& v : allMaps()) {
        SCOPED_TRACE(v.entry.base);
        for (int y = 1; y <= v.entry.lastRow; ++y)
            for (int x = 0; x <= v.entry.lastColumn; ++x) {
                EXPECT_TRUE(drawn.count(v.tile(x, y))) << "cell " << x << "," << y;
                const bool border = y == 1 || y == v.entry.lastRow || x == 0 || x == v.entry.lastColumn;
                if (border) {
                    EXPECT_GT(v.tile(x, y), LAST_WALKABLE_TILE) << "open border at " << x << "," << y;
                }
            }
    }
}

TEST(ContentVillage, ObjectsShowDrawnSpritesAndStandOnGround)
{
    Sheet sprites{SDL_LoadBMP((gameDir + "/data/spr2x.bmp").c_str())};
    ASSERT_NE(sprites.image, nullptr);
    for (const GameMap& v : allMaps()) {
        SCOPED_TRACE(v.entry.base);
        int placed = 0;
        for (int row = -100; row <= 140; ++row) {
            const auto& o = v.object(row);
            if (o[2] == 0) continue;
            ++placed;
            EXPECT_EQ(o[9], 0) << "row " << row << ": the tenth number is thrown away";
            if (!visibleSprite(o[2])) continue;
            ASSERT_LT(o[2] - 1, sprites.cellCount()) << "row " << row;
            EXPECT_GT(sprites.drawnPixels(o[2] - 1), 0) << "row " << row << " shows an empty cell";
            if (o[6] == 60 || o[6] == -1) {
                EXPECT_GT(sprites.drawnPixels(o[2]), 0) << "row " << row << " takes turns with an empty cell";
            }
            EXPECT_LE(v.tile(o[0], o[1]), LAST_WALKABLE_TILE) << "row " << row << " stands in a wall";
        }
        EXPECT_GE(placed, 4) << "the hero, something to look at and a way out at the least";
        EXPECT_GT(v.object(PLAYER_ROW)[2], 0);
        for (int row = 137; row <= 140; ++row) {
            EXPECT_EQ(v.object(row)[2], 0) << "row " << row << " is the battle's";
        }
    }
}

// The walker's footprint spans two columns and two rows while it moves, so the hero can stand
// in a 2 x 2 block of free cells only. Every object with an entry must be reachable: the hero
// can stand beside it. Objects that a script moves away (the guard at the bridge) do not count
// as walls.
TEST(ContentVillage, TheHeroCanWalkUpToEveryoneWhoTalks)
{
    const std::set<int> moved = rowsMovedByScript();
    for (const GameMap& v : allMaps()) {
        SCOPED_TRACE(v.entry.base);
        std::set<std::pair<int, int>> blocked;
        for (int row = -100; row <= 140; ++row) {
            const auto& o = v.object(row);
            if (row != PLAYER_ROW && visibleSprite(o[2]) && o[6] == 0 && !moved.count(row))
                blocked.insert({o[0], o[1]});
        }
        auto freeCell = [&](int x, int y) { return v.tile(x, y) <= LAST_WALKABLE_TILE && !blocked.count({x, y}); };
        auto freeBlock = [&](int x, int y) {
            return freeCell(x, y) && freeCell(x + 1, y) && freeCell(x, y + 1) && freeCell(x + 1, y + 1);
        };
        const int sx = v.object(PLAYER_ROW)[0], sy = v.object(PLAYER_ROW)[1];
        ASSERT_TRUE(freeCell(sx, sy));
        std::set<std::pair<int, int>> reached;
        std::queue<std::pair<int, int>> open;
        for (int dx = -1; dx <= 0; ++dx)
            for (int dy = -1; dy <= 0; ++dy)
                if (freeBlock(sx + dx, sy + dy)) open.push({sx + dx, sy + dy});
        ASSERT_FALSE(open.empty()) << "the hero starts where he cannot move";
        while (!open.empty()) {
            const auto [x, y] = open.front();
            open.pop();
            if (!reached.insert({x, y}).second) continue;
            for (const auto& [dx, dy] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}})
                if (freeBlock(x + dx, y + dy) && !reached.count({x + dx, y + dy})) open.push({x + dx, y + dy});
        }
        for (int row = -100; row <= 140; ++row) {
            const auto& o = v.object(row);
            if (row == PLAYER_ROW || o[5] == 0 || o[6] != 0) continue;
            bool beside = false;
            for (const auto& [x, y] : reached) {
                const bool aboveOrBelow = (o[0] == x || o[0] == x + 1) && (o[1] == y - 1 || o[1] == y + 2);
                const bool leftOrRight = (o[1] == y || o[1] == y + 1) && (o[0] == x - 1 || o[0] == x + 2);
                beside = beside || aboveOrBelow || leftOrRight;
            }
            EXPECT_TRUE(beside) << "object row " << row << " at " << o[0] << "," << o[1] << " cannot be reached";
        }
    }
}

TEST(ContentScript, EntryZeroStartsTheGameAndTheFileGoesOnAfterItsLastTerminator)
{
    const std::string text = readWhole(gameDir + "/script1");
    const std::vector<std::string> lines = scriptFileLines();
    const auto entries = scriptEntries(lines);
    ASSERT_TRUE(entries.count(0));
    for (const auto& [number, range] : entries)
        EXPECT_LT(range.second, lines.size()) << "entry " << number << " has no terminator";
    // a terminator that leaves the file at its end would end the game: something must follow
    size_t lastTerminator = 0;
    for (size_t i = 0; i < lines.size(); ++i)
        if (wordsOf(lines[i]).size() == 1 && wordsOf(lines[i])[0] == "end") lastTerminator = i;
    EXPECT_LT(lastTerminator + 1, lines.size());
    EXPECT_EQ(text.find('"'), std::string::npos) << "quotes would regroup the script's lines";
}

// Entries named by objects, script, if, chgme and objset of field 6; maps named by chfile; the
// pictures and tunes that the script shows and plays.
TEST(ContentScript, EveryEntryMapPictureAndTuneTheContentNamesExists)
{
    namespace fs = std::filesystem;
    const std::vector<std::string> lines = scriptFileLines();
    const auto entries = scriptEntries(lines);
    for (const GameMap& v : allMaps())
        for (int row = -100; row <= 140; ++row)
            if (v.object(row)[5] != 0) {
                EXPECT_TRUE(entries.count(v.object(row)[5])) << v.entry.base << " object row " << row;
            }
    std::set<int> maps;
    for (const MapEntry& e : mapIndex()) maps.insert(e.number);
    int pictures = 0, tunes = 0;
    for (const std::vector<std::string>& w : scriptWords()) {
        if (w.empty()) continue;
        const std::string line = w.size() > 1 ? w[0] + " " + w[1] : w[0];
        if ((w[0] == "script" || w[0] == "chgme") && w.size() == 2) {
            EXPECT_TRUE(entries.count(std::atoi(w[1].c_str()))) << line;
        }
        if (w[0] == "if" && w.size() == 7 && w[5] == "script") {
            EXPECT_TRUE(entries.count(std::atoi(w[6].c_str()))) << "if ... script " << w[6];
        }
        if (w[0] == "objset" && w.size() == 4 && w[2] == "6") {
            EXPECT_TRUE(entries.count(std::atoi(w[3].c_str()))) << "objset ... 6 " << w[3];
        }
        if (w[0] == "chfile" && w.size() == 2) {
            EXPECT_TRUE(maps.count(std::atoi(w[1].c_str()))) << line;
        }
        // a picture that is missing ends the game
        if ((w[0] == "fulsp" || w[0] == "allscreenfullpic") && w.size() == 2) {
            ++pictures;
            EXPECT_TRUE(fs::exists(gameDir + "/pics/" + w[1])) << line;
        }
        if ((w[0] == "music" || w[0] == "musicloop") && w.size() == 2) {
            ++tunes;
            EXPECT_TRUE(fs::exists(gameDir + "/music/" + w[1])) << line;
        }
    }
    EXPECT_GE(pictures, 2);
    EXPECT_GE(tunes, 3);
}

// The bitmap font draws the characters from space to Z (lower case as capitals): anything else
// in a paragraph would show as a gap. A ^ shows as a comma.
TEST(ContentScript, ParagraphsUseOnlyCharactersTheFontDraws)
{
    int paragraphs = 0;
    for (const std::string& line : scriptFileLines()) {
        if (line.rfind("paragraph ", 0) != 0) continue;
        ++paragraphs;
        for (char c : line.substr(10)) {
            const char shown = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
            EXPECT_TRUE((shown >= ' ' && shown <= 'Z') || c == '^') << "'" << c << "' in: " << line;
        }
    }
    EXPECT_GT(paragraphs, 20);
}

// A map change clamps the camera with the limits set before it: they must fit the map it loads
// (the view is 640 x 480 pixels; rows start at 1).
TEST(ContentScript, CameraLimitsBeforeEachMapChangeFitThatMap)
{
    std::map<int, MapEntry> maps;
    for (const MapEntry& e : mapIndex()) maps[e.number] = e;
    const std::vector<std::string> lines = scriptFileLines();
    int checked = 0;
    for (const auto& [number, range] : scriptEntries(lines)) {
        int maxX = -1, maxY = -1;
        for (size_t i = range.first; i <= range.second && i < lines.size(); ++i) {
            const std::vector<std::string> w = wordsOf(lines[i]);
            if (w.size() != 2) continue;
            if (w[0] == "pmaxx") maxX = std::atoi(w[1].c_str());
            if (w[0] == "pmaxy") maxY = std::atoi(w[1].c_str());
            if (w[0] == "chfile" && maps.count(std::atoi(w[1].c_str()))) {
                const MapEntry& m = maps[std::atoi(w[1].c_str())];
                EXPECT_EQ(maxX, 40 * (m.lastColumn + 1) - 640) << "entry " << number << ": pmaxx for " << m.base;
                EXPECT_EQ(maxY, 40 * (m.lastRow + 1) - 480) << "entry " << number << ": pmaxy for " << m.base;
                ++checked;
            }
        }
    }
    EXPECT_GE(checked, 3) << "entry 0 and the two ways between the maps";
}

TEST(ContentScript, WalkFramesNameDrawnSpritesAndTheHeroHasAllFour)
{
    Sheet sprites{SDL_LoadBMP((gameDir + "/data/spr2x.bmp").c_str())};
    ASSERT_NE(sprites.image, nullptr);
    std::set<std::string> heroDirections;
    const std::set<std::string> directions = {"up", "down", "left", "right", "special"};
    for (const std::string& line : scriptFileLines()) {
        const std::vector<std::string> w = wordsOf(line);
        if (w.empty() || w[0] != "setpeople") continue;
        ASSERT_EQ(w.size(), 5u) << line;
        const int row = std::atoi(w[1].c_str()), frame = std::atoi(w[3].c_str()), sprite = std::atoi(w[4].c_str());
        EXPECT_TRUE(directions.count(w[2])) << line;
        EXPECT_TRUE(row >= 1 && row <= 10) << line;
        EXPECT_TRUE(frame >= 1 && frame <= 3) << line;
        ASSERT_TRUE(sprite >= 1 && sprite <= sprites.cellCount()) << line;
        EXPECT_GT(sprites.drawnPixels(sprite - 1), 0) << line;
        if (row == 1 && frame <= 2) heroDirections.insert(w[2] + std::to_string(frame));
    }
    for (const char* d : {"up1", "up2", "down1", "down2", "left1", "left2", "right1", "right2"})
        EXPECT_TRUE(heroDirections.count(d)) << "the hero has no frame " << d;
}

TEST_F(GameTest, ContentMapsLoadThroughTheGame)
{
    namespace fs = std::filesystem;
    fs::copy(content::gameDir + "/maps.txt", gameDir + "/maps.txt");
    fs::copy(content::gameDir + "/maps", gameDir + "/maps", fs::copy_options::recursive);
    people[1].words[0] = 4;  // up[1] of the hero's row, as entry 0 sets it
    objects[PLAYER_ROW].person = 1;
    for (const GameMap& v : allMaps()) {
        SCOPED_TRACE(v.entry.base);
        loadMap(v.entry.number);
        EXPECT_EQ(currentMap, v.entry.number);
        EXPECT_EQ(mapLastRow, v.entry.lastRow);
        EXPECT_EQ(mapLastColumn, v.entry.lastColumn);
        for (int y = 1; y <= mapLastRow; ++y)
            for (int x = 0; x <= mapLastColumn; ++x) ASSERT_EQ(mapGrid[x][y], v.tile(x, y)) << x << "," << y;
        EXPECT_EQ(objects[PLAYER_ROW].sprite, 4);
        EXPECT_EQ(objects[PLAYER_ROW].cellX, v.object(PLAYER_ROW)[0]);
        for (int row = 2; row <= 140; ++row) {
            EXPECT_EQ(objects[row].cellX, v.object(row)[0]) << row;
            EXPECT_EQ(objects[row].sprite, v.object(row)[2]) << row;
            EXPECT_EQ(objects[row].scriptEntry, v.object(row)[5]) << row;
            EXPECT_EQ(objects[row].motion, v.object(row)[6]) << row;
        }
    }
}

// A battle fights the enemy slots 1 to 3 as they stand, and a slot keeps what the last battle
// left in it: every entry that starts a battle fills all three, and places the figure of every
// enemy in the fight before it. Its object and enemy lines up to the battle run through the
// game's own commands; the figures must be visible objects on rows that the battle does not
// reserve and the party does not use.
TEST_F(GameTest, ContentEveryBattleEntryFillsTheThreeEnemySlotsAndPlacesItsFiguresFirst)
{
    const std::vector<std::string> lines = scriptFileLines();
    int battles = 0;
    for (const auto& [number, range] : scriptEntries(lines)) {
        size_t battle = range.first;
        while (battle < range.second && lines[battle] != "battle") ++battle;
        if (battle == range.second) continue;
        ++battles;
        SCOPED_TRACE("entry " + std::to_string(number));
        resetGameState();
        std::set<int> slots;
        Execution execution;
        for (size_t i = range.first + 1; i < battle; ++i) {
            const std::vector<std::string> w = wordsOf(lines[i]);
            if (w.empty() || (w[0] != "objset" && w[0] != "enemy")) continue;
            findScriptCommand(w[0])(lines[i], execution);
            if (w[0] == "enemy" && w.size() > 1) slots.insert(std::atoi(w[1].c_str()));
        }
        EXPECT_EQ(slots, (std::set<int>{1, 2, 3}));
        int fighting = 0;
        for (int slot = 1; slot <= 3; ++slot) {
            const Enemy& e = enemies[slot];
            if (e.alive != 1) {
                EXPECT_EQ(e.alive, 0) << "slot " << slot;
                continue;
            }
            ++fighting;
            EXPECT_GT(e.hp, 0) << "slot " << slot;
            EXPECT_GT(e.actionInterval, 0) << "slot " << slot;
            EXPECT_TRUE(e.objectRow >= -100 && e.objectRow <= 136 && (e.objectRow < 1 || e.objectRow > 3))
                << "slot " << slot << " row " << e.objectRow;
            if (!objects.contains(e.objectRow)) continue;
            EXPECT_TRUE(visibleSprite(objects[e.objectRow].sprite)) << "slot " << slot << ": no figure on row " << e.objectRow;
            EXPECT_GT(objects[e.objectRow].cellY, 0) << "slot " << slot;
            for (int other = 1; other < slot; ++other) {
                EXPECT_NE(enemies[other].objectRow, e.objectRow) << "slots " << other << " and " << slot;
            }
        }
        EXPECT_GT(fighting, 0);
    }
    EXPECT_GE(battles, 2) << "the ambush in the old wood and the wolves on the way back";
}
