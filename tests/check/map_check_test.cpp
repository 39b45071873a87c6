// The checker's walk of the player on small game folders: what only a step into a solid tile
// reached is out of reach, and a person or thing no walk reaches is named at its source line.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "check/content_check.hpp"
#include "support/game_fixture.hpp"

namespace {

// One object of the map: its cell, sprite, entry and offsets.
struct Placed {
    int cellX, cellY, sprite, entry = 0, offsetX = 0, offsetY = 0;
};
using Objects = std::map<int, Placed>;

// Twelve rows of sixteen columns, walls round the edge: a west room (columns 1 to 5, rows 2 to 5)
// closed below by a wall along row 6, whose cell (3, 6) is the room's doorway, and the rest of
// the map, which no one in the west room can walk to.
const char* const ROOMS[] = {
    "################", "#.....#........#", "#.....#........#", "#.....#........#",
    "#.....#........#", "#######........#", "#..............#", "#..............#",
    "#..............#", "#..............#", "#..............#", "################",
};

std::string tileFile()
{
    std::string text;
    for (const char* row : ROOMS) {
        for (int x = 0; row[x] != '\0'; ++x) text += std::string(row[x] == '#' ? "8" : "0") + (row[x + 1] ? "," : "\n");
    }
    return text;
}

// The object file: rows -100 to 140, one a line, ten numbers each.
std::string objectFile(const Objects& objects)
{
    std::string text;
    for (int row = -100; row <= 140; ++row) {
        Placed p{0, 0, 0};
        if (auto found = objects.find(row); found != objects.end()) p = found->second;
        for (int value : {p.cellX, p.cellY, p.sprite, p.offsetX, p.offsetY, p.entry, 0, 0, 0})
            text += std::to_string(value) + " ";
        text += "0\n";
    }
    return text;
}

// The objects' source as the content build leaves it beside the object file: a comment on line 1,
// then one object a line in row order.
std::string objectSource(const Objects& objects)
{
    std::string text = "# the objects of map 1\n";
    for (const auto& [row, p] : objects) {
        text += std::to_string(row) + " " + std::to_string(p.cellX) + " " + std::to_string(p.cellY) + " " +
                std::to_string(p.sprite);
        if (p.entry) text += " entry=" + std::to_string(p.entry);
        if (p.offsetX) text += " ox=" + std::to_string(p.offsetX);
        if (p.offsetY) text += " oy=" + std::to_string(p.offsetY);
        text += "\n";
    }
    return text;
}

std::string numbers(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i) text += "0\n";
    return text;
}

class MapCheckTest : public GameTest {
  protected:
    // A game folder whose one map holds these objects; entry 5 is the one they run.
    void writeFolder(const Objects& objects)
    {
        writeStartupFiles();
        writeSheet("data/back2x.bmp", 45);
        writeSheet("data/spr2x.bmp", 10);
        writeFile("jrpg.pal", numbers(768));
        writeFile("data/chars.spr", numbers(354));
        writeFile("maps.txt", "case 1\nlastrow 12\nlastcol 15\nmaps/one\n");
        writeFile("maps/one.txt", tileFile());
        writeFile("maps/one.obf", objectFile(objects));
        writeFile("maps/one.objects", objectSource(objects));
        writeFile("script1", "entry 0\nplayer 1 hero\nend\nentry 5\nbool 3 = 1\nend\nnotes after the last entry\n");
        writeFile("battles1.jss", "hero\nattack 1\nSpark\nhurtthis\nend\nend hero\n");
    }

    static std::string describe(const CheckFindings& findings)
    {
        std::string text;
        for (const CheckFinding& f : findings.list)
            text += f.file + ":" + std::to_string(f.line) + ": " + (f.error ? "error: " : "warning: ") + f.text + "\n";
        return text;
    }
};

constexpr int HERO = 1, PERSON = 10, EXIT = 50;
constexpr int TRIGGER = -30;
// The hero on the whole cell right above the doorway, as an object file puts him.
const Placed ABOVE_THE_DOORWAY{3, 5, 1};

TEST_F(MapCheckTest, WhatOnlyAStepIntoASolidTileReachedIsOutOfReach)
{
    struct Case {
        const char* name;
        Objects objects;
        int line;  // of maps/one.objects; 0: no finding
        bool error;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"an exit trigger low in the doorway: only the hero's first step down reached it",
         {{HERO, ABOVE_THE_DOORWAY}, {EXIT, {3, 6, TRIGGER, 5, 0, 12}}}, 3, true,
         "trigger object 50 can never be reached by the player: its entry never runs"},
        {"an exit trigger at the doorway's top: a hero pressing down against the doorway overlaps it",
         {{HERO, ABOVE_THE_DOORWAY}, {EXIT, {3, 6, TRIGGER, 5}}}, 0, false, nullptr},
        {"a person beyond the doorway: only walking into the doorway came up against her",
         {{HERO, ABOVE_THE_DOORWAY}, {PERSON, {3, 6, 2, 5, 0, 12}}}, 3, false,
         "object 10 at (3, 6) answers space with entry 5, but the player can never walk up to it from where "
         "map 1 puts him (row 1 at (3, 5)): walls or objects are in the way"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFolder(c.objects);
        const CheckFindings findings = checkGameFolder();
        if (c.line == 0) {
            EXPECT_TRUE(findings.list.empty()) << describe(findings);
            continue;
        }
        ASSERT_EQ(findings.list.size(), 1u) << describe(findings);
        EXPECT_EQ(findings.list[0].file, "maps/one.objects");
        EXPECT_EQ(findings.list[0].line, c.line);
        EXPECT_EQ(findings.list[0].error, c.error);
        EXPECT_EQ(findings.list[0].text, c.message);
    }
}

TEST_F(MapCheckTest, APersonNoWalkOfThePlayerReachesIsWarnedAboutAtItsSourceLine)
{
    struct Case {
        const char* name;
        Placed person;
        bool warned;
    };
    const std::vector<Case> cases = {
        {"in the hero's room", {1, 2, 2, 5}, false},
        {"against the room's wall, walked into from the side", {5, 3, 2, 5}, false},
        {"in the other room", {10, 3, 2, 5}, true},
        {"beyond the other room's wall, seen from the hero's room", {7, 3, 2, 5}, true},
        {"a still thing without an entry answers nothing", {10, 3, 2, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The person is on line 4, after the hero and a thing in the room that answers too.
        writeFolder({{HERO, {2, 3, 1}}, {PERSON - 1, {1, 5, 3, 5}}, {PERSON, c.person}});
        const CheckFindings findings = checkGameFolder();
        if (!c.warned) {
            EXPECT_TRUE(findings.list.empty()) << describe(findings);
            continue;
        }
        ASSERT_EQ(findings.list.size(), 1u) << describe(findings);
        EXPECT_EQ(findings.list[0].file, "maps/one.objects");
        EXPECT_EQ(findings.list[0].line, 4);
        EXPECT_FALSE(findings.list[0].error);
        EXPECT_EQ(findings.list[0].text,
                  "object 10 at (" + std::to_string(c.person.cellX) + ", " + std::to_string(c.person.cellY) +
                      ") answers space with entry 5, but the player can never walk up to it from where map 1 puts "
                      "him (row 1 at (2, 3)): walls or objects are in the way");
    }
}

}  // namespace
