// Every place of the shipped maps that the hero can walk into, he can walk out of again: a search
// over his pixel positions with the game's own moveWithCollision, from every place a way into
// each map puts him. Called by CTest through the GoogleTest runner.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "content/content_reading.hpp"
#include "core/state.hpp"
#include "support/game_fixture.hpp"
#include "world/map_file.hpp"
#include "world/motion.hpp"

namespace {

constexpr int MOTION_BLINK = 60;
// The arrows alone and two at once: the eight steps of the hero's motion codes 6 to 13.
constexpr int32_t STEPS[8][2] = {{0, -2}, {0, 2}, {-2, 0}, {2, 0}, {-2, -2}, {2, -2}, {-2, 2}, {2, 2}};

struct Place {
    int32_t cellX, offsetX, cellY, offsetY;
};

long long pixelOf(int32_t cell, int32_t offset)
{
    return static_cast<long long>(CELL_SIZE) * cell + offset;
}

long long keyOf(const Place& p)
{
    return ((static_cast<long long>(p.cellX) * 64 + p.offsetX + 8) * 4096) + static_cast<long long>(p.cellY) * 64 +
           p.offsetY + 8;
}

// Where a way into a map puts the hero: the object file's row 1, or the cell an entry that loads
// the map gives it with `objset 1 1 X` and `objset 1 2 Y` (-1: the file's own).
struct Arrival {
    int cellX = -1, cellY = -1;
};

std::vector<Arrival> arrivalsOf(int map)
{
    std::vector<Arrival> arrivals{Arrival{}};
    bool loadsIt = false;
    for (const std::string& line : content::scriptLines(content::readWhole(content::gameDir + "/script1"))) {
        const std::vector<std::string> w = content::wordsOf(line);
        if (w.empty()) continue;
        if (w[0] == "entry" || w[0] == "end") loadsIt = false;
        if (w[0] == "chfile" && w.size() >= 2) {
            loadsIt = std::atoi(w[1].c_str()) == map;
            if (loadsIt) arrivals.push_back(Arrival{});
        }
        if (loadsIt && w[0] == "objset" && w.size() >= 4 && w[1] == "1") {
            if (w[2] == "1") arrivals.back().cellX = std::atoi(w[3].c_str());
            if (w[2] == "2") arrivals.back().cellY = std::atoi(w[3].c_str());
        }
    }
    std::vector<Arrival> distinct;
    for (const Arrival& a : arrivals) {
        bool seen = false;
        for (const Arrival& d : distinct) seen = seen || (d.cellX == a.cellX && d.cellY == a.cellY);
        if (!seen) distinct.push_back(a);
    }
    return distinct;
}

// Rows that some entry moves or takes away (a guard who steps aside, brambles that are cut).
std::set<int> rowsChangedByScript()
{
    std::set<int> rows;
    for (const std::string& line : content::scriptLines(content::readWhole(content::gameDir + "/script1"))) {
        const std::vector<std::string> w = content::wordsOf(line);
        if (w.size() >= 2 && w[0] == "move") rows.insert(std::atoi(w[1].c_str()));
        if (w.size() == 4 && w[0] == "objset") {
            const int field = std::atoi(w[2].c_str());
            if (field == 1 || field == 2 || field == 4 || field == 5 || (field == 3 && std::atoi(w[3].c_str()) == 0))
                rows.insert(std::atoi(w[1].c_str()));
        }
    }
    return rows;
}

std::vector<int> mapNumbers()
{
    std::vector<int> numbers;
    for (const std::string& line : content::scriptLines(content::readWhole(content::gameDir + "/maps.txt")))
        if (line.rfind("case ", 0) == 0) numbers.push_back(std::atoi(line.c_str() + 5));
    return numbers;
}

class NoTrapTest : public GameTest, public ::testing::WithParamInterface<int> {
  protected:
    void SetUp() override
    {
        GameTest::SetUp();
        namespace fs = std::filesystem;
        fs::copy(content::gameDir + "/maps.txt", gameDir + "/maps.txt");
        fs::copy(content::gameDir + "/maps", gameDir + "/maps", fs::copy_options::recursive);
    }

    // Loads the map with nothing in the way but tiles and the still solid objects: triggers and
    // touch objects run nothing and block nothing, and walkers are out of the way, as the content
    // checker's search has them.
    void loadStill(int map, const std::set<int>& gone)
    {
        loadMap(map);
        for (int row = -100; row <= 140; ++row) {
            if (row == PLAYER_ROW) continue;
            WorldObject& o = objects[row];
            if (gone.count(row)) o.sprite = 0;
            if (o.sprite == SPRITE_TRIGGER || o.sprite == SPRITE_TOUCH) o.sprite = 0;
            if (o.motion != 0 && o.motion != MOTION_BLINK) o.sprite = 0;
        }
        party[1].objectRow = PLAYER_ROW;
        focusObject = 0;
    }

