// The battle loop through real passes: a victory by Attack, enemy timers, gauges and the extra tick,
// the battle's key rules and highlight, what carries from one battle to the next, and defeat.
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "battle/battle_fixture.hpp"
#include "battle/battle_end.hpp"
#include "battle/battle_loop.hpp"
#include "battle/battle_screen.hpp"
#include "battle/formulas.hpp"
#include "core/files.hpp"
#include "core/frame.hpp"
#include "core/random.hpp"
#include "core/state.hpp"
#include "core/text.hpp"
#include "render/image.hpp"
#include "script/script_fixture.hpp"
#include "sound/music.hpp"
#include "sound/sound_effects.hpp"

namespace {

constexpr int32_t NEVER = std::numeric_limits<int32_t>::max();
constexpr int CLOCK_ENEMY = 3;  // never acts; its action counter counts the passes

using battle_fixture::everyFrame;

// What a pass leaves behind, taken from the last frame presented with its pass number.
struct PassState {
    Table<PartyMember, 0, 3> party;
    int32_t selectedMember, selectedCommand, keyRepeatTime;
};

class BattleLoopTest : public BattleScreenFixture<ScriptTest> {
  protected:
    void SetUp() override
    {
        BattleScreenFixture::SetUp();
        openBattleScreen(false);
        placeMember(1, "Ana", 2, 5);
        placeMember(2, "Bo", 4, 5);
        placeMember(3, "Cy", 6, 5);
    }

    // Member m stands on objects row m (rows 1 to 3 are the members' figures).
    void placeMember(int m, const char* name, int cellX, int cellY)
    {
        setFixedText(party[m].name, name);
        party[m].objectRow = m;
        party[m].hp = 40;
        WorldObject& figure = objects[m];
        figure.cellX = cellX;
        figure.cellY = cellY;
        figure.sprite = 2;
    }

    void emptyPlace(int m) { setFixedText(party[m].name, "none"); }

    // Enemy e stands on objects row 9 + e.
    void placeEnemy(int e, int hp, int attack, int defence, int32_t interval, int cellX, int cellY)
    {
        Enemy& enemy = enemies[e];
        enemy.objectRow = 9 + e;
        enemy.hp = hp;
        enemy.attack = attack;
        enemy.defence = defence;
        enemy.actionInterval = interval;
        enemy.actionCounter = 0;
        enemy.alive = 1;
        WorldObject& figure = objects[9 + e];
        figure.cellX = cellX;
        figure.cellY = cellY;
        figure.offsetX = figure.offsetY = 0;
        figure.sprite = 3;
    }

    void addPassClock() { placeEnemy(CLOCK_ENEMY, 1000, 0, 0, NEVER, 11, 1); }

    // Runs a battle with the pass clock until pass `last` has been presented; entry p of the
    // result is the state pass p left. A battle that ends, or that needs more than `frameBudget`
    // frames (a menu waiting for a key that never comes), fails the test.
    std::vector<PassState> runPasses(int last, long long frameBudget = 600)
    {
        std::vector<PassState> passes(last + 1);
        fightUntil(
            [&passes, last] {
                const int32_t pass = enemies[CLOCK_ENEMY].actionCounter;
                if (pass > last) return true;
                passes[pass] = {party, selectedMember, selectedCommand, keyRepeatTime};
                return false;
            },
            last + frameBudget);
        EXPECT_GT(enemies[CLOCK_ENEMY].actionCounter, last) << "the battle stopped before its last pass";
        return passes;
    }

