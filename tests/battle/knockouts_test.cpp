// Knock-outs, the defeat entry and an enemy's worth through real battles: members falling, hidden
// and passed over, the revive item standing them up, a lost battle running its entry and stopping
// the script that started it, the base rules without the words, and the award of a twelfth word.
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "battle/battle_fixture.hpp"
#include "battle/battle_loop.hpp"
#include "console/console_commands.hpp"
#include "core/files.hpp"
#include "core/frame.hpp"
#include "core/random.hpp"
#include "core/state.hpp"
#include "core/text.hpp"
#include "menu/save_file.hpp"
#include "render/image.hpp"
#include "render/map_view.hpp"
#include "script/flags.hpp"
#include "script/script_fixture.hpp"
#include "support/screen_text.hpp"

namespace {

constexpr int32_t NEVER = std::numeric_limits<int32_t>::max();
constexpr uint32_t GREEN = 0x00A800;  // colour 2 of the test palette
constexpr int32_t LOTS = 1000000;      // hit points no blow of these tests takes away

using battle_fixture::everyFrame;

class KnockoutsTest : public BattleScreenFixture<ScriptTest> {
  protected:
    void SetUp() override
    {
        BattleScreenFixture::SetUp();
        openBattleScreen(false);
        seedRandom(7);
        placeMember(1, "Ana", 2, 5);
        placeMember(2, "Bo", 4, 5);
        placeMember(3, "Cy", 6, 5);
    }

    // Member m stands on objects row m with sprite 10 + m.
    void placeMember(int m, const char* name, int cellX, int cellY)
    {
        setFixedText(party[m].name, name);
        party[m].objectRow = m;
        party[m].hp = LOTS;
        WorldObject& figure = objects[m];
        figure.cellX = cellX;
        figure.cellY = cellY;
        figure.sprite = 10 + m;
    }

    void emptyPlace(int m) { setFixedText(party[m].name, "none"); }

    // Enemy e stands on objects row 9 + e.
    void placeEnemy(int e, int hp, int attack, int32_t interval)
    {
        Enemy& enemy = enemies[e];
        enemy.objectRow = 9 + e;
        enemy.hp = hp;
        enemy.attack = attack;
        enemy.defence = 0;
        enemy.actionInterval = interval;
        enemy.actionCounter = 0;
        enemy.alive = 1;
        WorldObject& figure = objects[9 + e];
        figure.cellX = 2 + 3 * e;
        figure.cellY = 1;
        figure.sprite = 3;
    }

