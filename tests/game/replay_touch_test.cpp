// Goal steps that walk into an object from a chosen side: `reach ROW from SIDE` ends with the
// straight step from that side, and `touch ROW from every side` walks straight into the object from
// each side the hero can reach, presses space and fails when nothing answers (a door in a north
// wall without its 2 pixels down), notes the sides walls close, and stops when a door takes him
// away. Played by replayGame in a child process on a small hand-made map and script.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "content/content_reading.hpp"
#include "core/state.hpp"
#include "game/replay.hpp"
#include "game/replay_child.hpp"
#include "game/replay_refusals.hpp"
#include "menu/save_file.hpp"
#include "script/flags.hpp"
#include "support/game_fixture.hpp"

namespace {

namespace fs = std::filesystem;

constexpr int STATE_SLOT = 6;
// Object rows of the hand-made map.
constexpr int PERSON = 11, WALLED_IN = 30, DOOR = 40, DOOR_AWAY = 41;
constexpr int DOOR_FLAG = 201, FIRST_PERSON_FLAG = 210;
// The walled-in lamp's entry sets it; no test reads it yet.
constexpr int WALLED_IN_FLAG = 220;

// Map 1 (and map 2, the same files): a hall of wooden floor (tile 4) with stone walls (8) round it;
// two doors (tile 11) in the north wall, at (4, 2) and (12, 2), and a lamp at (10, 1) inside the
// wall where nobody can come near it.
std::string hallTiles()
{
    std::string text;
    for (int y = 1; y <= 12; ++y) {
        for (int x = 0; x <= 15; ++x) {
            int tile = 4;
            if (y <= 2 || y == 12 || x == 0 || x == 15) tile = 8;
            if (y == 2 && (x == 4 || x == 12)) tile = 11;
            text += std::to_string(tile) + (x == 15 ? "\n" : " ");
        }
    }
    return text;
}

// The objects, one row a line from -100 to 140: x y sprite ox oy entry motion target counter person.
std::string hallObjects(int doorOffsetY, int lampRow = 1)
{
    std::string text;
    for (int row = -100; row <= 140; ++row) {
        std::string line = "0 0 0 0 0 0 0 0 0 0";
        if (row == PLAYER_ROW) line = "2 10 1 0 0 0 0 0 0 1";
        if (row == PERSON) line = "11 7 65 0 0 210 0 0 0 0";
        if (row == WALLED_IN) line = "10 " + std::to_string(lampRow) + " 16 0 0 220 0 0 0 0";
        if (row == DOOR) line = "4 2 50 0 " + std::to_string(doorOffsetY) + " 201 0 0 0 0";
        if (row == DOOR_AWAY) line = "12 2 50 0 2 230 0 0 0 0";
        text += line + "\n";
    }
    return text;
}

// Entry 0 puts the hero on map 1. The door at (4, 2) sets flag 201; the person's four entries each
// set a flag of their own and hand him the next (the first with a talk), so the flags count the
// times he answered (a fifth sets flag 214); the door at (12, 2) leads to map 2.
const char* const HALL_SCRIPT =
    "A hall for walks into things from every side.\n"
    "entry 0\nplayersprite 1 1\nplayer 1 rowan\nplayer 2 none\nplayer 3 none\n"
    "pminx 0\npminy 40\npmaxx 0\npmaxy 40\nchfile 1\nend\n"
    "entry 201\nbool 201 = 1\nend\n"
    "entry 210\nparagraph Keeper: Hello there.\nbool 210 = 1\nchgme 211\nend\n"
    "entry 211\nbool 211 = 1\nchgme 212\nend\n"
    "entry 212\nbool 212 = 1\nchgme 213\nend\n"
    "entry 213\nbool 213 = 1\nchgme 214\nend\n"
    "entry 214\nbool 214 = 1\nend\n"
    "entry 220\nbool 220 = 1\nend\n"
    "entry 230\nchfile 2\nend\n"
    "The end of the script.\n";

struct TouchRun {
    int exitCode;
    std::string out;   // standard output: the notes
    std::string said;  // standard error
    int walledInFlag;  // WALLED_IN_FLAG (1 set, 0 clear) as the replay's process ended, however it
                       // ended; -1 when nothing was written
};

// Where the replay's process writes WALLED_IN_FLAG as it ends: a replay whose step failed writes
// no final state, but its tables still show what ran.
std::string flagAtExitPath;

void writeFlagAtExit()
{
    std::ofstream(flagAtExitPath) << (testFlag(WALLED_IN_FLAG) != 0 ? 1 : 0);
}

class ReplayTouchTest : public GameTest {
  protected:
    void SetUp() override
    {
        GameTest::SetUp();
        content::copyBuiltGame(gameDir);
        fs::create_directories(gameDir + "/tmp");
        writeFile("script1", HALL_SCRIPT);
        writeFile("maps.txt", "case 1\nlastrow 12\nlastcol 15\nmaps/hall\ncase 2\nlastrow 12\nlastcol 15\nmaps/hall\n");
        writeFile("maps/hall.txt", hallTiles());
        writeFile("maps/hall.obf", hallObjects(2));
    }

