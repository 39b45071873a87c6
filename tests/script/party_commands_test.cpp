// The party, item, enemy and battle commands: names, figures, refills, enemy slots, items,
// experience with its levels, and a battle started from a script.
#include <cstring>

#include "core/files.hpp"
#include "render/image.hpp"
#include "render/map_view.hpp"
#include "script/script_fixture.hpp"

namespace {

TEST_F(ScriptTest, PlayerAndPlayerspriteNameAndPlaceMembers)
{
    // "Alexandria" has ten letters and keeps seven of them. The object row is stored as given, so
    // -40 is accepted for a member without a range check.
    runLines("player 2 Alexandria\nplayer 1 Ana\nplayersprite 1 1\nplayersprite 3 -40");
    EXPECT_EQ(fixedTextValue(party[2].name), "Alexand");
    EXPECT_EQ(fixedTextValue(party[1].name), "Ana");
    EXPECT_EQ(party[1].objectRow, 1);
    EXPECT_EQ(party[3].objectRow, -40);
}

TEST_F(ScriptTest, PartyCommandsWithAMemberOutsideThePartyDoNothing)
{
    const auto before = party;
    // Party members run from 0 to 3, so 4, -1 and 9 must all be refused before anything is
    // indexed. The byte comparison with the snapshot would show a write to any field of a member.
    runLines("player 4 Bob\nplayer -1 Bob\nplayersprite 9 3\nenemy 4 Slime 1 2 3 4 5 6 7 8");
    EXPECT_EQ(std::memcmp(&before, &party, sizeof party), 0);
    for (const Enemy& e : enemies) EXPECT_EQ(e.hp, 0);
}

TEST_F(ScriptTest, FillallRefillsMembersOneToThree)
{
    // Each member gets different maximums, so a refill that mixed up members would show: member 2
    // must end with 102 and 12. Member 0 is prepared in the same way only to prove that it is
    // skipped.
    for (int m = 0; m <= 3; ++m) {
        party[m].maxHp = 100 + m;
        party[m].maxMp = 10 + m;
        party[m].hp = -5;
        party[m].mp = 1;
    }
    party[2].knockedOut = 1;
    runLines("fillall");
    EXPECT_EQ(party[0].hp, -5);
    for (int m = 1; m <= 3; ++m) {
        EXPECT_EQ(party[m].hp, 100 + m);
        EXPECT_EQ(party[m].mp, 10 + m);
    }
}

TEST_F(ScriptTest, EnemyConfiguresOneSlot)
{
    // The eight numbers after the name go, in order, to the fields checked below. The second line
    // gives only 3, which therefore serves as the object row and again as the hit points.
    runLines("enemy 1 Slime 12 30 5 2 1 0 20 0\nenemy 2 AVeryLongEnemyNameIndeed 3");
    const Enemy& e = enemies[1];
    EXPECT_EQ(fixedTextValue(e.name), "Slime");
    EXPECT_EQ(e.objectRow, 12);
    EXPECT_EQ(e.hp, 30);
    EXPECT_EQ(e.attack, 5);
    EXPECT_EQ(e.defence, 2);
    EXPECT_EQ(e.alive, 1);
    EXPECT_EQ(e.extraA, 0);
    EXPECT_EQ(e.actionInterval, 20);
    EXPECT_EQ(e.extraB, 0);
    // The name is cut to its first 20 characters.
    EXPECT_EQ(fixedTextValue(enemies[2].name), "AVeryLongEnemyNameIn");
    EXPECT_EQ(enemies[2].hp, 3);  // missing words repeat the last one
}

TEST_F(ScriptTest, GiveitemLowerCasesTheNameAndCountsAGivenItemAgain)
{
    // Items are matched by their lower-cased name alone. The fourth line names kind 3, yet it only
    // raises the count of the first slot to 3 and leaves its kind at 1.
    runLines("giveitem Potion 1\ngiveitem potion 1\ngiveitem ETHER 11.5\ngiveitem Potion 3");
    EXPECT_EQ(fixedTextValue(items[0].name), "potion");
    EXPECT_EQ(items[0].kind, 1);
    EXPECT_EQ(items[0].count, 3);
    EXPECT_EQ(fixedTextValue(items[1].name), "ether");
    EXPECT_EQ(items[1].kind, 12);  // 11.5 rounds to the even 12
    EXPECT_EQ(items[1].count, 1);
    EXPECT_TRUE(fixedTextValue(items[2].name).empty());
}

TEST_F(ScriptTest, SetexperienceKeepsTheFractionThenLevelsThenRefills)
{
    setFixedText(party[1].name, "Ana");
    setFixedText(party[2].name, "Bo");
    // The name "none" marks an empty place: member 3 ends with present at 0 but is still refilled
    // to its own maximum of 50.
    setFixedText(party[3].name, "none");
    party[2].hp = 3;
    party[2].mp = 0;
    party[3].maxHp = 50;
    party[3].hp = 1;
    runLines("setexperience 1 150.7");
    EXPECT_DOUBLE_EQ(party[1].experience, 150.7);
    EXPECT_EQ(party[1].level, 1);
    // The figures expected in this test fit 45 + 60 * level hit points and 5 + 8 * level magic
    // points: level 1 gives 105 and 13, level 3 gives 225 and 29.
    EXPECT_EQ(party[1].maxHp, 105);
    EXPECT_EQ(party[1].hp, 105);
    EXPECT_EQ(party[1].mp, 13);
    // Every member is recomputed and refilled, the empty place included.
    EXPECT_DOUBLE_EQ(party[2].experience, 2);
    EXPECT_EQ(party[2].hp, 45);
    EXPECT_EQ(party[2].mp, 5);
    EXPECT_EQ(party[3].present, 0);
    EXPECT_EQ(party[3].hp, 50);

    runLines("setexperience 1 3000\nsetexperience 2 0.5");
    EXPECT_EQ(party[1].level, 3);
    EXPECT_EQ(party[1].hp, 225);
    EXPECT_EQ(party[1].mp, 29);
    EXPECT_DOUBLE_EQ(party[2].experience, 0.5);  // below 1 it is kept, and counts as 2
    EXPECT_EQ(party[2].level, 0);

    runLines("setexperience 1 40");  // a smaller value lowers the level
    EXPECT_EQ(party[1].level, 0);
    EXPECT_EQ(party[1].hp, 45);
}

TEST_F(ScriptTest, SetexperiencePastTheLargestNumberGivesTheTopLevel)
{
    setFixedText(party[1].name, "Ana");
    // 1e999 is beyond the range of a double. The level must stop at the largest 32-bit integer and
    // the figures at 9999 instead of overflowing.
    runLines("setexperience 1 1e999");
    EXPECT_EQ(party[1].level, 2147483647);
    EXPECT_EQ(party[1].maxHp, 9999);
    EXPECT_EQ(party[1].hp, 9999);
    EXPECT_EQ(party[1].mp, 9999);
}

TEST_F(ScriptTest, SetexperienceWithAMemberOutsideThePartyDoesNothing)
{
    setFixedText(party[1].name, "Ana");
    // With a maximum of 0, a stray refill would change this 3, so the snapshot also catches a
    // recompute that should not have happened.
    party[1].hp = 3;
    const auto before = party;
    // The last number does not fit in 32 bits and must count as outside the party too.
    runLines("setexperience 4 5000\nsetexperience -1 5000\nsetexperience 99999999999 5000");
    EXPECT_EQ(std::memcmp(&before, &party, sizeof party), 0);
    runLines("enemy -1 Slime 1 2 3 4 5 6 7 8\nplayer 5 Bob\nplayersprite -3 7");
    for (const Enemy& e : enemies) EXPECT_EQ(e.objectRow, 0);
    EXPECT_EQ(std::memcmp(&before, &party, sizeof party), 0);
}

TEST_F(ScriptTest, BattleAgainstDefeatedEnemiesIsWonAtOnceAndLeavesItsResult)
{
    openScreen();
    useTestPalette();
    writeSheet("data/back2x.bmp", 60);
    backSheet = loadImage("data/back2x.bmp");
    setFixedText(party[1].name, "Ana");
    setFixedText(party[2].name, "Bo");
    setFixedText(party[3].name, "None");
    party[1].experience = 40;
    battleItemUses = 4;
    objects[12].sprite = 5;
    // The fifth number, alive, is 0 for all three enemies. That decides the battle at once,
    // although each still has 30 hit points.
    runLines("enemy 1 Slime 12 30 7 4 0 0 20 0\nenemy 2 Bat 0 30 10 10 0 0 20 0\n"
             "enemy 3 Rat 0 30 0 0 0 0 20 0\nbattle\nplayer 3 Cy");
    EXPECT_EQ(history().back(), "Result:1");
    EXPECT_EQ(battleItemUses, 0);
    // Each reward is half of attack plus defence without the fraction: (7 + 4) / 2 gives 5, (10 +
    // 10) / 2 gives 10, and the third enemy gives 0.
    EXPECT_EQ(enemies[1].experience, 5);
    EXPECT_EQ(enemies[2].experience, 10);
    // The rewards add up to 15. Member 1 goes from 40 to 55 and gains a level, member 2 starts
    // from the minimum of 2 and reaches 17, and the empty place 3 gets nothing.
    EXPECT_DOUBLE_EQ(party[1].experience, 55);
    EXPECT_EQ(party[1].level, 1);
    EXPECT_DOUBLE_EQ(party[2].experience, 17);
    EXPECT_DOUBLE_EQ(party[3].experience, 0);
    EXPECT_EQ(objects[12].sprite, 0);
    // Victory, the experience line and one level line; the script goes on after the battle.
    EXPECT_EQ(framesPresented(), 3);
    EXPECT_EQ(fixedTextValue(party[3].name), "Cy");
}

}  // namespace