    // Taps the keys two frames apart from the next frame on: each is read by the pass after it.
    void tapKeys(const std::vector<int>& keys)
    {
        const long long base = framesPresented();
        for (size_t i = 0; i < keys.size(); ++i) tapKeyAt(base + 2 * static_cast<long long>(i), keys[i]);
    }
};

TEST_F(BattleLoopTest, AttackWinsTheBattleThatTheBattleCommandStarts)
{
    emptyPlace(2);
    emptyPlace(3);
    placeEnemy(1, 5, 4, 0, NEVER, 5, 1);  // worth (4 + 0) / 2 = 2; any roll of attack 10 removes it
    battleItemUses = 3;
    party[1].gauge = 60;
    tapKeyAt(0, KEY_SPACE);  // Attack
    tapKeyAt(4, KEY_SPACE);  // the first enemy
    runLines("battle");

    ASSERT_FALSE(history().empty());
    EXPECT_EQ(history().back(), "Result:1");
    EXPECT_GE(framesPresented(), 5);  // the battle waited for the target
    EXPECT_EQ(enemies[1].alive, 0);
    EXPECT_EQ(enemies[1].hp, 0);
    EXPECT_EQ(objects[10].sprite, 0);
    EXPECT_EQ(battleItemUses, 0);
    EXPECT_EQ(party[1].experience, 4.0);  // 2 at the start, 2 for the enemy
    EXPECT_EQ(party[1].gauge, 0);
    EXPECT_EQ(party[1].ready, 0);
    EXPECT_EQ(objects[CURSOR_ROW].sprite, 0);
    EXPECT_EQ(objects[MARKER_ROW_BASE - 1].sprite, 0);
}

TEST_F(BattleLoopTest, EnemyActsOnceEveryIntervalPlusOnePasses)
{
    struct Case {
        int32_t interval;
        int hp;  // an enemy left at 0 hit points no longer acts
        int passes, actions;
        int32_t counterAfter;
    };
    const Case cases[] = {
        {0, 50, 12, 12, 0},
        {30, 50, 92, 2, 30},
        {30, 50, 93, 3, 0},
        {0, 0, 12, 0, 0},
    };
    emptyPlace(2);
    emptyPlace(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "interval " << c.interval << ", hp " << c.hp << ", " << c.passes << " passes");
        party[1].hp = 1000;
        addPassClock();
        placeEnemy(1, c.hp, 20, 0, c.interval, 8, 1);  // rolls 20 to 60 against defence 10: every blow lands
        seedRandom(4242);
        // Enemy 1 acts before the clock counts its pass: the run stops right after pass c.passes.
        runPasses(c.passes - 1, 600 + 120LL * c.actions);

        // Each action draws its victim until member 1 comes up, then its roll.
        seedRandom(4242);
        int expectedHp = 1000;
        for (int action = 1; action <= c.actions; ++action) {
            while (1 + static_cast<int>(std::floor(randomUnit() * 3)) != 1) {
            }
            const int roll = roundToInt(20 + randomUnit() * 20 * 2.0);
            expectedHp -= roll - 10;
        }
        EXPECT_EQ(party[1].hp, expectedHp);
        EXPECT_EQ(enemies[1].actionCounter, c.counterAfter);
    }
}

TEST_F(BattleLoopTest, WaitingMembersBecomeReadyEveryHundredAndOnePasses)
{
    party[3].experience = 914;  // level 2: gauge start 3
    addPassClock();
    const std::vector<PassState> passes = runPasses(202);

    struct Expected {
        int pass;
        int32_t gauge2, ready2, gauge3, ready3;
    };
    const Expected table[] = {
        {100, 100, 0, 100, 0}, {101, 0, 1, 3, 1},   {198, 97, 1, 100, 1},
        {199, 98, 1, 3, 1},    {201, 100, 1, 5, 1}, {202, 0, 1, 6, 1},
    };
    for (const Expected& e : table) {
        SCOPED_TRACE(testing::Message() << "pass " << e.pass);
        const PassState& s = passes[e.pass];
        EXPECT_EQ(s.party[2].gauge, e.gauge2);
        EXPECT_EQ(s.party[2].ready, e.ready2);
        EXPECT_EQ(s.party[3].gauge, e.gauge3);
        EXPECT_EQ(s.party[3].ready, e.ready3);
        EXPECT_EQ(s.selectedMember, 1);  // no action was taken, so nobody takes the highlight
    }
}

TEST_F(BattleLoopTest, ActingMemberNeedsHundredAndOnePassesEvenWithAGaugeStart)
{
    party[1].experience = 914;  // gauge start 3: waiting would take 98 passes
    emptyPlace(2);
    emptyPlace(3);
    addPassClock();
    tapKeyAt(0, KEY_DOWN);   // Defend
    tapKeyAt(2, KEY_SPACE);  // read by pass 3
    const std::vector<PassState> passes = runPasses(105);

    EXPECT_EQ(passes[2].party[1].gauge, 2);
    EXPECT_EQ(passes[3].party[1].gauge, 0);
    EXPECT_EQ(passes[3].party[1].ready, 0);
    EXPECT_EQ(passes[103].party[1].gauge, 100);
    EXPECT_EQ(passes[103].party[1].ready, 0);
    EXPECT_EQ(passes[104].party[1].gauge, 3);
    EXPECT_EQ(passes[104].party[1].ready, 1);
}