    // Replays the steps in a child process, writing the flag as it ends however it ends; its final
    // state, when it wrote one, is loaded into the tables.
    TouchRun replay(const std::string& steps)
    {
        flagAtExitPath = gameDir + "/flag.out";
        fs::remove(flagAtExitPath);
        const ChildReplay run =
            replayInChild(gameDir, "touch.rec", steps, STATE_SLOT, [] { std::atexit(writeFlagAtExit); }, writeFlagAtExit);
        const std::string flag = fs::exists(flagAtExitPath) ? content::readWhole(flagAtExitPath) : "";
        return {run.exitCode, run.out, run.said, flag.empty() ? -1 : std::stoi(flag)};
    }
};

long long pixel(int32_t cell, int32_t offset)
{
    return 40LL * cell + offset;
}

bool has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

TEST_F(ReplayTouchTest, ADoorInANorthWallAnswersAHeroWalkingStraightUpOnlyWhenItStandsTwoPixelsDown)
{
    const std::string closed = "line 3: touch 40: no way to touch it from the left\n"
                               "line 3: touch 40: no way to touch it from the right\n"
                               "line 3: touch 40: no way to touch it from above\n";
    TouchRun run = replay("touch 40 from every side\n");
    EXPECT_EQ(run.exitCode, 0) << run.said;
    EXPECT_TRUE(has(run.out, closed)) << "the sides the walls close are not noted:\n" << run.out;
    EXPECT_NE(testFlag(DOOR_FLAG), 0) << "the door did not answer";
    const WorldObject& hero = objects[PLAYER_ROW];
    EXPECT_LT(std::llabs(pixel(hero.cellX, hero.offsetX) - 4 * 40), 40) << "he is not below the door";
    EXPECT_EQ(pixel(hero.cellY, hero.offsetY), 3 * 40 + 2) << "he is not against the wall below the door";

    // Without its 2 pixels down the door ignores him: he stops 2 pixels short of the wall.
    writeFile("maps/hall.obf", hallObjects(0));
    run = replay("touch 40 from every side\n");
    EXPECT_EQ(run.exitCode, 4) << run.said;
    EXPECT_TRUE(has(run.said, "oath: touch.rec: line 3: touch 40 from below: the hero walked straight into it and "
                              "space ran nothing\n"))
        << run.said;
    EXPECT_FALSE(fileExists("final.sav")) << "a final state was written by a replay that failed";
}

TEST_F(ReplayTouchTest, APersonInTheOpenAnswersFromAllFourSidesOnceEach)
{
    const TouchRun run = replay("touch 11 from every side\n");
    ASSERT_EQ(run.exitCode, 0) << run.said;
    EXPECT_FALSE(has(run.out, "no way")) << run.out;
    for (int flag = FIRST_PERSON_FLAG; flag < FIRST_PERSON_FLAG + 4; ++flag)
        EXPECT_NE(testFlag(flag), 0) << "entry " << flag << " did not run: the person answered fewer than four times";
    EXPECT_EQ(testFlag(FIRST_PERSON_FLAG + 4), 0) << "the person answered more than four times";
    // The last side is above: the hero stands right above him.
    const WorldObject& hero = objects[PLAYER_ROW];
    EXPECT_LT(std::llabs(pixel(hero.cellX, hero.offsetX) - 11 * 40), 40);
    EXPECT_EQ(pixel(hero.cellY, hero.offsetY), 6 * 40);
}

struct SideCase {
    const char* side;
    int towardsX, towardsY;  // the direction from the hero to the person
};

TEST_F(ReplayTouchTest, AReachFromASideEndsBesideThePersonOnThatSide)
{
    const SideCase cases[] = {{"left", 1, 0}, {"right", -1, 0}, {"above", 0, 1}, {"below", 0, -1}};
    for (const SideCase& c : cases) {
        SCOPED_TRACE(c.side);
        const TouchRun run = replay(std::string("reach 11 from ") + c.side + "\n");
        ASSERT_EQ(run.exitCode, 0) << run.said;
        const WorldObject& hero = objects[PLAYER_ROW];
        const long long dx = 11 * 40 - pixel(hero.cellX, hero.offsetX), dy = 7 * 40 - pixel(hero.cellY, hero.offsetY);
        // Right beside him on that side: a cell's width away along it, less than one across it.
        const long long along = c.towardsX != 0 ? dx * c.towardsX : dy * c.towardsY;
        const long long across = c.towardsX != 0 ? dy : dx;
        EXPECT_GE(along, 40);
        EXPECT_LE(along, 42);
        EXPECT_LT(std::llabs(across), 40);
    }
}

TEST_F(ReplayTouchTest, ADoorThatTakesTheHeroAwayEndsTheStepAndNamesTheSidesNotTried)
{
    // The step after it runs on map 2 at once (the save holds no map number).
    const TouchRun run = replay("touch 41 from every side\nwait until map 2 within 1\n");
    ASSERT_EQ(run.exitCode, 0) << run.said;
    EXPECT_TRUE(has(run.out, "line 3: touch 41: the map changed to map 2; not tried from the left, from the right, "
                             "from above\n"))
        << run.out;
}

TEST_F(ReplayTouchTest, AnObjectNobodyCanWalkIntoFailsTheStepWithCodeFour)
{
    const StepCase cases[] = {
        {"no side", "touch 30 from every side\n",
         "oath: touch.rec: line 3: touch 30 from every side: no way to touch it from any side\n"},
        {"reach from a side", "reach 30 from below\n",
         "oath: touch.rec: line 3: reach 30 from below: the hero at (2, 10) on map 1 has no path to object 30 at "
         "(10, 1)\n"},
        {"an empty row", "touch 60 from every side\n",
         "line 3: touch 60 from every side: object 60 at (0, 0) cannot be touched"},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TouchRun run = replay(c.steps);
        EXPECT_EQ(run.exitCode, 4) << run.said;
        EXPECT_TRUE(has(run.said, c.message)) << run.said;
        EXPECT_EQ(run.walledInFlag, 0) << "the walled-in lamp's entry ran";
    }
    // Every side of the walled-in lamp is noted before the step fails; nothing ran.
    TouchRun run = replay("touch 30 from every side\n");
    for (const char* side : {"from below", "from the left", "from the right", "from above"})
        EXPECT_TRUE(has(run.out, std::string("line 3: touch 30: no way to touch it ") + side + "\n")) << run.out;
    EXPECT_EQ(run.walledInFlag, 0) << "the walled-in lamp's entry ran";

    // The same lamp in the open answers, and its flag shows it: the flag reads what ran.
    writeFile("maps/hall.obf", hallObjects(2, 5));
    run = replay("touch 30 from every side\n");
    EXPECT_EQ(run.exitCode, 0) << run.said;
    EXPECT_EQ(run.walledInFlag, 1) << "the lamp in the open did not answer";
}

TEST_F(ReplayTouchTest, ASideThatIsNotOneOfTheFourIsRefusedWithItsLine)
{
    const StepCase cases[] = {
        {"reach from the north", "reach 11 from north\n", "line 3: \"from\" needs a side: left, right, above or below"},
        {"reach from nothing", "reach 11 from\n", "line 3: \"from\" needs a side"},
        {"reach from two sides", "reach 11 from left right\n", "line 3: unexpected \"right\""},
        {"touch every corner", "touch 11 from every corner\n", "\"touch ROW\" goes on with \"from every side\""},
        {"touch from a side", "touch 11 from left\n", "line 3: \"touch ROW\" goes on with \"from every side\""},
        {"touch without a row", "touch door from every side\n", "line 3: \"touch\" needs an object row from -100"},
        {"touch within nothing", "touch 11 from every side within 0\n", "line 3: \"within\" needs a number of frames"},
    };
    expectStepsRefused(cases);
}

}  // namespace
