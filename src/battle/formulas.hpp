// The arithmetic of battles: attack rolls, enemy actions, the damage and healing of attack blocks,
// capped heals and item effects. Called by the battle loop, the battle commands, attack blocks
// and the in-game menu.
#pragma once

#include <cstdint>

// Rounded a + randomUnit() x a x 2: between a and 3a for ordinary strengths.
int32_t attackRoll(int32_t a);

// Enemy e picks a present member, walks up to it, strikes or misses, and walks back. Skipped when
// no member is present.
void enemyAttack(int32_t e);

// The "hurtthis" line of an attack block: member m strikes enemy row t.
void hurtThis(int32_t m, int32_t t);

// The "healthis" line of an attack block: member m heals party row t twice from its attack.
void healThis(int32_t m, int32_t t);

// Raises hp (mp) of member m by amount, but not past the maximum; returns the amount shown to
// the player: amount, or 0 when the heal reached the maximum. A negative amount lowers the value.
int32_t healHp(int32_t m, int32_t amount);
int32_t healMp(int32_t m, int32_t amount);

// Uses one unit of the item in row slot on a member the player picks.
void useItem(int32_t slot);
