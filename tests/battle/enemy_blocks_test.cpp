// Enemies' own attack blocks: the thirteenth word of `enemy`, the draw between blocks and the plain
// attack, the enemy meanings of hurtthis and healthis, knock-outs in a real battle, and broken
// sections that must neither crash nor hang.
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "battle/battle_fixture.hpp"
#include "battle/battle_loop.hpp"
#include "battle/enemy_blocks.hpp"
#include "battle/formulas.hpp"
#include "console/console_commands.hpp"
#include "core/files.hpp"
#include "core/frame.hpp"
#include "core/random.hpp"
#include "core/state.hpp"
#include "core/text.hpp"
#include "render/image.hpp"
#include "render/map_view.hpp"
#include "script/executor.hpp"
#include "script/script_fixture.hpp"
#include "support/screen_text.hpp"

namespace {

constexpr uint32_t WHITE = 0xFCFCFC;  // colour 31 of the test palette
constexpr uint32_t GREEN = 0x00A800;  // colour 2
// By the rule in rollFrom a blow of attack 30 rolls at most 90, so it would take more than eleven
// thousand of them to use up this many hit points.
constexpr int32_t LOTS = 1000000;
constexpr int ENEMY_ROW = 10;  // enemy 1's figure
// Follows from the sum in textOver: cell (5, 1) gives y = 1 * 40 / 2 = 20 and x = 5 * 40 / 2 =
// 100. The spot is fixed, so it does not follow the enemy when it walks.
constexpr int NAME_Y = 20, NAME_X = 100;  // where a text over it starts while it stands on cell (5, 1)

using battle_fixture::everyFrame;

// The draw of an enemy with `blocks` blocks: 0 the plain attack, n block n.
bool choiceIs(int32_t blocks, int32_t choice)
{
    // Takes exactly one random number, so a seed search can replay the draw in its place. With one
    // block a draw of 0.3 gives floor(0.6) = 0, the plain attack, and 0.7 gives floor(1.4) = 1,
    // block 1.
    return static_cast<int32_t>(std::floor(randomUnit() * (blocks + 1))) == choice;
}

// Victims are drawn until a present member comes up; here only member 1 is present.
void drawUntilMemberOne()
{
    // Draws below 1/3 give member 1. Each rejected draw uses up a number too, so the roll that
    // follows is read from the right place in the sequence.
    while (1 + static_cast<int>(std::floor(randomUnit() * 3)) != 1) {
    }
}

// A blow's strength before defence, between one and three times the attack: with strength 10 a
// draw of 0.75 gives 10 + 0.75 * 10 * 2 = 25.
int32_t rollFrom(int32_t strength)
{
    return roundToInt(strength + randomUnit() * strength * 2.0);
}

const std::string THORNS = "thorns\nattack 1\nThorn Storm\naquiretarget\nhurtthis\nend\nend thorns\n";

// Sets up an open battle screen with three standing members and lets each test put enemy 1 on it
// through a real `enemy` line. Tests then call the enemy's action or one block directly, under a
// frame limit, or let a whole battle run.
class EnemyBlocksTest : public BattleScreenFixture<ScriptTest> {
  protected:
    void SetUp() override
    {
        BattleScreenFixture::SetUp();
        openBattleScreen(true);
        const char* names[] = {"", "Ana", "Bo", "Cy"};
        // The empty first name lets m index the names directly; the members end up on cells 2, 4
        // and 6 of row 5, clear of the enemy's cell (5, 1).
        for (int m = 1; m <= 3; ++m) placeMember(m, names[m], 2 * m, 5);
    }

    // Member m on objects row m, present, 50 hit points, defence 0.
    void placeMember(int m, const char* name, int cellX, int cellY)
    {
        setFixedText(party[m].name, name);
        party[m].objectRow = m;
        party[m].present = 1;
        party[m].hp = 50;
        party[m].maxHp = 50;
        party[m].defence = 0;
        WorldObject& figure = objects[m];
        figure.cellX = cellX;
        figure.cellY = cellY;
        figure.offsetX = figure.offsetY = 0;
        figure.sprite = 2;
    }

