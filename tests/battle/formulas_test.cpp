// Attack rolls, the three miss rules, enemy blows, hit points below zero, the heals of attack blocks
// and the effects of every item kind.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "battle/battle_commands.hpp"
#include "battle/battle_fixture.hpp"
#include "battle/battle_loop.hpp"
#include "battle/formulas.hpp"
#include "core/files.hpp"
#include "core/frame.hpp"
#include "core/random.hpp"
#include "core/state.hpp"
#include "core/text.hpp"
#include "render/image.hpp"
#include "render/map_view.hpp"
#include "support/game_fixture.hpp"
#include "support/screen_text.hpp"

namespace {

// Checks what rolls, blows, heals and items do to hit points, magic points, item counts and the
// number drawn over a figure. The fixture places three members and three enemies with known
// values; a test then seeds the generator for a chosen roll, queues the keys for a target picker
// and calls the battle function directly. Keys must be queued before the call, because the picker
// reads them while the call is running. Helpers that predict a result repeat the game's draws, so
// their number and order have to match it.
constexpr uint32_t WHITE = 0xFCFCFC;  // colour 31 of the test palette
constexpr uint32_t GREEN = 0x00A800;  // colour 2

using battle_fixture::everyFrame;

int32_t rollFrom(int32_t strength)
{
    // Strength 10 and a draw of 0.5 give 10 + 0.5 * 20 = 20, so reachable rolls run from 10 to 30.
    // Asking the seed helpers for a roll outside that range can find no seed.
    return roundToInt(strength + randomUnit() * strength * 2.0);
}

// A seed whose next draw rolls `roll` for an attacker of `strength`.
int32_t seedForRoll(int32_t strength, int32_t roll)
{
    // For attacks whose target is already settled, by picker or argument, the roll is the first
    // draw after seeding.
    return seedWhere([=] { return rollFrom(strength) == roll; });
}

// A seed for an enemy action against a party with only member 1 present: the victim is drawn
// until member 1 comes up, then the roll.
int32_t seedForEnemyRoll(int32_t strength, int32_t roll)
{
    return seedWhere([=] {
        // Repeats the rejected victim draws so that the roll is taken from the same place in the
        // sequence as in the game. The seed fits just while member 1 alone is present; with others
        // there the game would stop drawing earlier.
        while (1 + static_cast<int>(std::floor(randomUnit() * 3)) != 1) {
        }
        return rollFrom(strength) == roll;
    });
}

// Battle screen with members 1 to 3 on objects rows 1 to 3 and enemies 1 to 3 on rows 10 to 12.
// Tests change single fields of this set-up and read the results from the tables and the screen.
class FormulasTest : public BattleScreenFixture<GameTest> {
  protected:
    void SetUp() override
    {
        BattleScreenFixture::SetUp();
        openBattleScreen(true);
        const char* names[] = {"", "Ana", "Bo", "Cy"};
        for (int m = 1; m <= 3; ++m) placeMember(m, names[m], 2 * m, 5);
        // Puts the enemies on cells (5, 1), (8, 1) and (11, 1).
        for (int e = 1; e <= 3; ++e) placeEnemy(e, 2 + 3 * e, 1);
    }

    // The text over an objects row's figure, with the camera at 0.
    std::string textOver(int row, int n, uint32_t rgb)
    {
        const WorldObject& o = objects[row];
        return screenTextAt(roundToInt((o.cellY * 40 + o.offsetY) / 2.0), roundToInt((o.cellX * 40 + o.offsetX) / 2.0), n,
                      rgb);
    }

    // Member m on objects row m, with hand-made values where no battle recomputes them.
    void placeMember(int m, const char* name, int cellX, int cellY)
    {
        setFixedText(party[m].name, name);
        party[m].objectRow = m;
        party[m].present = 1;
        party[m].hp = 40;
        party[m].maxHp = 45;
        party[m].maxMp = 21;
        party[m].attack = 10;
        party[m].defence = 10;
        WorldObject& figure = objects[m];
        figure.cellX = cellX;
        figure.cellY = cellY;
        figure.sprite = 2;
    }