TEST_F(BattleLoopTest, SpaceGivesEveryMemberAnExtraTickAndACancelledAttackKeepsTheGauge)
{
    party[1].gauge = 40;
    party[2].gauge = 99;  // the pass makes it 100, the extra tick passes 100
    party[3].gauge = 10;
    addPassClock();
    tapKeyAt(0, KEY_SPACE);   // Attack
    tapKeyAt(3, KEY_ESCAPE);  // leaves the enemy picker
    const std::vector<PassState> passes = runPasses(12);

    const PassState& first = passes[1];
    EXPECT_EQ(first.party[1].ready, 0);
    EXPECT_EQ(first.party[1].gauge, 42);
    EXPECT_EQ(first.party[2].ready, 1);
    EXPECT_EQ(first.party[2].gauge, 0);
    EXPECT_EQ(first.party[3].gauge, 12);
    EXPECT_EQ(first.selectedMember, 2);  // the member readied by the extra tick takes the highlight

    const PassState& later = passes[12];
    EXPECT_EQ(later.party[1].ready, 0);
    EXPECT_EQ(later.party[1].gauge, 40 + 12 + 1);
    EXPECT_EQ(later.party[2].gauge, 11);
    EXPECT_EQ(later.party[3].gauge, 10 + 12 + 1);
    EXPECT_EQ(enemies[CLOCK_ENEMY].hp, 1000);
    for (int field = 1; field <= 5; ++field) EXPECT_EQ(*objectField(CURSOR_ROW, field), 0) << "field " << field;
}

TEST_F(BattleLoopTest, SpaceDoesNothingForAMemberThatIsNotReady)
{
    party[1].gauge = 40;
    party[2].gauge = 10;
    party[3].gauge = 10;
    addPassClock();
    tapKeyAt(0, KEY_SPACE);   // Attack
    tapKeyAt(3, KEY_ESCAPE);  // cancelled: member 1 is no longer ready and nobody else is
    tapKeyAt(8, KEY_SPACE);   // a second space on member 1 opens nothing
    const std::vector<PassState> passes = runPasses(12, 40);

    const PassState& s = passes[12];
    EXPECT_EQ(s.selectedMember, 1);
    EXPECT_EQ(s.party[1].ready, 0);
    EXPECT_EQ(s.party[1].gauge, 40 + 12 + 1);  // the first space's extra tick only
    EXPECT_EQ(s.party[2].gauge, 10 + 12 + 1);
}

TEST_F(BattleLoopTest, HeldSpaceRepeatingOnTheNextPassCountsOnce)
{
    emptyPlace(3);
    party[1].hp = 10;
    party[2].hp = 10;
    party[2].ready = 1;
    addPassClock();
    tapKeyAt(0, KEY_DOWN);     // Defend
    pressKeyAt(2, KEY_SPACE);  // held from pass 3 on
    const std::vector<PassState> passes = runPasses(100, 300);

    // Member 1 defends on pass 3; its half-second pause lets the key repeat on pass 4.
    EXPECT_EQ(passes[3].party[1].hp, 17);
    ASSERT_NE(passes[4].keyRepeatTime, passes[3].keyRepeatTime) << "the held space was not reported on pass 4";
    EXPECT_EQ(passes[4].selectedMember, 2);
    EXPECT_EQ(passes[4].party[2].ready, 1);
    EXPECT_EQ(passes[4].party[2].hp, 10);

    // The next repeat comes after passes that read nothing, and member 2 defends then, once.
    EXPECT_EQ(passes[100].party[2].hp, 17);
    EXPECT_EQ(passes[100].party[2].ready, 0);
    EXPECT_EQ(passes[100].party[1].hp, 17);
}