    // Enemy 1 from an `enemy` line (figure row 10 on cell (5, 1)), with the words after Y given.
    void enemyLine(int hp, int attack, const std::string& more, int32_t interval = 1000000)
    {
        // The figure goes back to its starting cell on every call, so a walk in one case cannot
        // shift where the next case looks for text or movement.
        WorldObject& figure = objects[ENEMY_ROW];
        figure.cellX = 5;
        figure.cellY = 1;
        figure.offsetX = figure.offsetY = 0;
        figure.sprite = 3;
        // The fixed part is eleven words long, counting `enemy` itself, so `more` starts at the
        // twelfth. That is why the tests pass "0 thorns": 0 fills the twelfth word and thorns
        // lands on the thirteenth.
        runLines("enemy 1 Stag " + std::to_string(ENEMY_ROW) + " " + std::to_string(hp) + " " + std::to_string(attack) +
                 " 0 1 0 " + std::to_string(interval) + " 0" + (more.empty() ? "" : " " + more));
        enemies[1].actionCounter = 0;
    }

    void onlyMemberPresent(int m)
    {
        // Overwrites all three flags, so a member left present by an earlier case does not stay in
        // the draw. With m = 1 this is the state drawUntilMemberOne relies on.
        for (int i = 1; i <= 3; ++i) party[i].present = i == m;
    }

    // The text over an objects row's figure, with the camera at 0.
    std::string textOver(int row, int n, uint32_t rgb)
    {
        const WorldObject& o = objects[row];
        return screenTextAt(roundToInt((o.cellY * 40 + o.offsetY) / 2.0), roundToInt((o.cellX * 40 + o.offsetX) / 2.0), n,
                            rgb);
    }

