// Levels from experience, the values derived from them, and the end of a battle: the defeat that
// ends the game and the victory with its experience award. Called by the battle loop, the
// battle and setexperience commands.
#pragma once

#include <cstdint>

// The level for experience x. Experience below 1 (and anything that is not a number) counts as
// 2, where the formula has no real value; infinite experience gives the highest int32 level.
int32_t levelFor(double x);

// For members 1 to 3: a place named "none" is empty (present 0, knocked out 1); every other
// member gets its level and maxHp, maxMp, gaugeStart, attack and defence from its experience,
// and is present and not knocked out. Experience 0 becomes 2 and hit points 0 become 1. With
// knockouts on, a knocked-out member with hp 0 or below stays knocked out, its hp as it was.
void recomputeLevels();

// recomputeLevels, then each enemy's worth: the one its `enemy` line gave, or else
// (attack + defence) shifted right by one bit.
void prepareBattleStats();

// The end test of one battle pass. A lost battle shows "Lost..." for one frame and ends the game;
// while a defeat entry is named, it shows the line a moment longer and returns true with result 0.
// A won one shows its lines, awards the experience and returns true with result 1; otherwise
// false, and the battle goes on.
bool checkBattleEnd(int32_t& result);