TEST_F(BattleLoopTest, ArrowsMoveTheHighlightOnlyToReadyMembersAndKeepTheCommandInRange)
{
    constexpr int R = KEY_RIGHT, L = KEY_LEFT, U = KEY_UP, D = KEY_DOWN;
    struct Case {
        bool firstPlaceEmpty;
        int32_t ready2, ready3;
        std::vector<int> keys;
        int32_t member, command;
    };
    const Case cases[] = {
        {false, 0, 1, {R}, 3, 1},
        {false, 1, 1, {R}, 2, 1},
        {false, 1, 1, {R, R}, 3, 1},
        {false, 1, 1, {R, R, R}, 3, 1},
        {false, 1, 0, {R, R}, 2, 1},
        {false, 0, 0, {R}, 1, 1},
        {false, 1, 1, {L}, 1, 1},
        {false, 0, 1, {R, L}, 1, 1},
        {false, 1, 1, {R, R, L}, 2, 1},
        {true, 1, 1, {R, L}, 2, 1},
        {true, 0, 1, {R, L}, 3, 1},
        {false, 0, 0, {U}, 1, 1},
        {false, 0, 0, {D, D, D, D, D}, 1, 4},
        {false, 0, 0, {D, D, U}, 1, 2},
        {false, 1, 1, {KEY_ESCAPE, 'a', KEY_RETURN}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case with " << c.keys.size() << " keys, ready " << c.ready2 << c.ready3
                                        << (c.firstPlaceEmpty ? ", first place empty" : ""));
        setFixedText(party[1].name, c.firstPlaceEmpty ? "none" : "Ana");
        for (int m = 1; m <= 3; ++m) party[m].gauge = 0;
        party[2].ready = c.ready2;
        party[3].ready = c.ready3;
        addPassClock();
        tapKeys(c.keys);
        const int last = 2 * static_cast<int>(c.keys.size()) + 1;
        const std::vector<PassState> passes = runPasses(last);
        EXPECT_EQ(passes[last].selectedMember, c.member);
        EXPECT_EQ(passes[last].selectedCommand, c.command);
    }
}

TEST_F(BattleLoopTest, AfterAnActionWithNobodyReadyTheNextReadyMemberTakesTheHighlight)
{
    party[2].gauge = 50;
    party[3].gauge = 80;
    addPassClock();
    tapKeyAt(0, KEY_DOWN);   // Defend
    tapKeyAt(2, KEY_SPACE);  // pass 3: member 3 is then at 84, member 2 at 54
    const std::vector<PassState> passes = runPasses(60, 300);

    EXPECT_EQ(passes[19].selectedMember, 1);
    EXPECT_EQ(passes[19].party[3].ready, 0);
    EXPECT_EQ(passes[20].party[3].ready, 1);
    EXPECT_EQ(passes[20].selectedMember, 3);
    // The highlight was awaited once: member 2, ready from pass 50, does not take it.
    EXPECT_EQ(passes[49].party[2].ready, 0);
    EXPECT_EQ(passes[50].party[2].ready, 1);
    EXPECT_EQ(passes[60].selectedMember, 3);
}

TEST_F(BattleLoopTest, KeysDuringAnAnimationMoveTheHighlightButStartNoAction)
{
    party[2].ready = 1;
    party[2].gauge = 10;
    placeEnemy(1, 500, 0, 0, NEVER, 5, 1);
    tapKeyAt(0, KEY_SPACE);   // Attack
    tapKeyAt(4, KEY_SPACE);   // the enemy: the lunge starts after frame 5
    tapKeyAt(7, KEY_RIGHT);   // read by the lunge's frame 8
    tapKeyAt(10, KEY_SPACE);  // read by the lunge's frame 11
    stopAtFrame(14);          // still on the way to the enemy
    int32_t result = 0;
    try {
        runBattle(result);
        ADD_FAILURE() << "the battle ended";
    } catch (const FrameLimitReached&) {
    }
    EXPECT_EQ(selectedMember, 2);
    EXPECT_EQ(party[2].ready, 1);
    EXPECT_EQ(party[2].gauge, 12);  // the pass's tick and the extra tick of member 1's space
    EXPECT_EQ(enemies[1].hp, 500);  // the blow has not landed yet
}

TEST_F(BattleLoopTest, AttackTakesReadyFromTheHighlightedMemberWhoseGaugeIsZero)
{
    party[2].gauge = 99;  // ready through the extra tick of member 1's space, with gauge 0
    addPassClock();
    placeEnemy(1, 500, 0, 0, NEVER, 5, 1);
    tapKeyAt(0, KEY_SPACE);  // Attack
    tapKeyAt(4, KEY_SPACE);  // the enemy; the lunge starts after frame 5
    tapKeyAt(7, KEY_RIGHT);  // member 2 takes the highlight during the lunge
    const std::vector<PassState> passes = runPasses(3);

    EXPECT_EQ(passes[1].selectedMember, 2);
    EXPECT_EQ(passes[1].party[2].ready, 0);
    EXPECT_EQ(passes[1].party[2].gauge, 0);
    EXPECT_EQ(passes[1].party[1].ready, 0);
    EXPECT_EQ(passes[3].party[2].gauge, 2);
    EXPECT_EQ(passes[3].party[2].ready, 0);
    EXPECT_LT(enemies[1].hp, 500);
}