    Place step(const Place& from, int d)
    {
        WorldObject& hero = objects[PLAYER_ROW];
        hero.cellX = from.cellX;
        hero.offsetX = from.offsetX;
        hero.cellY = from.cellY;
        hero.offsetY = from.offsetY;
        moveWithCollision(PLAYER_ROW, STEPS[d][0], STEPS[d][1]);
        return {hero.cellX, hero.offsetX, hero.cellY, hero.offsetY};
    }

    // The places walked into from `start` that no walk leads back from, as "(x, y) +ox +oy".
    std::vector<std::string> trapsFrom(const Place& start)
    {
        std::unordered_map<long long, int> index{{keyOf(start), 0}};
        std::vector<Place> places{start};
        std::vector<std::vector<int>> cameFrom(1);
        for (size_t n = 0; n < places.size(); ++n) {
            for (int d = 0; d < 8; ++d) {
                const Place to = step(places[n], d);
                const auto [at, isNew] = index.emplace(keyOf(to), static_cast<int>(places.size()));
                if (isNew) {
                    places.push_back(to);
                    cameFrom.emplace_back();
                }
                cameFrom[static_cast<size_t>(at->second)].push_back(static_cast<int>(n));
            }
        }
        // Back means within the 2 pixels a walker stops short of a wall above or to the left of
        // him: a hero put on a whole cell against such a wall never stands on it again.
        const long long startX = pixelOf(start.cellX, start.offsetX), startY = pixelOf(start.cellY, start.offsetY);
        std::vector<char> leadsBack(places.size(), 0);
        std::vector<int> open;
        for (size_t n = 0; n < places.size(); ++n) {
            const Place& p = places[n];
            if (std::llabs(pixelOf(p.cellX, p.offsetX) - startX) > 2 || std::llabs(pixelOf(p.cellY, p.offsetY) - startY) > 2)
                continue;
            leadsBack[n] = 1;
            open.push_back(static_cast<int>(n));
        }
        while (!open.empty()) {
            const int n = open.back();
            open.pop_back();
            for (const int m : cameFrom[static_cast<size_t>(n)]) {
                if (leadsBack[static_cast<size_t>(m)]) continue;
                leadsBack[static_cast<size_t>(m)] = 1;
                open.push_back(m);
            }
        }
        std::vector<std::string> traps;
        for (size_t n = 0; n < places.size(); ++n) {
            if (leadsBack[n]) continue;
            const Place& p = places[n];
            traps.push_back("(" + std::to_string(p.cellX) + ", " + std::to_string(p.cellY) + ") +" +
                            std::to_string(p.offsetX) + " +" + std::to_string(p.offsetY));
        }
        return traps;
    }
};

// From every place a way in puts him, with the objects as the map's file places them and again
// with every object that the story moves or takes away gone.
TEST_P(NoTrapTest, EveryPlaceTheHeroWalksIntoHeCanWalkOutOfAgain)
{
    const int map = GetParam();
    const std::set<int> changed = rowsChangedByScript();
    for (const bool storyDone : {false, true}) {
        for (const Arrival& arrival : arrivalsOf(map)) {
            loadStill(map, storyDone ? changed : std::set<int>{});
            const WorldObject& hero = objects[PLAYER_ROW];
            Place start{hero.cellX, hero.offsetX, hero.cellY, hero.offsetY};
            if (arrival.cellX >= 0) start.cellX = arrival.cellX;
            if (arrival.cellY >= 0) start.cellY = arrival.cellY;
            SCOPED_TRACE("from (" + std::to_string(start.cellX) + ", " + std::to_string(start.cellY) + ")" +
                         (storyDone ? " with the objects the story moves gone" : ""));
            const std::vector<std::string> traps = trapsFrom(start);
            std::string listed;
            for (size_t i = 0; i < traps.size() && i < 10; ++i) listed += "\n  " + traps[i];
            EXPECT_TRUE(traps.empty()) << traps.size() << " places with no way back, the first:" << listed;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(ShippedMaps, NoTrapTest, ::testing::ValuesIn(mapNumbers()),
                         [](const ::testing::TestParamInfo<int>& info) { return "Map" + std::to_string(info.param); });

}  // namespace
