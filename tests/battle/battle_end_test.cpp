// Levels from experience and the values derived from them, the enemies' worth, and the end of a
// battle: the victory lines and award, the vanishing of defeated enemies, and the defeat.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "battle/battle_end.hpp"
#include "core/files.hpp"
#include "core/frame.hpp"
#include "core/state.hpp"
#include "core/text.hpp"
#include "render/image.hpp"
#include "render/map_view.hpp"
#include "support/game_fixture.hpp"
#include "support/screen_text.hpp"

namespace {

constexpr int32_t INT32_TOP = std::numeric_limits<int32_t>::max();

struct LevelCase {
    double experience;
    int32_t level;
};

// GoogleTest finds this function by the argument's type and uses it to name the case in its
// output; without it the struct would be printed as raw bytes.
void PrintTo(const LevelCase& c, std::ostream* os)
{
    *os << "experience " << c.experience;
}

class LevelForTest : public ::testing::TestWithParam<LevelCase> {};

TEST_P(LevelForTest, LevelFollowsTheTableOfExperience)
{
    EXPECT_EQ(levelFor(GetParam().experience), GetParam().level);
}

// Most thresholds are tested from both sides: 913 is still level 1 and 914 is level 2; 2633 is
// level 2 and 2634 is level 3. A value such as 1e300 gives a level beyond int32_t and is held at
// its top.
INSTANTIATE_TEST_SUITE_P(
    Table, LevelForTest,
    ::testing::Values(LevelCase{1, 0}, LevelCase{2, 0}, LevelCase{44, 0}, LevelCase{45, 1}, LevelCase{913, 1},
                      LevelCase{914, 2}, LevelCase{2633, 2}, LevelCase{2634, 3}, LevelCase{4796, 3},
                      LevelCase{4797, 4}, LevelCase{7273, 4}, LevelCase{7274, 5}, LevelCase{9999, 5},
                      LevelCase{10001, 6}, LevelCase{12937, 6}, LevelCase{12938, 7}, LevelCase{1165000, 166},
                      LevelCase{1e300, INT32_TOP},
                      // Below 1, and not a number, count as 2.
                      LevelCase{0.999, 0}, LevelCase{0, 0}, LevelCase{-0.0, 0}, LevelCase{-5000, 0},
                      LevelCase{-std::numeric_limits<double>::infinity(), 0},
                      LevelCase{std::numeric_limits<double>::quiet_NaN(), 0}));

TEST(LevelForInfinityTest, InfiniteExperienceGivesTheHighestLevel)
{
    // The formula's x / x^0.25 has no value at infinity; the level stays at the top of the range.
    EXPECT_EQ(levelFor(std::numeric_limits<double>::infinity()), INT32_TOP);
}

class BattleEndTest : public GameTest {};

struct DerivedCase {
    double experience;
    int32_t level, maxHp, maxMp, gaugeStart, attack, defence;
};

void PrintTo(const DerivedCase& c, std::ostream* os)
{
    *os << "experience " << c.experience;
}

// BattleEndTest already brings in the test base class, so the parameter comes through
// WithParamInterface, which adds none of its own.
class DerivedValuesTest : public BattleEndTest, public ::testing::WithParamInterface<DerivedCase> {};

TEST_P(DerivedValuesTest, RecomputeLevelsDerivesEveryStatisticFromTheLevel)
{
    const DerivedCase& c = GetParam();
    setFixedText(party[2].name, "Bo");
    party[2].experience = c.experience;
    party[2].hp = 30;
    party[2].mp = 3;
    // Set so that the check below sees it cleared: recomputeLevels puts every named member back on
    // its feet. The victory award depends on this side effect.
    party[2].knockedOut = 1;
    recomputeLevels();
    const PartyMember& m = party[2];
    EXPECT_EQ(m.level, c.level);
    EXPECT_EQ(m.maxHp, c.maxHp);
    EXPECT_EQ(m.maxMp, c.maxMp);
    EXPECT_EQ(m.gaugeStart, c.gaugeStart);
    EXPECT_EQ(m.attack, c.attack);
    EXPECT_EQ(m.defence, c.defence);
    EXPECT_EQ(m.knockedOut, 0);
    EXPECT_EQ(m.present, 1);
    EXPECT_EQ(m.hp, 30);  // hit and magic points are left as they are
    EXPECT_EQ(m.mp, 3);
    EXPECT_DOUBLE_EQ(m.experience, c.experience);
}

// The rows follow straight lines in the level: hit points 45 + 60 per level, magic points 5 + 8,
// gauge start 1.5, attack 10 + 3.6, defence 10 + 4. Level 166 would have 10005 hit points and is
// cut to 9999. Halves round to the even number: 1.5 at level 1 gives 2, but 4.5 at level 3 gives
// 4.
INSTANTIATE_TEST_SUITE_P(
    Levels, DerivedValuesTest,
    ::testing::Values(DerivedCase{2, 0, 45, 5, 0, 10, 10}, DerivedCase{55, 1, 105, 13, 2, 14, 14},
                      DerivedCase{3000, 3, 225, 29, 4, 21, 22},  // 4.5 and 20.8 round to 4 and 21
                      DerivedCase{1165000, 166, 9999, 1333, 249, 608, 674},
                      DerivedCase{17330000, 1250, 9999, 9999, 1875, 4510, 5010},
                      DerivedCase{1e300, INT32_TOP, 9999, 9999, INT32_TOP, INT32_TOP, INT32_TOP},
                      DerivedCase{0.5, 0, 45, 5, 0, 10, 10}));  // kept as it is, counted as 2

// A named member with no experience yet is treated as new: it is given experience 2 and a single
// hit point, not its maximum of 45.
TEST_F(BattleEndTest, NewMemberStartsAtLevelZeroWithExperienceTwoAndOneHitPoint)
{
    setFixedText(party[1].name, "Ana");
    recomputeLevels();
    const PartyMember& m = party[1];
    EXPECT_DOUBLE_EQ(m.experience, 2);
    EXPECT_EQ(m.hp, 1);
    EXPECT_EQ(m.mp, 0);
    EXPECT_EQ(m.level, 0);
    EXPECT_EQ(m.maxHp, 45);
    EXPECT_EQ(m.maxMp, 5);
    EXPECT_EQ(m.gaugeStart, 0);
    EXPECT_EQ(m.attack, 10);
    EXPECT_EQ(m.defence, 10);
    EXPECT_EQ(m.present, 1);

    // Running it again changes nothing.
    const auto before = party;
    // The experience of 2 is no longer zero, so a second run must not treat the member as new
    // again. Comparing the whole table also covers the rows this test never names.
    recomputeLevels();
    EXPECT_EQ(std::memcmp(&before, &party, sizeof party), 0);
}

class EmptyPlaceTest : public BattleEndTest, public ::testing::WithParamInterface<const char*> {};

// The word is recognised in any case and with blanks around it. Such a place is marked absent and
// knocked out, and the rest of the row is passed over: no starting experience of 2, and the old
// level and maximum stay.
TEST_P(EmptyPlaceTest, PlaceNamedNoneIsEmptyAndKeepsItsValues)
{
    setFixedText(party[3].name, GetParam());
    party[3].present = 1;
    party[3].level = 4;
    party[3].maxHp = 77;
    party[3].hp = 0;
    recomputeLevels();
    const PartyMember& m = party[3];
    EXPECT_EQ(m.present, 0);
    EXPECT_EQ(m.knockedOut, 1);
    EXPECT_EQ(m.experience, 0.0);
    EXPECT_EQ(m.hp, 0);
    EXPECT_EQ(m.level, 4);
    EXPECT_EQ(m.maxHp, 77);
    EXPECT_EQ(party[0].present, 0);  // row 0 is not a member
}

INSTANTIATE_TEST_SUITE_P(Names, EmptyPlaceTest, ::testing::Values("none", "None ", " NONE", "  nOnE"));

TEST_F(BattleEndTest, NearlyNoneIsAMember)
{
    // Extra characters, a blank inside the word or a missing letter make it an ordinary name.
    for (const char* name : {"nonE7", "no ne", "non"}) {
        setFixedText(party[1].name, name);
        // Cleared first, so that the 1 checked below must come from this call and not from the
        // name before.
        party[1].present = 0;
        recomputeLevels();
        EXPECT_EQ(party[1].present, 1) << name;
        EXPECT_EQ(party[1].maxHp, 45) << name;
    }
}

TEST_F(BattleEndTest, PrepareBattleStatsSetsEachEnemysWorthAndTheLevels)
{
    // The third number is half of attack plus defence: 7 + 4 = 11 gives 5.
    const int32_t values[][3] = {{7, 4, 5}, {10, 10, 10}, {0, 0, 0}};
    for (int e = 1; e <= 3; ++e) {
        enemies[e].attack = values[e - 1][0];
        enemies[e].defence = values[e - 1][1];
    }
    setFixedText(party[1].name, "Ana");
    party[1].experience = 3000;
    prepareBattleStats();
    for (int e = 1; e <= 3; ++e) EXPECT_EQ(enemies[e].experience, values[e - 1][2]) << "enemy " << e;
    // The same call also brings the party's levels up to date, here to level 3 for 3000
    // experience.
    EXPECT_EQ(party[1].level, 3);

    // Half the sum rounded down, without overflow.
    const int32_t edges[][3] = {{-3, 0, -2}, {INT32_TOP, INT32_TOP, INT32_TOP}, {-7, 2, -3}};
    for (int e = 1; e <= 3; ++e) {
        enemies[e].attack = edges[e - 1][0];
        enemies[e].defence = edges[e - 1][1];
    }
    // Row 0 is no enemy. Half of its 8 would be 4, so the 0 expected below shows that the row was
    // passed over.
    enemies[0].attack = 8;
    prepareBattleStats();
    for (int e = 1; e <= 3; ++e) EXPECT_EQ(enemies[e].experience, edges[e - 1][2]) << "enemy " << e;
    EXPECT_EQ(enemies[0].experience, 0);
}

// The texts of rows 14 and 16 of every frame presented, read back from the screen.
struct FrameText {
    std::string row14, row16;
};
// The observers are free functions, so what they collect and the observer they replace are kept at
// namespace scope, where the fixture can reach them too.
std::vector<FrameText> frameTexts;
FrameObserver fixtureObserver = nullptr;

constexpr uint32_t WHITE = 0xFCFCFC;  // colour 31 of the test palette

// Up to n characters of text row `row` in white; a character not drawn reads as a space, and
// trailing spaces are dropped. The coded font spells each code in its first column.
std::string screenText(int row, int n)
{
    const int y = 12 * row + 2;
    std::string text;
    for (int i = 1; i <= n; ++i) {
        // Character 1 starts at logical column 8 and each further one 7 columns on. Coordinates
        // are doubled when a pixel is read, as in textRowY of the battle commands test.
        const int left = 7 * i + 1;
        // The font lights this pixel, one column in and four lines down, for a drawn character, so
        // it tells a blank place from a character before the code is read.
        if (surfacePixel(screenSurface, 2 * (left + 1), 2 * (y + 4)) != WHITE) {
            text += ' ';
            continue;
        }
        int code = 0;
        for (int k = 0; k < 9; ++k)
            if (surfacePixel(screenSurface, 2 * left, 2 * (y + k)) == WHITE) code |= 1 << k;
        text += static_cast<char>(code);
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

void recordFrame(long long frame)
{
    // Texts are read first and the frame is then handed to the fixture's own observer, which has
    // to go on seeing every frame for its own work.
    frameTexts.push_back({screenText(14, 30), screenText(16, 30)});
    fixtureObserver(frame);
}

// The defeat's frame, written where the death test can see it.
void reportFrame(long long frame)
{
    // A death test runs its statement in a child process, so a vector filled there would be lost
    // to the parent; only the exit code and stderr can be checked.
    std::fprintf(stderr, "frame %lld row 16 [%s]\n", frame, screenText(16, 30).c_str());
    fixtureObserver(frame);
}

// Opens a real screen with a font whose letters can be read back from pixels, and records rows 14
// and 16 of each frame. The tests set the outcome by the alive and knockedOut flags, call
// checkBattleEnd directly and compare the recorded lines in order.
class BattleEndScreenTest : public BattleEndTest {
  protected:
    void SetUp() override
    {
        BattleEndTest::SetUp();
        openScreen();
        useTestPalette();
        useCodedFont();
        writeSheet("data/back2x.bmp", 60);
        backSheet = loadImage("data/back2x.bmp");
        rememberedPvPVarX = rememberedPvPVarY = 1;  // the view update takes the whole screen
        frameTexts.clear();
        // The present observer is saved before it is replaced, because recordFrame passes each
        // frame on to it.
        fixtureObserver = platform.frameObserver;
        platform.frameObserver = recordFrame;

        // The blanks around Bo test that the level line shows the name trimmed.
        const char* names[] = {"Ana", " Bo ", "Cy"};
        for (int m = 1; m <= 3; ++m) {
            setFixedText(party[m].name, names[m - 1]);
            party[m].present = 1;
        }
        // Worth 5, 10 and 0 after prepareBattleStats: 15 in all.
        const int32_t values[][2] = {{7, 4}, {10, 10}, {0, 0}};
        for (int e = 1; e <= 3; ++e) {
            enemies[e].attack = values[e - 1][0];
            enemies[e].defence = values[e - 1][1];
            enemies[e].objectRow = 20 + e;
            enemies[e].alive = 1;
            objects[20 + e].cellX = 2 * e;
            // A visible sprite, so that an enemy taken off the map shows as a change to 0.
            objects[20 + e].sprite = 5;
        }
    }

    void TearDown() override
    {
        // Put back before the base class cleans up. If recordFrame stayed installed, the next
        // SetUp could save it as fixtureObserver, and it would then call itself without end.
        platform.frameObserver = fixtureObserver;
        BattleEndTest::TearDown();
    }
};

TEST_F(BattleEndScreenTest, VictoryShowsItsLinesAndAwardsTheWholeTotalToEachMember)
{
    party[1].experience = 40;   // reaches 55: level 1
    party[2].experience = 100;  // stays at level 1
    party[3].experience = 900;  // reaches 915: level 2
    // Has to run before the award: it sets the enemies' worth, and the levels from which a gain is
    // measured.
    prepareBattleStats();
    WorldObject& marker = objects[139];
    marker.cellX = 3;
    marker.cellY = 4;
    marker.sprite = 44;
    // The markers that the lunges of members 2 and 3 leave over their figures: solid figures on
    // the map once the fight is over, unless the victory takes them away with member 1's.
    for (int row : {137, 138}) {
        objects[row].cellX = 5;
        objects[row].cellY = 6;
        objects[row].sprite = 44;
    }
    int32_t result = 7;
    // While a living enemy and a standing member remain, the check returns at once: no frame is
    // shown and the caller's result keeps its 7.
    EXPECT_FALSE(checkBattleEnd(result));  // no enemy is defeated yet
    EXPECT_EQ(result, 7);
    EXPECT_EQ(framesPresented(), 0);

    for (int e = 1; e <= 3; ++e) enemies[e].alive = 0;
    frameTexts.clear();
    EXPECT_TRUE(checkBattleEnd(result));
    EXPECT_EQ(result, 1);
    // One frame is presented per line: the victory, the experience, and one for each member whose
    // level rose. Bo goes from 100 to 115 within level 1 and gets no line.
    ASSERT_EQ(frameTexts.size(), 4u);
    EXPECT_EQ(frameTexts[0].row14, "VICTORY!");  // the font draws capitals
    EXPECT_EQ(frameTexts[0].row16, "");
    // The first line must be gone before the second is shown, so row 14 is read as well as row 16.
    EXPECT_EQ(frameTexts[1].row14, "");
    EXPECT_EQ(frameTexts[1].row16, "15 EXPERIENCE GAINED!");
    EXPECT_EQ(frameTexts[2].row16, "ANA GAINED A LEVEL!");
    EXPECT_EQ(frameTexts[3].row16, "CY GAINED A LEVEL!");

    // The 15 points are not divided: each of the three members receives all of them.
    EXPECT_DOUBLE_EQ(party[1].experience, 55);
    EXPECT_DOUBLE_EQ(party[2].experience, 115);
    EXPECT_DOUBLE_EQ(party[3].experience, 915);
    EXPECT_EQ(party[1].level, 1);
    EXPECT_EQ(party[2].level, 1);
    EXPECT_EQ(party[3].level, 2);
    for (int row : {137, 138}) EXPECT_EQ(objects[row].sprite, 0) << "the marker of row " << row << " stays";
    EXPECT_EQ(marker.cellX, 0);
    EXPECT_EQ(marker.cellY, 0);
    EXPECT_EQ(marker.sprite, 0);
    for (int e = 1; e <= 3; ++e) EXPECT_EQ(objects[20 + e].sprite, 0) << "enemy " << e;
}

// With "battlecues, 1" each victory line stays on screen long enough to be read, in the same
// order; by the base rule (above) each is one frame.
TEST_F(BattleEndScreenTest, WithBattlecuesEachVictoryLineStaysToBeRead)
{
    battleCues = true;
    setFrameRate(60);  // the lines stand for a while of the clock's
    party[1].experience = 40;  // reaches 55: level 1
    prepareBattleStats();
    for (int e = 1; e <= 3; ++e) enemies[e].alive = 0;
    frameTexts.clear();
    int32_t result = 7;
    EXPECT_TRUE(checkBattleEnd(result));
    EXPECT_EQ(result, 1);

    std::vector<std::pair<std::string, int>> shown;  // each line in turn and its frames
    for (const auto& frame : frameTexts) {
        const std::string line = frame.row14.empty() ? frame.row16 : frame.row14;
        if (shown.empty() || shown.back().first != line) shown.emplace_back(line, 0);
        ++shown.back().second;
    }
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].first, "VICTORY!");
    EXPECT_EQ(shown[1].first, "15 EXPERIENCE GAINED!");
    EXPECT_EQ(shown[2].first, "ANA GAINED A LEVEL!");
    // 1.2 s at one pass every 17 ms.
    for (const auto& [line, frames] : shown) EXPECT_GE(frames, 60) << line;
}

TEST_F(BattleEndScreenTest, DefeatedEnemiesVanishPassAfterPassWhileTheBattleGoesOn)
{
    enemies[1].alive = 0;
    enemies[2].alive = 1;
    enemies[3].alive = 0;
    // Object row 0 stands for no figure, so the sprite put there must survive although enemy 3 is
    // defeated.
    enemies[3].objectRow = 0;
    objects[0].sprite = 6;
    int32_t result = 5;
    EXPECT_FALSE(checkBattleEnd(result));
    EXPECT_EQ(objects[21].sprite, 0);
    EXPECT_EQ(objects[22].sprite, 5);
    EXPECT_EQ(objects[0].sprite, 6);  // row 0 is no figure
    objects[21].sprite = 8;           // shown again by someone: hidden on the next pass
    EXPECT_FALSE(checkBattleEnd(result));
    EXPECT_EQ(objects[21].sprite, 0);
    EXPECT_EQ(result, 5);
    EXPECT_EQ(framesPresented(), 0);

    // A figure row outside the table is passed over.
    enemies[2].alive = 0;
    // The row number must be checked before it is used as an index. The victory itself still goes
    // through, as it depends on the alive flags alone.
    enemies[2].objectRow = 400;
    EXPECT_TRUE(checkBattleEnd(result));
    EXPECT_EQ(result, 1);
}

TEST_F(BattleEndScreenTest, KnockedOutMemberIsRevivedByAnEarlierAwardAndThenAwarded)
{
    party[1].experience = 30;
    party[2].experience = 30;
    party[3].experience = 30;
    // Must come before the knocked-out flags are set, because it recomputes the levels and that
    // clears them.
    prepareBattleStats();
    for (int e = 1; e <= 3; ++e) enemies[e].alive = 0;
    // Awards run in the order 1, 2, 3, and each one recomputes the levels, which revives
    // everybody. Member 1 is passed over at 30 while still out; member 2 gets 15 and reaches 45;
    // by then member 3 is up again and is awarded too. Member 1 ends revived but without the
    // points.
    party[1].knockedOut = 1;  // nobody before it: no award
    party[3].knockedOut = 1;  // revived by member 2's award
    int32_t result = 0;
    EXPECT_TRUE(checkBattleEnd(result));
    EXPECT_DOUBLE_EQ(party[1].experience, 30);
    EXPECT_DOUBLE_EQ(party[2].experience, 45);
    EXPECT_DOUBLE_EQ(party[3].experience, 45);
    EXPECT_EQ(party[1].knockedOut, 0);
    EXPECT_EQ(party[1].level, 0);
    ASSERT_EQ(frameTexts.size(), 4u);
    EXPECT_EQ(frameTexts[2].row16, "BO GAINED A LEVEL!");  // the name trimmed
    EXPECT_EQ(frameTexts[3].row16, "CY GAINED A LEVEL!");
}

TEST_F(BattleEndScreenTest, EmptyPlaceReceivesNothing)
{
    setFixedText(party[2].name, "None");
    // With 15 more this would reach 55 and level 1, so an award to the empty place would show in
    // the value.
    party[2].experience = 40;
    prepareBattleStats();
    for (int e = 1; e <= 3; ++e) enemies[e].alive = 0;
    int32_t result = 0;
    EXPECT_TRUE(checkBattleEnd(result));
    EXPECT_DOUBLE_EQ(party[2].experience, 40);
    EXPECT_EQ(party[2].present, 0);
    // The member had no experience, so prepareBattleStats made it new with 2 before the 15 were
    // added.
    EXPECT_DOUBLE_EQ(party[1].experience, 17);  // 2 + 15
}

TEST_F(BattleEndScreenTest, VictoryOverWorthlessEnemiesShowsZeroAndNoLevel)
{
    for (int e = 1; e <= 3; ++e) {
        enemies[e].attack = 0;
        // Half of 0 + 1 rounds down to 0, so even an enemy with some defence can be worth nothing.
        enemies[e].defence = 1;
        enemies[e].alive = 0;
    }
    prepareBattleStats();
    int32_t result = 0;
    EXPECT_TRUE(checkBattleEnd(result));
    // The experience line appears even for a total of zero; no level line follows.
    ASSERT_EQ(frameTexts.size(), 2u);
    EXPECT_EQ(frameTexts[1].row16, "0 EXPERIENCE GAINED!");
    EXPECT_DOUBLE_EQ(party[1].experience, 2);
}

TEST_F(BattleEndScreenTest, LargeWorthsAreSummedWithoutWrapping)
{
    for (int e = 1; e <= 3; ++e) {
        // Three times 2000000000 is 6000000000, well past the int32_t limit of 2147483647. The
        // worth is written directly, without prepareBattleStats, which would replace it.
        enemies[e].experience = 2000000000;
        enemies[e].alive = 0;
    }
    party[1].experience = 10;
    int32_t result = 0;
    EXPECT_TRUE(checkBattleEnd(result));
    EXPECT_EQ(frameTexts[1].row16, "6000000000 EXPERIENCE GAINED!");
    // A double holds whole numbers of this size exactly, so the 10 points from before are not
    // lost.
    EXPECT_DOUBLE_EQ(party[1].experience, 6000000010.0);
}

using BattleEndDeathTest = BattleEndScreenTest;

// On a defeat checkBattleEnd does not return: it shows one frame and ends the process with code 0.
// The pattern is anchored at both ends, so a second frame or other output would fail the test.
TEST_F(BattleEndDeathTest, DefeatShowsLostForOneFrameAndEndsTheGame)
{
    party[1].knockedOut = 1;
    setFixedText(party[2].name, "none");
    // An absent member counts as out even with this flag clear. Otherwise a party with an empty
    // place could never lose.
    party[2].knockedOut = 0;
    party[2].present = 0;
    party[3].knockedOut = 1;
    party[3].present = 1;
    for (int e = 1; e <= 3; ++e) enemies[e].alive = 0;  // the defeat is tested first
    EXPECT_EXIT(
        {
            platform.frameObserver = reportFrame;
            int32_t result = 1;
            checkBattleEnd(result);
        },
        ::testing::ExitedWithCode(0), "^frame 1 row 16 \\[LOST\\.\\.\\.\\]\n$");
}

TEST_F(BattleEndScreenTest, TwoMembersOutIsNoDefeat)
{
    // One member is knocked out and one is absent, but the third still stands, so there is no
    // defeat; the living enemy rules out a victory. The result keeps its 3 and no frame is shown.
    party[1].knockedOut = 1;
    party[2].present = 0;
    party[3].present = 1;
    enemies[1].alive = 1;
    int32_t result = 3;
    EXPECT_FALSE(checkBattleEnd(result));
    EXPECT_EQ(result, 3);
    EXPECT_EQ(framesPresented(), 0);
}

}  // namespace