TEST_F(BattleLoopTest, MembersTwoAndThreeKeepGaugesAndReadyFlagsIntoTheNextBattle)
{
    placeEnemy(1, 5, 0, 0, NEVER, 5, 1);
    party[2].gauge = 30;
    party[3].gauge = 70;
    party[3].ready = 1;
    tapKeyAt(0, KEY_SPACE);
    tapKeyAt(4, KEY_SPACE);
    int32_t result = 0;
    runBattle(result);
    ASSERT_EQ(result, 1);
    ASSERT_EQ(party[1].ready, 0);
    const int32_t gauge2 = party[2].gauge, gauge3 = party[3].gauge, counter = enemies[1].actionCounter;
    ASSERT_GT(gauge2, 30);
    ASSERT_LT(gauge3, 100);

    // The next battle, set up the way the enemy command does it: the counter is not touched.
    enemies[1].alive = 1;
    enemies[1].hp = 5;
    objects[10].sprite = 3;
    selectedMember = 3;
    selectedCommand = 3;
    stopAtFrame(framesPresented() + 1);
    try {
        runBattle(result);
        ADD_FAILURE() << "the second battle ended";
    } catch (const FrameLimitReached&) {
    }
    EXPECT_EQ(party[1].ready, 1);
    EXPECT_EQ(party[2].ready, 0);
    EXPECT_EQ(party[2].gauge, gauge2 + 1);
    EXPECT_EQ(party[3].ready, 1);
    EXPECT_EQ(party[3].gauge, gauge3 + 1);
    EXPECT_EQ(selectedMember, 1);
    EXPECT_EQ(selectedCommand, 1);
    EXPECT_EQ(enemies[1].actionCounter, counter + 1);
}

// A tenth of a second of quiet 16-bit mono samples at 22050 Hz: a sound that any device plays.
std::string shortSound()
{
    const uint32_t samples = 2205;
    auto word32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto word16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    std::string data;
    for (uint32_t i = 0; i < samples; ++i) data += word16(static_cast<uint16_t>((i / 50) % 2 ? 2000 : -2000));
    return "RIFF" + word32(36 + samples * 2) + "WAVE" + "fmt " + word32(16) + word16(1) + word16(1) + word32(22050) +
           word32(22050 * 2) + word16(2) + word16(16) + "data" + word32(samples * 2) + data;
}

// Times the sound of that name started playing; -1 when it was never loaded.
long long playsOf(const std::string& name)
{
    for (const SoundChunk& sound : platform.soundChunks)
        if (sound.name == name) return sound.plays;
    return -1;
}

// With "hideemptyitems, 1" and not one item, space on Item opens no list: the cancel sound plays,
// the member keeps its turn (no extra tick either), the highlight stays on Item and the battle
// goes on. By the base rule the empty list opens, and the space that closes it ends the turn with
// nothing used.
TEST_F(BattleLoopTest, WithEmptyItemsHiddenAnEmptyItemListIsRefusedAndTheTurnKept)
{
    writeFile("sounds.txt", "confirm yes\ncancel no\n");
    writeFile("sounds\\yes.wav", shortSound());
    writeFile("sounds\\no.wav", shortSound());
    ASSERT_EQ(openMusicDevice(), -1);
    loadEventSounds();
    emptyPlace(2);
    emptyPlace(3);
    struct Case {
        bool hidden;
        int32_t ready;
        long long confirms, cancels;
    };
    const Case cases[] = {{true, 1, 0, 2}, {false, 0, 2, 0}};
    constexpr int LAST = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hidden ? "hideemptyitems, 1" : "the base rule");
        for (SoundChunk& sound : platform.soundChunks) sound.plays = 0;
        emptyItemsHidden = c.hidden;
        party[1].gauge = 0;
        party[1].ready = 0;
        selectedCommand = 1;
        addPassClock();
        // Down to Item, space on it, and space again: on the open list it closes it.
        tapKeys({KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_SPACE, KEY_SPACE});
        const std::vector<PassState> passes = runPasses(LAST);
        const PassState& s = passes[LAST];
        EXPECT_EQ(s.selectedCommand, 4);
        EXPECT_EQ(s.party[1].ready, c.ready);
        if (c.hidden) EXPECT_EQ(s.party[1].gauge, LAST);  // every pass's tick, and no other
        else EXPECT_LT(s.party[1].gauge, LAST);  // taken back to 0 when the list closed
        EXPECT_EQ(playsOf("yes"), c.confirms);
        EXPECT_EQ(playsOf("no"), c.cancels);
    }
    closeMusicDevice();
}