    // Runs a step; false when it was still running after `frames` frames.
    bool finishesWithin(long long frames, const std::function<void()>& step)
    {
        // The limit is counted from the frames already shown, because the frame count keeps
        // running through all the cases of a test.
        stopAtFrame(framesPresented() + frames);
        bool finished = true;
        try {
            step();
        } catch (const FrameLimitReached&) {
            finished = false;
        }
        // Moves the limit far ahead again, whether the step finished or not, so that frames shown
        // afterwards do not run into the old one.
        stopAtFrame(framesPresented() + 1000000);
        return finished;
    }
};

TEST_F(EnemyBlocksTest, EnemyLineKeepsItsThirteenthWordInLowerCaseAndItsStartHitPoints)
{
    EXPECT_EQ(findConsoleCommand("enemy"), findScriptCommand("enemy"));
    struct Case {
        const char* words;  // after Y
        const char* section;
    };
    // An empty section is expected both when the word is absent and when it is none in either
    // case. Words after the thirteenth are dropped, and a name of 26 letters is cut after its
    // twentieth, t.
    const Case cases[] = {
        {"", ""},
        {"0", ""},
        {"0 BlightStag", "blightstag"},
        {"0 none", ""},
        {"0 NONE", ""},
        {"0 thorns extra words", "thorns"},
        {"0 abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnopqrst"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words);
        // Old text is put in first, so the cases that expect an empty section prove that the line
        // clears the field and does not merely leave it alone.
        setFixedText(enemies[1].blockSection, "left over");
        enemyLine(77, 5, c.words);
        EXPECT_EQ(fixedTextValue(enemies[1].blockSection), c.section);
        EXPECT_EQ(enemies[1].startHp, 77);
        EXPECT_EQ(enemies[1].hp, 77);
    }
}

TEST_F(EnemyBlocksTest, EnemyBlockShowsItsNameThenHurtsByTheEnemyMissRule)
{
    writeFile("battles1.jss", THORNS);
    struct Case {
        int32_t roll;
        int32_t defence;
        int32_t hpAfter;
        const char* shown;
    };
    // Damage is roll less defence: 25 - 10 takes 15 and leaves 35, and 11 - 10 still takes 1. A
    // difference of 0 or below counts as a miss, so 10 - 11 must not hand the member a hit point.
    const Case cases[] = {{25, 10, 35, "15"}, {10, 10, 50, "MISSED!"}, {11, 10, 49, "1"}, {10, 11, 50, "MISSED!"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "roll " << c.roll << ", defence " << c.defence);
        enemyLine(LOTS, 10, "0 thorns");
        onlyMemberPresent(1);
        party[1].hp = 50;
        party[1].defence = c.defence;
        ASSERT_EQ(countEnemyBlocks(1), 1);
        // The predicate must use up random numbers in the order enemyAction does: choice, victim,
        // roll. A step left out or swapped would find a seed whose roll is not the one the case
        // expects.
        seedRandom(seedWhere([&] {
            if (!choiceIs(1, 1)) return false;
            drawUntilMemberOne();
            return rollFrom(10) == c.roll;
        }));
        int nameFrames = 0;
        everyFrame = [&] { nameFrames += textOver(ENEMY_ROW, 11, WHITE) == "THORN STORM"; };
        ASSERT_TRUE(finishesWithin(2000, [] { enemyAction(1); }));
        // The hook holds a reference to nameFrames, which ends with this pass of the loop, so it
        // is taken off before then.
        everyFrame = nullptr;

        EXPECT_EQ(nameFrames, ENEMY_BLOCK_NAME_FRAMES);
        EXPECT_EQ(party[1].hp, c.hpAfter);
        EXPECT_EQ(textOver(1, 7, WHITE), c.shown);
        EXPECT_EQ(objects[ENEMY_ROW].cellX, 5) << "the block's blow is no walk";
        EXPECT_EQ(openHandles(), 0);
    }
}

TEST_F(EnemyBlocksTest, OneDrawChoosesAmongTheBlocksAndThePlainAttack)
{
    writeFile("battles1.jss", "twins\nattack 1\nAlpha\nend\nattack 2\nBeta\nend\nend twins\n");
    for (int32_t choice = 0; choice <= 2; ++choice) {
        SCOPED_TRACE(testing::Message() << "choice " << choice);
        enemyLine(LOTS, 10, "0 twins");
        onlyMemberPresent(1);
        party[1].hp = 50;
        ASSERT_EQ(countEnemyBlocks(1), 2);
        // With two blocks the draw is multiplied by 3: below 1/3 is the plain attack, from there
        // to 2/3 is Alpha, and the rest is Beta.
        seedRandom(seedWhere([=] { return choiceIs(2, choice); }));
        std::set<std::string> names;
        bool walked = false;
        everyFrame = [&] {
            const std::string name = screenTextAt(NAME_Y, NAME_X, 5, WHITE);
            if (!name.empty()) names.insert(name);
            // Gathered over every frame, so a walk is noticed even if the figure is back on its
            // cell when the action ends.
            walked = walked || objects[ENEMY_ROW].cellX != 5 || objects[ENEMY_ROW].cellY != 1;
        };
        ASSERT_TRUE(finishesWithin(2000, [] { enemyAction(1); }));
        everyFrame = nullptr;
        const std::set<std::string> expected = choice == 0   ? std::set<std::string>{}
                                               : choice == 1 ? std::set<std::string>{"ALPHA"}
                                                             : std::set<std::string>{"BETA"};
        EXPECT_EQ(names, expected);
        EXPECT_EQ(walked, choice == 0) << "only the plain attack walks up to its victim";
    }
}

TEST_F(EnemyBlocksTest, HealthisHealsTheEnemyUpToItsStartHitPointsAndNoFurther)
{
    writeFile("battles1.jss", "mender\nattack 1\nMend\ngethealtarget\nhealthis\nend\nend mender\n");
    // An attack of 4 over twice the draw: 3 for draws above 4/7 up to 0.8.
    auto healsThree = [] {
        const double draw = randomUnit();
        // A draw of 0 is turned away before the division; that case has its own predicate and its
        // own row in the table.
        return draw != 0.0 && roundToInt(4 / (draw * 2.0)) == 3;
    };
    auto drawsZero = [] { return randomUnit() == 0.0; };
    struct Case {
        int32_t hp;
        bool zeroDraw;
        int32_t hpAfter;
        const char* shown;
    };
    // The number shown is what the enemy gains, not what was rolled: from 99 a heal of 3 stops at
    // 100 and shows 1. A draw of 0 fills it up, 50 to 100. An enemy already above its start, at
    // 120, is not pulled down to 100.
    const Case cases[] = {
        {90, false, 93, "3"}, {99, false, 100, "1"}, {100, false, 100, "0"}, {50, true, 100, "50"}, {120, false, 120, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "hp " << c.hp << (c.zeroDraw ? ", a draw of 0" : ""));
        enemyLine(100, 4, "0 mender");
        // Set after the `enemy` line, which makes both hp and startHp 100, so the two differ and
        // the cap can be told from the current value.
        enemies[1].hp = c.hp;
        // The block is run directly, with no choice drawn first, so the heal's own draw is the
        // first number after the seed. The two lambdas have different types and need the common
        // std::function wrapper to share one conditional.
        seedRandom(seedWhere(c.zeroDraw ? std::function<bool()>(drawsZero) : std::function<bool()>(healsThree)));
        ASSERT_TRUE(finishesWithin(2000, [] { runEnemyBlock(1, 1); }));
        EXPECT_EQ(enemies[1].hp, c.hpAfter);
        EXPECT_EQ(enemies[1].startHp, 100);
        EXPECT_EQ(textOver(ENEMY_ROW, 3, GREEN), c.shown);
        for (int m = 1; m <= 3; ++m) EXPECT_EQ(party[m].hp, 50) << "member " << m;
    }
}

TEST_F(EnemyBlocksTest, EnemyWithoutBlockOneActsExactlyAsAPlainEnemy)
{
    writeFile("battles1.jss", THORNS + "lurker\nattack 2\nLurk\naquiretarget\nhurtthis\nend\nend lurker\n"
                                       "last\nattack 1\n");
    // What a plain enemy does with the same random numbers: the blow, the walk and the numbers left.
    enemyLine(LOTS, 10, "");
    seedRandom(321);
    enemyAttack(1);
    int32_t plainHp[4];
    for (int m = 1; m <= 3; ++m) plainHp[m] = party[m].hp;
    // A copy, since enemyLine puts the same objects row back on its starting cell for each case
    // below.
    const WorldObject plainFigure = objects[ENEMY_ROW];
    // Taking the next number records how far the plain attack got in the sequence. Even a choice
    // among no blocks, floor(draw * 1) = 0, would use up a number and show here.
    const double plainNext = randomUnit();

    // Covers no section word, none, a name the file lacks, a section that starts at attack 2, and
    // an attack 1 header with nothing after it. Each must count as 0 blocks.
    for (const char* words : {"", "0", "0 none", "0 ghost", "0 lurker", "0 last"}) {
        SCOPED_TRACE(words);
        for (int m = 1; m <= 3; ++m) party[m].hp = 50;
        enemyLine(LOTS, 10, words);
        EXPECT_EQ(countEnemyBlocks(1), 0);
        seedRandom(321);
        int nameFrames = 0;
        everyFrame = [&] { nameFrames += !screenTextAt(NAME_Y, NAME_X, 4, WHITE).empty(); };
        ASSERT_TRUE(finishesWithin(2000, [] { enemyAction(1); }));
        everyFrame = nullptr;
        for (int m = 1; m <= 3; ++m) EXPECT_EQ(party[m].hp, plainHp[m]) << "member " << m;
        EXPECT_EQ(objects[ENEMY_ROW].cellX, plainFigure.cellX);
        EXPECT_EQ(objects[ENEMY_ROW].offsetX, plainFigure.offsetX);
        EXPECT_EQ(objects[ENEMY_ROW].offsetY, plainFigure.offsetY);
        EXPECT_EQ(randomUnit(), plainNext) << "the enemy drew another number than a plain one";
        EXPECT_EQ(nameFrames, 0) << "a block's name was shown";
    }
}

TEST_F(EnemyBlocksTest, WithKnockoutsOnABlockNeverStrikesAKnockedOutMember)
{
    // Sprite 77 marks the block on screen so its runs can be counted. The second hurtthis matters
    // because the first may already have felled the target.
    writeFile("battles1.jss", "thorns\nattack 1\nThorn Storm\naquiretarget\nsetsparespritenumber 77\nspriteonplayer\n"
                              "sparespritegoto\nhurtthis\nhurtthis\nend\nend thorns\n");
    knockoutsOn = 1;
    for (int m = 1; m <= 3; ++m) party[m].hp = LOTS;
    party[2].hp = -7;  // knocked out by the first pass
    party[3].hp = 1;   // falls at the first blow, and no later blow of the block takes it
    enemyLine(LOTS, 30, "0 thorns", 0);
    int blockRuns = 0;
    bool spareShown = false;
    int32_t hpThreeWhenOut = 0;
    fightUntil(
        [&] {
            bool shown = false;
            for (int row = FIRST_SPARE_ROW; row <= FIRST_SPARE_ROW + 5; ++row) shown = shown || objects[row].sprite == 77;
            // Counts only the change from hidden to shown, so a run that keeps the sprite up for
            // many frames counts once.
            if (shown && !spareShown) ++blockRuns;
            spareShown = shown;
            // Keeps member 3's hit points from the first frame it is seen knocked out; a later
            // blow would make the final value differ. 0 stands for not yet recorded.
            if (party[3].knockedOut == 1 && hpThreeWhenOut == 0) hpThreeWhenOut = party[3].hp;
            return blockRuns >= 8;
        },
        20000);

    // Without enough runs the checks on members 2 and 3 could pass simply because no block was
    // ever used.
    EXPECT_GE(blockRuns, 8) << "the enemy's block hardly ever ran";
    EXPECT_EQ(party[2].knockedOut, 1);
    EXPECT_EQ(party[2].hp, -7) << "a block struck a knocked-out member";
    EXPECT_LT(party[1].hp, LOTS) << "the blocks struck nobody";
    EXPECT_EQ(party[3].knockedOut, 1);
    EXPECT_EQ(party[3].hp, hpThreeWhenOut) << "member 3 was struck after it had fallen";
}

TEST_F(EnemyBlocksTest, BrokenSectionsNeitherCrashNorHang)
{
    struct Case {
        const char* name;
        std::string file;
        int32_t figure = ENEMY_ROW;  // the enemy's figure row
        int32_t memberFigure = 1;    // member 1's
        bool hits = false;           // the block may strike member 1
    };
    // Only cases marked as hitting may cost member 1 hit points. In the section that lacks its
    // end, the hurtthis belongs to the next section, so reading on past the boundary would show as
    // lost hit points.
    const std::vector<Case> cases = {
        {"blows and moves without a target", "broken\nattack 1\nOops\nhurtthis\nlinemove\nsparespritegoto\nend\nend broken\n"},
        {"the enemy as its own target", "broken\nattack 1\nOops\ngethealtarget\nhurtthis\nlinemove\nend\nend broken\n"},
        {"unknown commands and magic points",
         "broken\nattack 1\nOops\nexplode 3\nprerequisite 99\ndrainmana 5\nsetsparespritenumber 5\nend\nend broken\n"},
        {"no end at the end of the file", "broken\nattack 1\nOops\naquiretarget\nhurtthis", ENEMY_ROW, 1, true},
        {"no end before the next section",
         "broken\nattack 1\nOops\naquiretarget\nother\nattack 1\nOther\nhurtthis\nend\nend other\n"},
        {"the name alone", "broken\nattack 1\nOops"},
        {"the header alone", "broken\nattack 1"},
        {"enemy figure off the table",
         "broken\nattack 1\nOops\naquiretarget\nspriteonplayer\nlinemove\nsparespritegoto\nhurtthis\nend\nend broken\n",
         500, 1, true},
        {"victim figure off the table",
         "broken\nattack 1\nOops\naquiretarget\nlinemove\nsparespritegoto\nhurtthis\nend\nend broken\n", ENEMY_ROW,
         -500, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile("battles1.jss", c.file);
        enemyLine(LOTS, 10, "0 broken");
        onlyMemberPresent(1);
        party[1].hp = 50;
        // Comes after enemyLine, which has just set the row to 10. Both rows are assigned in every
        // case, so an off-table value does not carry over to the next.
        enemies[1].objectRow = c.figure;
        party[1].objectRow = c.memberFigure;
        // Block 1 is the damaged one; 2 and -1 are numbers that the broken section does not have,
        // and they must return as well.
        ASSERT_TRUE(finishesWithin(3000, [] {
            runEnemyBlock(1, 1);
            runEnemyBlock(1, 2);
            runEnemyBlock(1, -1);
        }));
        EXPECT_TRUE(c.hits ? party[1].hp <= 50 : party[1].hp == 50) << party[1].hp;
        // Catches a hurtthis that lands on the enemy itself, as it could in the case where
        // gethealtarget has made it the target.
        EXPECT_EQ(enemies[1].hp, LOTS);
        EXPECT_EQ(openHandles(), 0);
        // A block that breaks off early must still leave no spare sprite standing on the screen.
        for (int row = FIRST_SPARE_ROW; row <= FIRST_SPARE_ROW + 2; ++row) EXPECT_EQ(objects[row].sprite, 0);
    }
    // Enemy rows outside the table are ignored.
    ASSERT_TRUE(finishesWithin(100, [] {
        runEnemyBlock(7, 1);
        runEnemyBlock(-1, 1);
        enemyAction(4);
        EXPECT_EQ(countEnemyBlocks(99), 0);
    }));
}

}  // namespace
