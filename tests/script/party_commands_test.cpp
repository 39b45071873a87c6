// The party and enemy commands that only write tables: names, figures, refills, enemy slots.
#include <cstring>

#include "core/files.hpp"
#include "script/script_fixture.hpp"

namespace {

TEST_F(ScriptTest, PlayerAndPlayerspriteNameAndPlaceMembers)
{
    runLines("player 2 Alexandria\nplayer 1 Ana\nplayersprite 1 1\nplayersprite 3 -40");
    EXPECT_EQ(fixedTextValue(party[2].name), "Alexand");
    EXPECT_EQ(fixedTextValue(party[1].name), "Ana");
    EXPECT_EQ(party[1].objectRow, 1);
    EXPECT_EQ(party[3].objectRow, -40);
}

TEST_F(ScriptTest, PartyCommandsWithAMemberOutsideThePartyDoNothing)
{
    const auto before = party;
    runLines("player 4 Bob\nplayer -1 Bob\nplayersprite 9 3\nenemy 4 Slime 1 2 3 4 5 6 7 8");
    EXPECT_EQ(std::memcmp(&before, &party, sizeof party), 0);
    for (const Enemy& e : enemies) EXPECT_EQ(e.hp, 0);
}

TEST_F(ScriptTest, FillallRefillsMembersOneToThree)
{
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
    EXPECT_EQ(fixedTextValue(enemies[2].name), "AVeryLongEnemyNameIn");
    EXPECT_EQ(enemies[2].hp, 3);  // missing words repeat the last one
}

}  // namespace