constexpr uint32_t WHITE = 0xFCFCFC;  // colour 31 of the test palette
constexpr uint32_t BLUE = 0x5454FC;   // colour 9, the highlight

// The text drawn over an objects row's figure, where the battle draws numbers and words.
std::string textOverFigure(int32_t row, int n, uint32_t rgb)
{
    const WorldObject& o = objects[row];
    const int x = roundToInt((static_cast<double>(o.offsetX) + cellPixel[o.cellX] + PvPVarX) / 2.0);
    const int y = roundToInt((static_cast<double>(o.offsetY) + cellPixel[o.cellY] + PvPVarY) / 2.0);
    return screenTextAt(y, x, n, rgb);
}

// Logical pixels of the highlight's colour in the command columns (rows of the four commands).
int highlightPixels()
{
    int count = 0;
    for (int y = 180; y < 228; ++y)
        for (int x = 0; x < 225; ++x)
            if (surfacePixel(screenSurface, 2 * x, 2 * y) == BLUE) ++count;
    return count;
}

// "battlewait, 1": while a member's command is open (its column shown, a picker or a list open)
// no gauge fills and no enemy counts; a command left with escape gives the turn back; once a
// command is given time runs again. Without the line every pass counts, as before.
TEST_F(BattleLoopTest, WithBattlewaitGaugesAndEnemyTimersStandWhileACommandIsOpen)
{
    constexpr int D = KEY_DOWN, S = KEY_SPACE, E = KEY_ESCAPE;
    struct Case {
        const char* what;
        bool wait;
        std::vector<int> keys;  // tapped 20 frames apart from frame 0
        bool timeRan;
        int32_t ready1;
    };
    const Case cases[] = {
        {"the command column only", true, {}, false, 1},
        {"the command column only, base rule", false, {}, true, 1},
        {"the enemy picker, left with escape", true, {S, E}, false, 1},
        {"the enemy picker, left with escape, base rule", false, {S, E}, true, 0},
        {"the magic list, left with escape", true, {D, D, S, E}, false, 1},
        {"the item list, left with escape", true, {D, D, D, S, E}, false, 1},
        {"Defend given", true, {D, S}, true, 0},
    };
    constexpr long long FRAMES = 90;  // too few for member 1, back at 0, to be ready again
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        battleWaits = c.wait;
        party[1].gauge = 0;
        party[1].ready = 0;
        party[2].gauge = party[3].gauge = 10;
        party[2].ready = party[3].ready = 0;
        selectedCommand = 1;
        addPassClock();
        const long long start = framesPresented();
        for (size_t i = 0; i < c.keys.size(); ++i) tapKeyAt(start + 20 * static_cast<long long>(i), c.keys[i]);
        fightUntil([] { return false; }, FRAMES);

        const int32_t passes = enemies[CLOCK_ENEMY].actionCounter;
        if (c.timeRan) {
            EXPECT_GT(passes, 0);
            EXPECT_GT(party[2].gauge, 10);
            EXPECT_GT(party[3].gauge, 10);
        } else {
            EXPECT_EQ(passes, 0);
            EXPECT_EQ(party[1].gauge, 0);
            EXPECT_EQ(party[2].gauge, 10);
            EXPECT_EQ(party[3].gauge, 10);
            EXPECT_EQ(selectedMember, 1);
        }
        EXPECT_EQ(party[1].ready, c.ready1);
    }
    battleWaits = false;
}

