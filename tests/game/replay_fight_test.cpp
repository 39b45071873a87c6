// The careful player's goal steps: `plan` chooses a member's command on his turn (a named block on
// the enemy, a heal on the neediest member only while someone is below the rule's share, a rule
// that cannot be used passing to the next), `pace` keeps its frames without a key before every key
// of a `fight`, and a lost fight fails a plain `fight` but ends `fight until title`. Played by
// replayGame in a child process on a hand-made hall, fight and blocks file.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "battle/battle_end.hpp"
#include "content/content_reading.hpp"
#include "core/files.hpp"
#include "core/state.hpp"
#include "game/replay.hpp"
#include "game/replay_child.hpp"
#include "game/replay_refusals.hpp"
#include "menu/save_file.hpp"
#include "support/game_fixture.hpp"

namespace {

namespace fs = std::filesystem;

constexpr int STATE_SLOT = 6;
constexpr int SLIME_ROW = 60;
constexpr int ROWAN_LEVEL = 5;  // blocks 1 to 4 in his Magic list
constexpr int ZAP_COST = 5, MEND_COST = 3;

std::string hallTiles()
{
    std::string text;
    for (int y = 1; y <= 12; ++y)
        for (int x = 0; x <= 15; ++x)
            text += std::string(y <= 2 || y == 12 || x == 0 || x == 15 ? "8" : "4") + (x == 15 ? "\n" : " ");
    return text;
}

// The hero and Wren side by side, the slime above them.
std::string hallObjects()
{
    std::string text;
    for (int row = -100; row <= 140; ++row) {
        std::string line = "0 0 0 0 0 0 0 0 0 0";
        if (row == 1) line = "4 9 1 0 0 0 0 0 0 1";
        if (row == 2) line = "5 9 1 0 0 0 0 0 0 0";
        if (row == SLIME_ROW) line = "5 5 65 0 0 0 0 0 0 0";
        text += line + "\n";
    }
    return text;
}

// Entry 0: a word, the fight against one slime (its hit points, attack and defence given), a word
// after it. A lost fight runs entry 90: the title menu.
std::string fightScript(int slimeHp, int slimeAttack, int slimeDefence)
{
    return "A hall with a slime in it.\n"
           "entry 0\nplayersprite 1 1\nplayersprite 2 2\nplayer 1 rowan\nplayer 2 wren\nplayer 3 none\n"
           "knockouts on\ndefeat 90\npminx 0\npminy 40\npmaxx 0\npmaxy 40\nchfile 1\n"
           "paragraph A slime blocks the hall.\n"
           "enemy 1 slime " + std::to_string(SLIME_ROW) + " " + std::to_string(slimeHp) + " " +
           std::to_string(slimeAttack) + " " + std::to_string(slimeDefence) + " 1 0 60 0 1\n"
           "enemy 2 none 0 0 0 0 0 0 0 0\nenemy 3 none 0 0 0 0 0 0 0 0\n"
           "battle\nparagraph The slime is gone.\nend\n"
           "entry 90\nstartmenu menu.bmp\nend\n"
           "The end of the script.\n";
}

// Rowan's blocks: Mend heals, Zap and Blast strike the enemy (Blast costs more than he ever has),
// Glow has no target.
const char* const BLOCKS =
    "The blocks of the hall's fights.\n"
    "rowan\n"
    "attack 1\nMend\nprerequisite 3\ngethealtarget\ndrainmana 3\nhealthis\nend\n"
    "attack 2\nZap\nprerequisite 5\naquiretarget\ndrainmana 5\nhurtthis\nend\n"
    "attack 3\nBlast\nprerequisite 999\naquiretarget\ndrainmana 999\nhurtthis\nend\n"
    "attack 4\nGlow\nprerequisite 1\ndrainmana 1\nend\n"
    "end rowan\n";

struct FightRun {
    int exitCode;
    std::string out;   // standard output: the fights' notes
    std::string said;  // standard error
};

// The frames keys went down and up as the game took them, written by the replay's process.
std::string keyLogPath;

void logKey(const SDL_Event& event)
{
    if (event.type != SDL_KEYDOWN && event.type != SDL_KEYUP) return;
    std::ofstream(keyLogPath, std::ios::app) << platform.framesPresented << (event.type == SDL_KEYDOWN ? " down " : " up ")
                                             << event.key.keysym.sym << "\n";
}

bool has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

class ReplayFightTest : public GameTest {
  protected:
    void SetUp() override
    {
        GameTest::SetUp();
        content::copyBuiltGame(gameDir);
        fs::create_directories(gameDir + "/tmp");
        writeFile("maps.txt", "case 1\nlastrow 12\nlastcol 15\nmaps/hall\n");
        writeFile("maps/hall.txt", hallTiles());
        writeFile("maps/hall.obf", hallObjects());
        writeFile("battles1.jss", BLOCKS);
        useRules(true);
        writeFile("script1", fightScript(1, 0, 0));
    }

