// Goal steps of a recording, played by the real oath process on the shipped game: a walk to a
// person and a talk that still arrives when the person and an obstacle have moved, steps that
// fail with exit code 4 and say why, steps that are not the format's, and digits typed at the
// console in both formats, also from a recording made with --record.
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "content/content_reading.hpp"
#include "core/state.hpp"
#include "game/replay.hpp"
#include "game/replay_refusals.hpp"
#include "menu/save_file.hpp"
#include "script/flags.hpp"
#include "support/game_fixture.hpp"

namespace {

namespace fs = std::filesystem;

constexpr int TOLD_BY_BOY = 1;  // the farm boy's first talk sets it
constexpr int FARM_BOY = 14, LAMP = 30;  // village object rows
constexpr int STATE_SLOT = 6;

using content::OathRun;

long long pixelX(const WorldObject& o)
{
    return 40LL * o.cellX + o.offsetX;
}
long long pixelY(const WorldObject& o)
{
    return 40LL * o.cellY + o.offsetY;
}

class ReplayGoalTest : public GameTest {
  protected:
    void SetUp() override
    {
        GameTest::SetUp();
        content::copyBuiltGame(gameDir);
        content::startInTheVillage(gameDir);
    }

    OathRun runOath(const std::string& arguments) { return content::runOath(gameDir, arguments); }

    // Replays `text` and loads its final state into the tables; false when the replay failed.
    bool replayToState(const std::string& text, OathRun& run)
    {
        writeFile("goal.rec", text);
        fs::remove(gameDir + "/final.sav");
        run = runOath("--replay goal.rec --final final.sav");
        if (run.exitCode != 0 || !fileExists("final.sav")) return false;
        fs::copy_file(gameDir + "/final.sav", gameDir + "/save/save" + std::to_string(STATE_SLOT) + ".sav",
                      fs::copy_options::overwrite_existing);
        return loadGame(STATE_SLOT);
    }