// The highlight went missing when a member left the magic (or item) list with escape while
// another member stood ready: the member who left had lost its turn, the highlight stayed on it,
// and no column showed one. With "battlecues, 1" it goes to the ready member, with a pointer.
TEST_F(BattleLoopTest, WithBattlecuesTheHighlightIsDrawnAfterAListIsLeftWhileAnotherMemberIsReady)
{
    for (const bool cues : {false, true}) {
        SCOPED_TRACE(cues ? "battlecues, 1" : "the base rule");
        battleCues = cues;
        party[1].gauge = 0;
        party[1].ready = 0;
        party[2].ready = 1;
        party[2].gauge = 0;
        party[3].gauge = 0;
        party[3].ready = 0;
        selectedMember = selectedCommand = 1;
        addPassClock();
        tapKeys({KEY_DOWN, KEY_DOWN, KEY_SPACE, KEY_ESCAPE});
        const std::vector<PassState> passes = runPasses(14);

        EXPECT_EQ(party[1].ready, 0);
        EXPECT_EQ(party[2].ready, 1);
        if (cues) {
            EXPECT_EQ(passes[14].selectedMember, 2);
            EXPECT_GT(highlightPixels(), 0);
            EXPECT_EQ(screenTextAt(204, 75, 6, BLUE), ">MAGIC");  // member 2's Magic, pointed at
            EXPECT_EQ(screenTextAt(168, 75, 2, BLUE), "BO");      // and its member's name
        } else {
            EXPECT_EQ(passes[14].selectedMember, 1);
            EXPECT_EQ(highlightPixels(), 0);
        }
    }
    battleCues = false;
}

// "battlecues, 1": a member's blow shows its number over the enemy it hits for as long as an
// enemy's blow shows its own over a member, the whole blow when it removes the enemy. By the base
// rule the number is on one frame only, and a removing blow shows what was left over.
TEST_F(BattleLoopTest, WithBattlecuesABlowOnAnEnemyShowsItsNumberOverIt)
{
    struct Case {
        bool cues;
        int hp;
        long long framesWithTheBlow;
    };
    const Case cases[] = {{false, 500, 1}, {true, 500, BLOW_NUMBER_FRAMES}, {false, 5, 0}, {true, 5, BLOW_NUMBER_FRAMES}};
    emptyPlace(2);
    emptyPlace(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.cues ? "battlecues, 1" : "the base rule") << ", hp " << c.hp);
        battleCues = c.cues;
        recomputeLevels();
        const int32_t attack = party[1].attack;
        seedRandom(77);
        const std::string blow = std::to_string(attackRoll(attack) - 2);
        placeEnemy(1, c.hp, 0, 2, NEVER, 5, 1);
        addPassClock();  // still standing when enemy 1 is removed: the battle goes on
        party[1].ready = 0;
        party[1].gauge = 100;  // ready on the first pass
        long long framesWithTheBlow = 0;
        const long long start = framesPresented();
        tapKeyAt(start + 2, KEY_SPACE);  // Attack
        tapKeyAt(start + 6, KEY_SPACE);  // the enemy
        seedRandom(77);
        fightUntil(
            [&] {
                framesWithTheBlow += textOverFigure(10, 3, WHITE) == blow;
                return false;
            },
            200);
        ASSERT_GT(std::stoi(blow), 5);  // the roll against defence 2 removes an enemy of 5
        if (c.hp == 5) EXPECT_EQ(enemies[1].alive, 0);
        else EXPECT_EQ(enemies[1].hp, c.hp - std::stoi(blow));
        EXPECT_EQ(framesWithTheBlow, c.framesWithTheBlow);
    }
    battleCues = false;
}

TEST_F(BattleLoopTest, BattleWithFiguresOffTheObjectTableIsFoughtAndWon)
{
    party[1].objectRow = 500;
    party[2].objectRow = -500;
    emptyPlace(3);
    placeEnemy(1, 5, 0, 0, NEVER, 5, 1);
    enemies[1].objectRow = 1000;
    placeEnemy(2, 1, 0, 0, NEVER, 6, 1);
    enemies[2].objectRow = -256;
    tapKeyAt(0, KEY_SPACE);
    tapKeyAt(4, KEY_SPACE);  // enemy 1
    party[2].ready = 1;
    tapKeyAt(10, KEY_SPACE);  // member 2, highlighted after member 1's action
    tapKeyAt(14, KEY_SPACE);  // enemy 2
    int32_t result = 0;
    stopAtFrame(400);
    runBattle(result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(enemies[1].alive, 0);
    EXPECT_EQ(enemies[2].alive, 0);
}

TEST_F(BattleLoopTest, BattleWithOnlyEmptyPlacesIsLostAndEndsTheGame)
{
    emptyPlace(1);
    emptyPlace(2);
    emptyPlace(3);
    placeEnemy(1, 5, 0, 0, NEVER, 5, 1);
    int32_t result = 0;
    EXPECT_EXIT(runBattle(result), ::testing::ExitedWithCode(0), "");
}

}  // namespace