// "standafterwin, N" with knockouts on: after a won fight a knocked-out member gets up with N
// percent of its maximum hit points (at least 1), its figure shown again, and a line says so; it
// has no part in the award. Without the line (or with knockouts off) nothing stands it up.
TEST_F(BattleEndScreenTest, WithStandafterwinAKnockedOutMemberGetsUpAfterAVictoryAndSaysSo)
{
    struct Case {
        const char* name;
        int32_t percent;
        int32_t knockouts;
        int32_t hpAfter;        // member 2's
        int32_t knockedOutAfter;
        bool lineShown;
    };
    // Member 2 has experience 30: level 0, 45 maximum hit points.
    const Case cases[] = {
        {"a quarter", 25, 1, 11, 0, true},
        {"one percent, at least one point", 1, 1, 1, 0, true},
        {"without the line", 0, 1, -30, 1, false},
        {"with knockouts off", 25, 0, -30, 0, false},
    };
    setFrameRate(60);  // the line stands for a while of the clock's
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        standAfterWinPercent = c.percent;
        knockoutsOn = c.knockouts;
        setFixedText(party[3].name, "none");
        party[1].experience = 30;
        party[2].experience = 30;
        prepareBattleStats();
        party[2].hp = -30;
        party[2].objectRow = 5;
        objects[5].sprite = 12;
        if (c.knockouts != 0) {
            party[2].knockedOut = 1;
            hiddenFigureSprite[2] = 12;
            objects[5].sprite = 0;
        }
        for (int e = 1; e <= 3; ++e) enemies[e].alive = 0;
        frameTexts.clear();
        int32_t result = 0;
        EXPECT_TRUE(checkBattleEnd(result));
        EXPECT_EQ(result, 1);
        EXPECT_EQ(party[2].hp, c.hpAfter);
        EXPECT_EQ(party[2].knockedOut, c.knockedOutAfter);
        if (c.knockouts != 0) {
            EXPECT_DOUBLE_EQ(party[2].experience, 30) << "a member who was down has no part in the award";
        }
        EXPECT_EQ(objects[5].sprite, c.knockedOutAfter == 1 ? 0 : 12);
        EXPECT_EQ(party[3].knockedOut, 1) << "an empty place stays empty";
        const bool shown = std::any_of(frameTexts.begin(), frameTexts.end(),
                                       [](const auto& t) { return t.row16 == "BO GETS BACK UP."; });
        EXPECT_EQ(shown, c.lineShown);
    }
}