    // Sets one object row of the village's object file in this game folder.
    void placeVillageObject(int row, int cellX, int cellY)
    {
        std::istringstream in(readFile("maps/village.obf"));
        std::string out, line;
        for (int n = -100; std::getline(in, line); ++n) {
            if (n == row) {
                std::istringstream fields(line);
                std::vector<std::string> f;
                for (std::string w; fields >> w;) f.push_back(w);
                ASSERT_EQ(f.size(), 10u) << line;
                f[0] = std::to_string(cellX);
                f[1] = std::to_string(cellY);
                line.clear();
                for (const std::string& w : f) line += (line.empty() ? "" : " ") + w;
            }
            out += line + "\n";
        }
        writeFile("maps/village.obf", out);
    }
};

const char* const TALK_TO_THE_BOY =
    "oath replay 2\nseed 3\n"
    "# the title card, then a walk to the farm boy and a talk\n"
    "reach 14\n"
    "press space until idle\n";

TEST_F(ReplayGoalTest, AWalkToAPersonAndATalkStillArriveWhenThePersonAndAnObstacleMoved)
{
    OathRun run{};
    ASSERT_TRUE(replayToState(TALK_TO_THE_BOY, run)) << run.exitCode << ": " << run.said;
    EXPECT_NE(testFlag(TOLD_BY_BOY), 0) << "the boy did not talk";
    EXPECT_EQ(scriptObject, FARM_BOY) << "space ran another object's entry";
    const long long firstX = pixelX(objects[PLAYER_ROW]), firstY = pixelY(objects[PLAYER_ROW]);

    // The boy stands west of the hero now, with a lamp on the straight way to him.
    placeVillageObject(FARM_BOY, 11, 13);
    placeVillageObject(LAMP, 12, 13);
    ASSERT_TRUE(replayToState(TALK_TO_THE_BOY, run)) << run.exitCode << ": " << run.said;
    EXPECT_NE(testFlag(TOLD_BY_BOY), 0) << "the boy did not talk where he stands now";
    EXPECT_EQ(scriptObject, FARM_BOY) << "space ran another object's entry";
    const WorldObject& hero = objects[PLAYER_ROW];
    const WorldObject& boy = objects[FARM_BOY];
    EXPECT_EQ(boy.cellX, 11);
    EXPECT_LE(std::llabs(pixelX(hero) - pixelX(boy)), 42) << "the hero does not stand beside the boy";
    EXPECT_LE(std::llabs(pixelY(hero) - pixelY(boy)), 42) << "the hero does not stand beside the boy";
    EXPECT_TRUE(pixelX(hero) != firstX || pixelY(hero) != firstY);
}

TEST_F(ReplayGoalTest, AWalkToTheCellBelowAWallEndsWhereTheWallStopsTheHero)
{
    // Cell (14, 6) is right below the elder's door, in the wall of his house: a walker stops
    // 2 pixels short of a wall above him, and that is where a player stands to use the door.
    OathRun run{};
    ASSERT_TRUE(replayToState("oath replay 2\nseed 3\nwait until idle\ngo 14 6\n", run))
        << run.exitCode << ": " << run.said;
    EXPECT_EQ(pixelX(objects[PLAYER_ROW]), 14 * 40);
    EXPECT_EQ(pixelY(objects[PLAYER_ROW]), 6 * 40 + 2);
}

TEST_F(ReplayGoalTest, AStepThatCannotReachItsGoalEndsTheReplayWithCodeFourAndSaysWhy)
{
    const StepCase cases[] = {
        // Column 0 is the village's wall of trees.
        {"no path", "wait until idle\ngo 0 12\n",
         "goal.rec: line 4: go 0 12: the hero at (14, 13) on map 1 has no path to (0, 12)"},
        {"wait past its bound", "wait until idle\nwait until flag 5 = 1 within 50\n",
         "goal.rec: line 4: wait until flag 5 = 1 within 50: not reached in 50 frames (flag 5 is 0)"},
        {"walk past its bound", "wait until idle\ngo 8 19 within 30\n",
         "goal.rec: line 4: go 8 19 within 30: not reached in 30 frames (the hero is at ("},
        {"press past its bound", "press z until map 2 within 40\n",
         "goal.rec: line 3: press z until map 2 within 40: not reached in 40 frames (the map is "},
        {"an end frame before the steps are done", "wait until idle\nwait 500\nend 400\n",
         "goal.rec: line 4: wait 500: not done by the end frame 400"},
        {"a trigger", "wait until idle\nreach 50\n", "goal.rec: line 4: reach 50: object 50 at (28, 2) cannot be touched"},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile("goal.rec", std::string("oath replay 2\nseed 3\n") + c.steps);
        const OathRun run = runOath("--replay goal.rec --final final.sav");
        EXPECT_EQ(run.exitCode, 4) << run.said;
        EXPECT_NE(run.said.find(c.message), std::string::npos) << run.said;
        EXPECT_FALSE(fileExists("final.sav")) << "a final state was written by a replay that failed";
    }
}

TEST_F(ReplayGoalTest, StepsThatAreNotTheFormatsAreRefusedWithTheirLine)
{
    const StepCase cases[] = {
        {"unknown word", "jump 3\n", "line 3: a frame number"},
        {"go without its cell", "go 3\n", "line 3: \"go\" needs a cell: two numbers from 0 to 170"},
        {"go off the grid", "go 3 171\n", "line 3: \"go\" needs a cell"},
        {"unknown key", "press warpdrive\n", "line 3: unknown key \"warpdrive\""},
        {"face nowhere", "face north\n", "line 3: \"face\" needs up, down, left or right"},
        {"unknown condition", "wait until rain\n", "line 3: unknown condition \"rain\""},
        {"flag without its value", "wait until flag 5\n", "line 3: \"flag\" needs a flag"},
        {"within nothing", "go 1 2 within 0\n", "line 3: \"within\" needs a number of frames from 1"},
        {"within a word", "reach 10 within soon\n", "line 3: \"within\" needs a number of frames"},
        {"hold without frames", "hold a\n", "line 3: \"hold\" needs a key and a number of frames"},
        {"press when", "press a when idle\n", "line 3: only \"until\" may follow the key of \"press\""},
        {"words left over", "wait 5 more\n", "line 3: unexpected \"more\""},
        {"reach beyond the rows", "reach 141\n", "line 3: \"reach\" needs an object row from -100 to 140"},
        {"shot without a file", "shot\n", "line 3: \"shot\" needs a file name"},
        {"a code with a letter", "12 key down 1x\n", "line 3: unknown key \"1x\""},
    };
    expectStepsRefused(cases);
}

struct TypedLine {
    const char* name;
    std::string recording;
    int setFlag, clearFlag;
};

// Frame lines that type a console line from `frame` on, one key every 4 frames.
std::string typedAt(long long frame, const std::vector<std::string>& keys)
{
    std::string text;
    for (const std::string& key : keys) {
        text += std::to_string(frame) + " key down " + key + "\n" + std::to_string(frame + 1) + " key up " + key + "\n";
        frame += 4;
    }
    return text;
}

TEST_F(ReplayGoalTest, DigitsTypeDigitsAtTheConsoleAndAnOldRecordingsEightIsStillBackspace)
{
    const TypedLine cases[] = {
        // "bool 6 = 1" with goal steps: the digits are the digits' keys.
        {"steps", "oath replay 2\nseed 3\nwait until idle\npress `\npress b\npress o\npress o\npress l\npress space\n"
                  "press 6\npress space\npress =\npress space\npress 1\npress return\npress `\n",
         6, 0},
        // The same with frame lines; "08" is backspace: "bool 47", back, " = 1".
        {"frame lines",
         "oath replay 2\nseed 3\nwait until idle\n" +
             typedAt(400, {"`", "b", "o", "o", "l", "space", "4", "7", "08", "space", "=", "space", "1", "return", "`"}),
         4, 47},
        // A recording of the first format: codes, and a lone 8 is backspace: "bool 78", back, " = 1".
        {"first format",
         "oath replay 1\nseed 3\n" + typedAt(400, {"96", "98", "111", "111", "108", "32", "55", "56", "8", "32", "61",
                                                   "32", "49", "13", "96"}),
         7, 78},
    };
    for (const TypedLine& c : cases) {
        SCOPED_TRACE(c.name);
        OathRun run{};
        ASSERT_TRUE(replayToState(c.recording + "wait 30\n", run)) << run.exitCode << ": " << run.said;
        EXPECT_NE(testFlag(c.setFlag), 0) << "the console did not run the typed line";
        if (c.clearFlag != 0) {
            EXPECT_EQ(testFlag(c.clearFlag), 0) << "the backspace was typed as a digit";
        }
    }
}

}  // namespace