    // Runs a battle until `stop` holds at a presented frame (then 1 more pass) or the budget is
    // spent; a battle that ends on its own fails the test.
    void fightUntil(const std::function<bool()>& stop, long long budget = 6000)
    {
        BattleScreenFixture::fightUntil(stop, budget);
    }
};

TEST_F(KnockoutsTest, KnockedOutMemberIsHiddenNeverTicksAndIsNeitherStruckNorPicked)
{
    knockoutsOn = 1;
    party[2].hp = -7;
    placeEnemy(1, LOTS, 30, 150);  // strikes once the potion has been given
    party[3].experience = 1e6;     // a defence no blow of attack 30 gets through
    items[0].kind = 1;
    setFixedText(items[0].name, "potion");
    items[0].count = 1;
    party[1].gauge = 100;
    party[3].hp = 30;

    // Member 1: Item, the potion, then up from member 1: member 2 is passed over for member 3.
    const long long base = framesPresented();
    tapKeyAt(base + 2, KEY_DOWN);
    tapKeyAt(base + 4, KEY_DOWN);
    tapKeyAt(base + 6, KEY_DOWN);
    tapKeyAt(base + 8, KEY_SPACE);
    tapKeyAt(base + 12, KEY_SPACE);  // the potion
    tapKeyAt(base + 16, KEY_UP);
    tapKeyAt(base + 20, KEY_SPACE);
    int32_t gauge = -1;
    std::string shownHp, shownState;
    fightUntil([&] {
        if (party[2].knockedOut == 1 && gauge < 0) gauge = party[2].gauge;
        shownHp = screenTextAt(228, 75, 6, GREEN);
        shownState = screenTextAt(204, 220, 2, GREEN);
        return framesPresented() > base + 1200;
    });

    EXPECT_EQ(party[2].knockedOut, 1);
    EXPECT_EQ(party[2].ready, 0);
    EXPECT_EQ(objects[2].sprite, 0);
    EXPECT_EQ(party[2].gauge, gauge) << "a knocked-out member's gauge stands still";
    EXPECT_EQ(party[2].hp, -7) << "the enemy struck a knocked-out member";
    EXPECT_LT(party[1].hp, LOTS) << "the enemy struck nobody at all";
    EXPECT_EQ(items[0].count, 0);
    EXPECT_GT(party[3].hp, 30) << "the potion went past member 3";
    EXPECT_EQ(shownHp, "0/45");
    EXPECT_EQ(shownState, "KO");
}

TEST_F(KnockoutsTest, BlowThatTakesTheLastHitPointsKnocksOutOnlyWithKnockoutsOn)
{
    struct Case {
        int32_t knockouts;
        int32_t knockedOut;
    };
    for (const Case c : {Case{0, 0}, Case{1, 1}}) {
        SCOPED_TRACE("knockouts " + std::to_string(c.knockouts));
        gameState.party = {};
        gameState.enemies = {};
        placeMember(1, "Ana", 2, 5);
        placeMember(2, "Bo", 4, 5);
        emptyPlace(3);
        party[1].hp = 1;
        knockoutsOn = c.knockouts;
        placeEnemy(1, LOTS, 30, 0);
        long long fellAt = -1;
        fightUntil([&] {
            if (fellAt < 0 && party[1].hp <= 0) fellAt = framesPresented();
            return fellAt >= 0 && framesPresented() > fellAt + 300;
        });
        ASSERT_GE(fellAt, 0) << "no blow reached member 1";
        EXPECT_LT(party[1].hp, 0);
        EXPECT_EQ(party[1].knockedOut, c.knockedOut);
        EXPECT_EQ(objects[1].sprite == 0, c.knockedOut == 1);
        // Off, the member fights on: its gauge keeps filling (acting or waiting).
        if (c.knockouts == 0) {
            EXPECT_TRUE(party[1].ready == 1 || party[1].gauge > 0);
        }
    }
}

TEST_F(KnockoutsTest, ReviveItemStandsUpAKnockedOutMemberWithItsFigure)
{
    knockoutsOn = 1;
    party[2].hp = -7;
    placeEnemy(1, LOTS, 0, NEVER);
    items[0].kind = 31;
    setFixedText(items[0].name, "elixir");
    items[0].count = 1;
    party[1].gauge = 100;
    const long long base = framesPresented();
    tapKeyAt(base + 2, KEY_DOWN);
    tapKeyAt(base + 4, KEY_DOWN);
    tapKeyAt(base + 6, KEY_DOWN);
    tapKeyAt(base + 8, KEY_SPACE);
    tapKeyAt(base + 12, KEY_SPACE);  // the elixir
    tapKeyAt(base + 16, KEY_SPACE);  // the picker starts on member 2, the only one knocked out
    int32_t gaugeAfter = -1;
    fightUntil([&] {
        if (party[2].knockedOut == 0 && gaugeAfter < 0) gaugeAfter = party[2].gauge;
        return gaugeAfter >= 0 && party[2].gauge > gaugeAfter + 5;
    });

    EXPECT_EQ(party[2].knockedOut, 0);
    EXPECT_EQ(party[2].hp, 4);  // a tenth of 45, to the even 4
    EXPECT_EQ(objects[2].sprite, 12);
    EXPECT_EQ(items[0].count, 0);
    EXPECT_GT(party[2].gauge, gaugeAfter) << "a revived member ticks again";
}

TEST_F(KnockoutsTest, FillallStandsUpKnockedOutMembersOnlyWithKnockoutsOn)
{
    for (const int32_t on : {0, 1}) {
        SCOPED_TRACE("knockouts " + std::to_string(on));
        knockoutsOn = on;
        party[2].knockedOut = 1;
        party[2].hp = -7;
        party[2].maxHp = 45;
        objects[2].sprite = 0;
        hiddenFigureSprite[2] = 12;
        runLines("fillall");
        EXPECT_EQ(party[2].hp, 45);
        EXPECT_EQ(party[2].knockedOut, on == 1 ? 0 : 1);
        EXPECT_EQ(objects[2].sprite, on == 1 ? 12 : 0);
    }
}

// Entry 1 runs entry 5, whose battle is lost: neither finishes, and entry 7 runs after them.
TEST_F(KnockoutsTest, LostBattleRunsTheDefeatEntryAndStopsEveryEntryThatStartedIt)
{
    emptyPlace(2);
    emptyPlace(3);
    party[1].hp = 1;
    placeEnemy(1, LOTS, 30, 0);
    writeScript("entry 1\nknockouts on\ndefeat 7\nbool 23 = 1\nscript 5\nbool 22 = 1\nend\n"
                "entry 5\nbattle\nbool 20 = 1\nend\n"
                "entry 7\nbool 21 = 1\nend\n\n");
    stopAtFrame(6000);
    runScript(1);

    EXPECT_EQ(testFlag(21), -1) << "the defeat entry did not run";
    EXPECT_EQ(testFlag(20), 0) << "the entry that started the battle went on";
    EXPECT_EQ(testFlag(22), 0) << "the entry that ran it went on";
    EXPECT_EQ(party[1].knockedOut, 1);
    EXPECT_EQ(abandonedForEntry, 0);
    EXPECT_EQ(scriptDepth, 0);
    EXPECT_EQ(openHandles(), 0);
    EXPECT_EQ(history().back(), "Result:0");

    // The defeat entry takes no autosave: the slot keeps the moment before the battle's entry,
    // with the member standing, for a player who continues.
    loadGame(AUTOSAVE_SLOT);
    EXPECT_EQ(party[1].knockedOut, 0) << "the autosave holds the knocked-out party";
    EXPECT_EQ(testFlag(23), -1) << "the autosave is older than the battle's entry";
}

TEST_F(KnockoutsTest, LostBattleWithoutADefeatEntryEndsTheGame)
{
    for (const char* defeat : {"", "defeat 0\n"}) {
        SCOPED_TRACE(defeat);
        emptyPlace(2);
        emptyPlace(3);
        party[1].hp = 1;
        placeEnemy(1, LOTS, 30, 0);
        writeScript(std::string("entry 1\nknockouts on\n") + defeat + "battle\nbool 20 = 1\nend\n\n");
        const int code = exitCodeOf([this] {
            stopAtFrame(6000);
            runScript(1);
        });
        EXPECT_EQ(code, 0);
    }
}

TEST_F(KnockoutsTest, TwelfthWordOfEnemyIsItsWorthInsteadOfHalfAttackAndDefence)
{
    // Enemies that are not alive: the battle is won at its first pass and awards their worth.
    struct Case {
        const char* lines;
        double award;
    };
    const std::vector<Case> cases = {
        {"enemy 1 a 10 5 7 4 0 0 9 0\nenemy 2 b 0 0 0 0 0 0 0 0\nenemy 3 c 0 0 0 0 0 0 0 0", 5},
        {"enemy 1 a 10 5 7 4 0 0 9 0 40\nenemy 2 b 0 0 0 0 0 0 0 0 2.6\nenemy 3 c 0 0 0 0 0 0 0 0", 43},
        {"enemy 1 a 10 5 7 4 0 0 9 0 -3\nenemy 2 b 0 0 0 0 0 0 0 0\nenemy 3 c 0 0 0 0 0 0 0 0", 0},
        // A later line without the word makes the slot worth half its attack and defence again.
        {"enemy 1 a 10 5 7 4 0 0 9 0 40\nenemy 1 a 10 5 7 4 0 0 9 0\nenemy 2 b 0 0 0 0 0 0 0 0\n"
         "enemy 3 c 0 0 0 0 0 0 0 0",
         5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        party[1].experience = 100;
        runLines(std::string(c.lines) + "\nbattle");
        EXPECT_EQ(party[1].experience, 100 + c.award);
    }
}

TEST_F(KnockoutsTest, KnockoutsTakesOnOrOffAtScriptAndConsoleAndIgnoresOtherWords)
{
    EXPECT_EQ(findConsoleCommand("knockouts"), findScriptCommand("knockouts"));
    runLines("knockouts on");
    EXPECT_EQ(knockoutsOn, 1);
    runLines("knockouts maybe");
    EXPECT_EQ(knockoutsOn, 1);
    runLines("knockouts OFF");
    EXPECT_EQ(knockoutsOn, 0);
}

}  // namespace