    void placeEnemy(int e, int cellX, int cellY)
    {
        Enemy& enemy = enemies[e];
        enemy.objectRow = 9 + e;
        enemy.hp = 50;
        enemy.attack = 10;
        enemy.alive = 1;
        // Long enough that the enemies do not act on their own in the short battle one test runs;
        // the other tests call enemyAttack themselves.
        enemy.actionInterval = 1000000;
        WorldObject& figure = objects[9 + e];
        figure.cellX = cellX;
        figure.cellY = cellY;
        figure.sprite = 3;
    }

    void onlyMemberPresent(int m)
    {
        // An m of 0 matches no member and leaves nobody present, which one test uses on purpose.
        for (int i = 1; i <= 3; ++i) party[i].present = i == m;
    }

    // Taps the keys two frames apart after an idle frame, so that a key like the one read last is
    // read as a new press: each is read by the pass after it.
    void tapKeys(const std::vector<int>& keys)
    {
        // With 100 frames presented, two keys are set for frames 102 and 104.
        const long long base = framesPresented() + 2;
        for (size_t i = 0; i < keys.size(); ++i) tapKeyAt(base + 2 * static_cast<long long>(i), keys[i]);
    }

    // Runs a step that may open a picker; false when it was still running after `frames` frames.
    bool finishesWithin(long long frames, const std::function<void()>& step)
    {
        // A picker that gets no key it accepts would wait on; the limit ends it by an exception,
        // which becomes a false for the caller to assert on.
        stopAtFrame(framesPresented() + frames);
        bool finished = true;
        try {
            step();
        } catch (const FrameLimitReached&) {
            finished = false;
        }
        stopAtFrame(framesPresented() + 100000);
        return finished;
    }
};

// Looks at 3000 seeds per strength for the bounds, then at two exact draws for the rounding.
TEST_F(FormulasTest, AttackRollStaysBetweenTheStrengthAndThreeTimesIt)
{
    for (int32_t strength : {0, 1, 10, 333, 8191}) {
        SCOPED_TRACE(testing::Message() << "strength " << strength);
        int32_t lowest = std::numeric_limits<int32_t>::max(), highest = std::numeric_limits<int32_t>::min();
        for (int32_t seed = 1; seed <= 3000; ++seed) {
            seedRandom(seed);
            const int32_t roll = attackRoll(strength);
            lowest = std::min(lowest, roll);
            highest = std::max(highest, roll);
        }
        EXPECT_GE(lowest, strength);
        EXPECT_LE(highest, 3 * strength);
        // At strength 10 both ends must really turn up. Draws up to 0.025 round down to 10 and
        // draws from 0.975 round up to 30, about one in forty for either end, which 3000 seeds
        // reach easily.
        if (strength == 10) {
            EXPECT_EQ(lowest, 10);
            EXPECT_EQ(highest, 30);
        }
    }
    // Halves go to the even neighbour: 1.5 and 2.5 both give 2.
    for (double draw : {0.25, 0.75}) {
        // At strength 1 a draw of 0.25 gives 1.5 and 0.75 gives 2.5. Rounding halves upwards would
        // turn the second into 3. Both draws are exact in binary, so the search can compare with
        // ==.
        SCOPED_TRACE(testing::Message() << "draw " << draw);
        seedRandom(seedWhere([=] { return randomUnit() == draw; }));
        EXPECT_EQ(attackRoll(1), 2);
    }
}

// Runs three kinds of attack with a roll one below, equal to and one above the defence. A roll
// equal to the defence misses for the Attack command and for enemies, but counts as a hit of 0 for
// `hurtthis`.
TEST_F(FormulasTest, MissRulesDifferAtARollEqualToTheDefence)
{
    enum Attack { COMMAND, HURTTHIS, ENEMY };
    struct Case {
        Attack attack;
        int32_t rollOverDefence;  // roll - defence
        bool hit;
        int32_t damage;
        const char* shown;
    };
    const Case cases[] = {
        {COMMAND, -1, false, 0, "MISSED"},  {COMMAND, 0, false, 0, "MISSED"},  {COMMAND, 1, true, 1, "1"},
        {HURTTHIS, -1, false, 0, "SSED"},   {HURTTHIS, 0, true, 0, "0"},       {HURTTHIS, 1, true, 1, "1"},
        {ENEMY, -1, false, 0, "MISSED!"},   {ENEMY, 0, false, 0, "MISSED!"},   {ENEMY, 1, true, 1, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "attack " << c.attack << ", roll - defence " << c.rollOverDefence);
        // Gives rolls of 11, 12 and 13 against defence 12, all within the 10 to 30 that strength
        // 10 can roll.
        const int32_t roll = 12 + c.rollOverDefence;
        // The log and the drawn numbers outlast a case. Without clearing both, an earlier "Missed"
        // or number could satisfy or spoil this check.
        for (std::string& line : battleLog) line.clear();
        redrawScene();
        enemies[1].hp = 50;
        enemies[1].defence = 12;
        party[1].hp = 50;
        party[1].defence = 12;
        switch (c.attack) {
        case COMMAND:
            seedRandom(seedForRoll(10, roll));
            tapKeys({KEY_SPACE});  // the first enemy
            ASSERT_TRUE(finishesWithin(200, [] { memberAttack(1); }));
            EXPECT_EQ(enemies[1].hp, 50 - c.damage);
            // The Attack command also writes its miss to the battle log, so the log must stay
            // empty on a hit.
            EXPECT_EQ(battleLog[10], c.hit ? "" : "Missed");
            EXPECT_EQ(textOver(10, 7, WHITE), c.shown);
            break;
        case HURTTHIS:
            seedRandom(seedForRoll(10, roll));
            hurtThis(1, 1);
            EXPECT_EQ(enemies[1].hp, 50 - c.damage);
            EXPECT_EQ(enemies[1].alive, 1);
            // A miss shows "Missed" with the roll itself drawn over its first letters.
            EXPECT_EQ(c.hit ? textOver(10, 7, WHITE) : textOver(10, 7, WHITE).substr(2), c.shown);
            break;
        case ENEMY:
            // The seed is valid just for a party of member 1. The others stay absent afterwards,
            // which does not matter as the cases all use member 1.
            onlyMemberPresent(1);
            seedRandom(seedForEnemyRoll(10, roll));
            enemyAttack(1);
            EXPECT_EQ(party[1].hp, 50 - c.damage);
            EXPECT_EQ(textOver(1, 7, WHITE), c.shown);
            break;
        }
    }
}

// Compares a blow that goes below zero with one that lands exactly on it. An enemy goes when the
// damage exceeds its hit points, and its stored hit points are then set to 0.
TEST_F(FormulasTest, BlowThatPassesTheLastHitPointsRemovesTheEnemy)
{
    // The Attack command shows what was left over; "hurtthis" shows 0.
    enemies[1].hp = 10;
    // Roll 20 less defence 5 is 15 damage against 10 hit points, so 5 are left over and that 5 is
    // the number shown.
    enemies[1].defence = 5;
    seedRandom(seedForRoll(10, 20));
    tapKeys({KEY_SPACE});
    ASSERT_TRUE(finishesWithin(200, [] { memberAttack(1); }));
    EXPECT_EQ(enemies[1].hp, 0);
    EXPECT_EQ(enemies[1].alive, 0);
    EXPECT_EQ(textOver(10, 7, WHITE), "5");

    redrawScene();
    enemies[2].hp = 10;
    enemies[2].defence = 5;
    seedRandom(seedForRoll(10, 20));
    hurtThis(1, 2);
    EXPECT_EQ(enemies[2].hp, 0);
    EXPECT_EQ(enemies[2].alive, 0);
    EXPECT_EQ(textOver(11, 7, WHITE), "0");

    // Exactly 0 left keeps the enemy in the battle.
    redrawScene();
    // The same 15 damage against 15 hit points leaves 0 without passing it, so alive stays 1 and
    // the full damage is shown. Code that looks for defeated enemies therefore has to read alive
    // and not hp.
    enemies[3].hp = 15;
    enemies[3].defence = 5;
    seedRandom(seedForRoll(10, 20));
    tapKeys({KEY_RIGHT, KEY_SPACE});  // enemy 3
    ASSERT_TRUE(finishesWithin(200, [] { memberAttack(1); }));
    EXPECT_EQ(enemies[3].hp, 0);
    EXPECT_EQ(enemies[3].alive, 1);
    EXPECT_EQ(textOver(12, 7, WHITE), "15");
}

// Roll 25 less defence 10 is 15, and 5 - 15 = -10 is stored as it is. Unlike an enemy's, a
// member's hit points are not raised to 0, and the blow here does not set knockedOut.
TEST_F(FormulasTest, EnemyBlowTakesTheRollLessTheDefenceAndHitPointsGoBelowZero)
{
    onlyMemberPresent(1);
    party[1].hp = 5;
    party[1].defence = 10;
    seedRandom(seedForEnemyRoll(10, 25));
    enemyAttack(1);
    EXPECT_EQ(party[1].hp, -10);
    EXPECT_EQ(party[1].knockedOut, 0);
    EXPECT_EQ(textOver(1, 7, WHITE), "15");
}

// Works out the path again with the same arithmetic and compares it with the positions recorded
// frame by frame.
TEST_F(FormulasTest, EnemyWalksToTheCellAboveItsVictimAndBack)
{
    onlyMemberPresent(1);  // member 1 stands on cell (2, 5)
    objects[10].cellX = 8;
    objects[10].cellY = 1;
    // In walk units (cell x 20 + offset) the enemy goes from (160, 20) towards (40, 100 - 20).
    const double dx = 120, dy = -60;
    // The distance is 134.16, rounded to 134, and 134 / 6 = 22.3 makes 22 steps.
    const int32_t distance = roundToInt(std::sqrt(dx * dx + dy * dy));
    const int32_t steps = roundToInt(distance / 6.0);
    // Divides by the unrounded 22.3 and not by the 22 steps, so the walk ends a little short of
    // the target, near (41.8, 79.1). Adding up in float repeats the rounding of single steps.
    const float stepX = static_cast<float>(dx / (distance / 6.0)), stepY = static_cast<float>(dy / (distance / 6.0));
    float x = 160, y = 20;
    for (int i = 1; i <= steps; ++i) {
        x -= stepX;
        y -= stepY;
    }
    std::vector<std::pair<int, int>> walk;
    // The hook stores one position per presented frame, so the index in walk is the frame number
    // less 1.
    everyFrame = [&walk] {
        const WorldObject& o = objects[10];
        walk.push_back({o.cellX * 20 + o.offsetX, o.cellY * 20 + o.offsetY});
    };
    enemyAttack(1);
    everyFrame = nullptr;

    // 22 frames there, 41 standing and 22 back make 85.
    ASSERT_EQ(walk.size(), static_cast<size_t>(2 * steps + 41));
    // Covers the frame of arrival and the 41 after it, during which the figure must not move.
    // Positions are cut to whole units, not rounded: 41.8 is checked as 41.
    for (int frame = steps; frame <= steps + 41; ++frame) {
        EXPECT_EQ(walk[frame - 1].first, static_cast<int>(x)) << "frame " << frame;
        EXPECT_EQ(walk[frame - 1].second, static_cast<int>(y)) << "frame " << frame;
    }
    // Cutting to whole units on the way may leave the figure one unit off its start, hence the
    // tolerance.
    EXPECT_NEAR(walk.back().first, 160, 1);
    EXPECT_NEAR(walk.back().second, 20, 1);
    EXPECT_LT(walk.front().first, 160);
    EXPECT_GT(walk.front().second, 20);
}

// Uses figure rows outside the table and the ends of the int32 range, where plain subtraction or
// addition would overflow.
TEST_F(FormulasTest, EnemyActionWithFiguresOffTheTableAndExtremeValuesDoesNoHarm)
{
    onlyMemberPresent(1);
    party[1].objectRow = 500;
    party[1].hp = -5;
    // The largest attack less the smallest defence is far beyond int32, so the damage has to be
    // limited, or worked out in a wider type, before it is taken from -5.
    party[1].defence = std::numeric_limits<int32_t>::min();
    enemies[1].objectRow = -500;
    enemies[1].attack = std::numeric_limits<int32_t>::max();
    seedRandom(5);
    enemyAttack(1);
    EXPECT_EQ(party[1].hp, std::numeric_limits<int32_t>::min());  // the blow is held within int32

    enemies[2].defence = std::numeric_limits<int32_t>::min();
    enemies[2].hp = std::numeric_limits<int32_t>::max();
    party[2].attack = std::numeric_limits<int32_t>::max();
    hurtThis(2, 2);
    EXPECT_EQ(enemies[2].alive, 0);
    EXPECT_EQ(enemies[2].hp, 0);
    // Rows outside the tables change nothing.
    const auto partyBefore = party;
    const auto enemiesBefore = enemies;
    hurtThis(2, 4);
    healThis(2, 7);
    // Comparing the whole tables also catches a stray write to a row or field that no single check
    // names.
    EXPECT_EQ(std::memcmp(&partyBefore, &party, sizeof party), 0);
    EXPECT_EQ(std::memcmp(&enemiesBefore, &enemies, sizeof enemies), 0);
}

// First checks that the blows land on the one member present, then that an empty party ends the
// action before it starts.
TEST_F(FormulasTest, EnemyStrikesOnlyPresentMembersAndSkipsItsActionWhenNobodyIs)
{
    onlyMemberPresent(2);
    party[2].hp = 1000;
    party[2].defence = 0;
    seedRandom(99);
    for (int action = 1; action <= 5; ++action) {
        const int32_t before = party[2].hp;
        enemyAttack(1);
        // A roll is at least the attack of 10 and the defence is 0, so every action must take 10
        // or more.
        EXPECT_LE(party[2].hp, before - 10) << "action " << action;
    }
    EXPECT_EQ(party[1].hp, 40);
    EXPECT_EQ(party[3].hp, 40);

    onlyMemberPresent(0);
    const WorldObject before = objects[10];
    // Victims are drawn until a present one comes up, which could not end with nobody there. An
    // unchanged generator state and frame count show that the action stops before the first draw
    // and before any walk.
    const uint32_t state = randomState;
    const long long frames = framesPresented();
    enemyAttack(1);
    EXPECT_EQ(framesPresented(), frames);
    EXPECT_EQ(randomState, state);
    EXPECT_EQ(objects[10].cellX, before.cellX);
    EXPECT_EQ(objects[10].cellY, before.cellY);
}

// Members 1 and 2 start below zero, and yet member 1 defeats the last enemy and the gauge of
// member 2 goes on filling.
TEST_F(FormulasTest, MembersAtOrBelowZeroHitPointsKeepActing)
{
    setFixedText(party[3].name, "none");
    party[1].hp = -10;
    party[2].hp = -3;
    party[2].gauge = 10;
    enemies[1].hp = 5;
    enemies[1].defence = 0;
    // Leaves enemy 1 as the last one standing, so its defeat decides the battle.
    enemies[2].alive = 0;
    enemies[3].alive = 0;
    tapKeyAt(0, KEY_SPACE);
    tapKeyAt(4, KEY_SPACE);
    int32_t result = 0;
    // Nothing here catches the frame limit, so a battle still running at frame 300 fails the test
    // by its exception.
    stopAtFrame(300);
    runBattle(result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(enemies[1].alive, 0);
    EXPECT_EQ(party[1].hp, -10);
    EXPECT_EQ(party[1].knockedOut, 0);
    EXPECT_GT(party[2].gauge, 10);
}

// The effect of an item is divided by one more than the number of items used before it in the
// battle, and using it raises that number by one.
TEST_F(FormulasTest, HealingItemsWeakenWithEachItemOfTheBattle)
{
    struct Case {
        int32_t kind, usesBefore;
        bool magic;
        int32_t gain;
    };
    // Kind 1 heals 100, then 50, 33 and, after seven items, 100 / 8 = 12.5 stored as 12. Kind 11
    // restores 10 magic points, and 10 / 4 = 2.5 stored as 2.
    const Case cases[] = {
        {1, 0, false, 100},   {1, 1, false, 50},  {1, 2, false, 33},   {1, 7, false, 12},
        {2, 0, false, 1000},  {2, 3, false, 250}, {3, 0, false, 10000}, {11, 0, true, 10},
        {11, 3, true, 2},     {12, 0, true, 100}, {13, 1, true, 500},   {14, 0, true, 10000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " after " << c.usesBefore << " items");
        setFixedText(items[4].name, "tonic");
        items[4].kind = c.kind;
        items[4].count = 3;
        battleItemUses = c.usesBefore;
        party[1].hp = party[1].mp = 100;
        // The maximum lies well above 100 + 10000, so no gain in the table is cut and the number
        // shown is the gain itself.
        party[1].maxHp = party[1].maxMp = 20000;
        redrawScene();
        tapKeys({KEY_SPACE});  // member 1
        ASSERT_TRUE(finishesWithin(20, [] { useItem(4); }));
        EXPECT_EQ(party[1].hp, c.magic ? 100 : 100 + c.gain);
        EXPECT_EQ(party[1].mp, c.magic ? 100 + c.gain : 100);
        EXPECT_EQ(items[4].count, 2);
        EXPECT_EQ(battleItemUses, c.usesBefore + 1);
        EXPECT_EQ(textOver(1, 6, GREEN), formatInt(c.gain));
    }

    // The heal that reaches the maximum shows 0; the last unit empties the row.
    items[4].kind = 1;
    // With one unit left, the use must also clear the name and the kind, leaving a free row.
    items[4].count = 1;
    battleItemUses = 0;
    party[1].hp = 40;
    party[1].maxHp = 45;
    redrawScene();
    tapKeys({KEY_SPACE});
    ASSERT_TRUE(finishesWithin(20, [] { useItem(4); }));
    EXPECT_EQ(party[1].hp, 45);
    // 40 + 100 is held at 45. Reaching the maximum shows 0 and not the 5 points gained.
    EXPECT_EQ(textOver(1, 6, GREEN), "0");
    EXPECT_EQ(fixedTextValue(items[4].name), "");
    EXPECT_EQ(items[4].kind, 0);
}

// Covers kinds that heal nobody. Some keep the item but still count as a use, which weakens later
// heals; 100 and 101 use the item up without counting; 150 does neither.
TEST_F(FormulasTest, ItemsWithoutAHealAreKeptOrUsedUpWithoutAPicker)
{
    struct Case {
        int32_t kind;
        int32_t countAfter;  // 0: the row is emptied
        int32_t usesAdded;
    };
    const Case cases[] = {{5, 1, 1}, {0, 1, 1}, {-3, 1, 1}, {99, 1, 1}, {100, 0, 0}, {101, 0, 0}, {150, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind);
        setFixedText(items[2].name, "trinket");
        items[2].kind = c.kind;
        items[2].count = 1;
        battleItemUses = 4;
        const long long frames = framesPresented();
        useItem(2);
        // No key is queued, and an open picker would have presented frames while waiting, so an
        // unchanged count shows that none was opened.
        EXPECT_EQ(framesPresented(), frames);
        EXPECT_EQ(items[2].count, c.countAfter);
        EXPECT_EQ(fixedTextValue(items[2].name), c.countAfter == 0 ? "" : "trinket");
        EXPECT_EQ(battleItemUses, 4 + c.usesAdded);
        EXPECT_EQ(party[1].hp, 40);
    }
}

// Follows the effect on the spare row frame by frame, then checks the magic points, the emptied
// item row and the cleaned-up figure.
TEST_F(FormulasTest, ReviveItemRestoresMagicPointsWithItsEffectAboveTheMember)
{
    setFixedText(items[0].name, "phoenix");
    items[0].kind = 31;
    items[0].count = 1;
    // One item has been used before, yet the expected gain stays at 4. Halving as for the healing
    // items would give 4.5 / 2, or 2, so the revive is not weakened.
    battleItemUses = 1;
    party[2].mp = 0;  // a tenth of 45 hit points is 4.5: 4 magic points
    struct Shown {
        int32_t sprite, cellX, cellY;
    };
    std::vector<Shown> effect;
    everyFrame = [&effect] {
        const WorldObject& o = objects[FIRST_SPARE_ROW];
        // Stores a sprite when it differs from the last one stored, so a picture held for several
        // frames counts once. Row value 0 means that nothing is shown.
        if (o.sprite != 0 && (effect.empty() || effect.back().sprite != o.sprite))
            effect.push_back({o.sprite, o.cellX, o.cellY});
    };
    tapKeys({KEY_UP, KEY_SPACE});  // member 2
    ASSERT_TRUE(finishesWithin(400, [] { useItem(0); }));
    everyFrame = nullptr;

    EXPECT_EQ(party[2].mp, 4);
    EXPECT_EQ(party[2].knockedOut, 0);
    EXPECT_EQ(battleItemUses, 2);
    EXPECT_EQ(items[0].count, 0);
    EXPECT_EQ(fixedTextValue(items[0].name), "");
    ASSERT_EQ(effect.size(), 9u);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(effect[i].sprite, REVIVE_FIRST_SPRITE + i);
        // Member 2 stands on cell (4, 5), and the effect belongs on the cell above it.
        EXPECT_EQ(effect[i].cellX, 4);
        EXPECT_EQ(effect[i].cellY, 4);
    }
    // The effect borrows the first spare row and has to hand it back with these fields at 0, or
    // its last picture would stay on the map.
    for (int field = 1; field <= 5; ++field) EXPECT_EQ(*objectField(FIRST_SPARE_ROW, field), 0) << "field " << field;
    EXPECT_EQ(textOver(2, 6, GREEN), "4");
}

// Tries a hit point item, a magic point item and the revive item. Escape must leave the count, the
// number of uses and the party as they were.
TEST_F(FormulasTest, CancelledMemberPickerKeepsTheItemAndHealsNobody)
{
    for (int32_t kind : {1, 13, 31}) {
        SCOPED_TRACE(testing::Message() << "kind " << kind);
        setFixedText(items[3].name, "salve");
        items[3].kind = kind;
        items[3].count = 2;
        battleItemUses = 3;
        tapKeys({KEY_ESCAPE});
        ASSERT_TRUE(finishesWithin(20, [] { useItem(3); }));
        EXPECT_EQ(items[3].count, 2);
        EXPECT_EQ(battleItemUses, 3);
        // Members are numbered from 1, so a cancelled pick taken for a member number could end up
        // in row 0; that row has to stay at zero.
        EXPECT_EQ(party[0].hp, 0);
        EXPECT_EQ(party[0].mp, 0);
        EXPECT_EQ(party[0].knockedOut, 0);
        for (int m = 1; m <= 3; ++m) EXPECT_EQ(party[m].hp, 40) << "member " << m;
        for (int row = FIRST_SPARE_ROW; row <= FIRST_SPARE_ROW + 2; ++row) EXPECT_EQ(objects[row].sprite, 0);
    }
}

// Predicts both heals from the seed, seeds again with the same number and lets healThis make the
// same two draws.
TEST_F(FormulasTest, HealthisHealsTwiceWithoutPassingTheMaximum)
{
    // Each heal is the attack over twice a fresh draw; a draw of 0 reaches the maximum.
    auto healAmount = [](int32_t maximum) {
        const double draw = randomUnit();
        // A draw of 0.25 heals 10 / 0.5 = 20. Zero cannot be divided by, so it stands for a full
        // heal.
        return draw == 0.0 ? maximum : roundToInt(10 / (draw * 2.0));
    };
    auto capped = [](int32_t hp, int32_t amount, int32_t maximum) {
        // A tiny draw makes a very large amount, so the sum is formed in long long before it is
        // compared with the maximum.
        return static_cast<long long>(hp) + amount >= maximum ? maximum : hp + amount;
    };
    std::vector<int32_t> seeds;
    for (int32_t seed = 1; seed <= 30; ++seed) seeds.push_back(seed);
    seeds.push_back(seedWhere([] { return randomUnit() == 0.0; }));
    // Throws the first draw away so that the zero falls on the second heal; the seed before this
    // one puts it on the first.
    seeds.push_back(seedWhere([] {
        randomUnit();
        return randomUnit() == 0.0;
    }));
    for (int32_t maximum : {45, 100000}) {
        for (int32_t seed : seeds) {
            SCOPED_TRACE(testing::Message() << "maximum " << maximum << ", seed " << seed);
            seedRandom(seed);
            const int32_t first = healAmount(maximum);
            const int32_t second = healAmount(maximum);
            const int32_t afterFirst = capped(10, first, maximum);
            const int32_t expected = capped(afterFirst, second, maximum);

            party[2].hp = 10;
            party[2].maxHp = maximum;
            redrawScene();
            // Predicting used up two draws, so the generator must go back to the seed before the
            // real call.
            seedRandom(seed);
            healThis(1, 2);
            EXPECT_EQ(party[2].hp, expected);
            EXPECT_LE(party[2].hp, maximum);
            // The number left on the screen belongs to the first heal, even though the second one
            // changed the hit points again; if the first already reached the maximum, it is 0.
            EXPECT_EQ(textOver(2, 7, GREEN), afterFirst == maximum ? "0" : formatInt(first));
        }
    }
}

// Calls healHp and healMp with the same table, as both follow one rule: a heal that reaches the
// maximum returns 0, any other returns its amount.
TEST_F(FormulasTest, CappedHealsReportWhatTheyAdded)
{
    struct Case {
        int32_t value, maximum, amount, after, shown;
    };
    // 40 + 5 reaches 45 and returns 0, while 40 + 4 returns 4. A negative amount is taken off
    // without a lower bound: 40 - 50 gives -10 and returns -50.
    const Case cases[] = {
        {40, 45, 5, 45, 0}, {40, 45, 4, 44, 4}, {40, 45, 6, 45, 0},       {45, 45, 0, 45, 0},
        {44, 45, 0, 44, 0}, {40, 45, -50, -10, -50}, {-10, 45, 20, 10, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " of " << c.maximum << " plus " << c.amount);
        party[2].hp = party[3].mp = c.value;
        party[2].maxHp = party[3].maxMp = c.maximum;
        EXPECT_EQ(healHp(2, c.amount), c.shown);
        EXPECT_EQ(party[2].hp, c.after);
        EXPECT_EQ(healMp(3, c.amount), c.shown);
        EXPECT_EQ(party[3].mp, c.after);
    }
}

}  // namespace