    void useRules(bool cues)
    {
        writeFile("config.cfg", std::string("battlewait, 1\nbattlecues, ") + (cues ? "1" : "0") + "\n");
    }

    // The party as the fight finds it: Rowan at ROWAN_LEVEL with all his points, Wren with the
    // given share of her hit points. The replay's process starts from these tables.
    void setParty(int wrenPercent)
    {
        setFixedText(party[1].name, "rowan");
        setFixedText(party[2].name, "wren");
        setFixedText(party[3].name, "none");
        double experience = 2;
        while (levelFor(experience) < ROWAN_LEVEL) experience += 1;
        party[1].experience = experience;
        party[2].experience = experience;
        recomputeLevels();
        for (int m = 1; m <= 2; ++m) {
            party[m].hp = party[m].maxHp;
            party[m].mp = party[m].maxMp;
        }
        party[2].hp = party[2].maxHp * wrenPercent / 100;
    }

    // Replays the steps in a child process, logging the keys it takes; its final state, when it
    // wrote one, is loaded into the tables.
    FightRun replay(const std::string& steps)
    {
        keyLogPath = gameDir + "/keys.log";
        fs::remove(keyLogPath);
        const ChildReplay run = replayInChild(gameDir, "fight.rec", steps, STATE_SLOT, [] { platform.inputObserver = logKey; });
        return {run.exitCode, run.out, run.said};
    }
};

struct PlanCase {
    const char* name;
    const char* plan;
    int spent;  // Rowan's magic points the fight took
};

TEST_F(ReplayFightTest, APlanCastsTheFirstRuleThatCanBeUsedAndAMemberWithoutOneAttacks)
{
    const PlanCase cases[] = {
        {"a named block", "plan 1 magic zap\n", ZAP_COST},
        {"a name in other letters", "plan 1 magic ZAP\n", ZAP_COST},
        {"too few magic points", "plan 1 magic blast else magic zap\n", ZAP_COST},
        {"no such item", "plan 1 item elixir else magic zap\n", ZAP_COST},
        {"no such block", "plan 1 magic fireball else magic zap\n", ZAP_COST},
        {"nobody below the share", "plan 1 magic mend if below 100 else magic zap\n", ZAP_COST},
        {"a block without a target first", "plan 1 magic glow if below 1 else attack\n", 0},
        {"no plan", "", 0},
    };
    for (const PlanCase& c : cases) {
        SCOPED_TRACE(c.name);
        setParty(100);
        const int mp = party[1].mp, maxMp = party[1].maxMp, maxHp = party[1].maxHp;
        const FightRun run = replay(std::string(c.plan) + "fight\n");
        ASSERT_EQ(run.exitCode, 0) << run.said;
        // The slime has one hit point: the first blow that lands ends the fight, one turn of Rowan's.
        const std::string note = "line " + std::to_string(c.plan[0] ? 4 : 3) + ": fight: won in ";
        EXPECT_TRUE(has(run.out, note)) << run.out;
        EXPECT_TRUE(has(run.out, "; rowan " + std::to_string(maxHp) + "/" + std::to_string(maxHp) + " HP " +
                                     std::to_string(mp - c.spent) + "/" + std::to_string(maxMp) + " MP, wren "))
            << run.out;
        EXPECT_EQ(party[1].mp, mp - c.spent);
    }
}

// The hit points of the member the note names: "wren 75/225 HP" gives 75; -1 when it names none.
int noteHp(const std::string& note, const std::string& who)
{
    const size_t at = note.find("; " + who + " ") != std::string::npos ? note.find("; " + who + " ") : note.find(", " + who + " ");
    if (at == std::string::npos) return -1;
    return std::atoi(note.c_str() + at + 3 + who.size());
}

TEST_F(ReplayFightTest, AHealRuleGoesToTheNeediestMemberOnlyWhileSomeoneIsBelowItsShare)
{
    for (bool cues : {true, false}) {
        SCOPED_TRACE(cues ? "the picker starts on her" : "the picker starts on Rowan");
        useRules(cues);
        // Wren below half: Rowan's first turn mends her; her own turn ends the fight.
        setParty(30);
        const int wrenHp = party[2].hp, mp = party[1].mp;
        FightRun run = replay("plan 1 magic mend if below 50 else magic zap\nfight\n");
        ASSERT_EQ(run.exitCode, 0) << run.said;
        EXPECT_GT(noteHp(run.out, "wren"), wrenHp) << run.out;
        // At least one Mend (a Zap may follow once she stands at half or more).
        EXPECT_LE(party[1].mp, mp - MEND_COST);
        // Wren above half: nobody is below, and Rowan's turn strikes.
        setParty(60);
        const int standingHp = party[2].hp;
        run = replay("plan 1 magic mend if below 50 else magic zap\nfight\n");
        ASSERT_EQ(run.exitCode, 0) << run.said;
        EXPECT_EQ(noteHp(run.out, "wren"), standingHp) << run.out;
        EXPECT_EQ(party[1].mp, mp - ZAP_COST);
    }
}

TEST_F(ReplayFightTest, PaceLeavesItsFramesWithoutAKeyBeforeEveryKeyOfAFight)
{
    setParty(100);
    const FightRun run = replay("pace 60\nplan 1 magic zap\nfight\n");
    ASSERT_EQ(run.exitCode, 0) << run.said;
    std::ifstream log(keyLogPath);
    long long frame = 0, lastUp = -1;
    std::string way;
    int code = 0, downs = 0;
    while (log >> frame >> way >> code) {
        if (way == "up") {
            lastUp = frame;
            continue;
        }
        ++downs;
        if (lastUp >= 0) {
            EXPECT_GE(frame - lastUp, 60) << "a key at frame " << frame;
        }
    }
    // The word, the command column (down to Magic, space), the list (down to Zap, space), the
    // target, the word after.
    EXPECT_GE(downs, 7);
}

TEST_F(ReplayFightTest, ALostFightFailsAPlainFightAndEndsAFightUntilTitle)
{
    // A slime that strikes hard and cannot be hurt.
    writeFile("script1", fightScript(1, 5000, 100000));
    setParty(100);
    FightRun run = replay("fight\n");
    EXPECT_EQ(run.exitCode, 4) << run.said;
    EXPECT_TRUE(has(run.said, "oath: fight.rec: line 3: fight: the fight was lost; rowan ")) << run.said;
    EXPECT_TRUE(has(run.said, " HP ")) << run.said;
    EXPECT_TRUE(has(run.out, "line 3: fight: lost in ")) << run.out;

    setParty(100);
    run = replay("fight until title\nwait until title within 1\n");
    EXPECT_EQ(run.exitCode, 0) << run.said;
    EXPECT_TRUE(has(run.out, "line 3: fight: lost in ")) << run.out;
}

TEST_F(ReplayFightTest, FightStepsThatAreNotTheFormatsAreRefusedWithTheirLine)
{
    const StepCase cases[] = {
        {"unknown command word", "plan 1 cast fire\n", "line 3: unknown command \"cast\""},
        {"member 0", "plan 0 attack\n", "line 3: \"plan\" needs a member from 1 to 3"},
        {"member 4", "plan 4 attack\n", "line 3: \"plan\" needs a member from 1 to 3"},
        {"below 0", "plan 1 item potion if below 0\n", "line 3: \"if\" goes on with \"below\" and a share"},
        {"below 101", "plan 1 attack if below 101\n", "line 3: \"if\" goes on with \"below\" and a share"},
        {"magic without a name", "plan 2 magic\n", "line 3: \"magic\" needs a name"},
        {"else without a rule", "plan 2 defend else\n", "line 3: \"else\" needs a rule"},
        {"rules without else", "plan 2 defend attack\n", "line 3: unexpected \"attack\""},
        {"pace 0", "pace 0\n", "line 3: \"pace\" needs a number of frames from 1 to 100000"},
        {"fight until nothing", "fight until never\n", "line 3: unknown condition \"never\""},
        {"fight with words left", "fight within 50 more\n", "line 3: unexpected \"more\""},
    };
    expectStepsRefused(cases);
}

}  // namespace
