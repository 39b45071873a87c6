// The arithmetic of battles: attack rolls, enemy actions, the damage and healing of attack blocks,
// capped heals and item effects. Called by the battle commands, the attack blocks (the enemies'
// too) and the in-game menu.
#pragma once

#include <cstdint>

// Rounded a + randomUnit() x a x 2: between a and 3a for ordinary strengths.
int32_t attackRoll(int32_t a);

// Enemy e picks a present member, walks up to it, strikes or misses, and walks back. Skipped when
// no member is present.
void enemyAttack(int32_t e);

// The victim of an action of an enemy's own attack block: a present member drawn at random as
// for a plain action; with knockouts on neither a knocked-out member nor one whose hit points
// are gone. 0 when there is none.
int32_t chooseBlockVictim();

// The "hurtthis" line of enemy e's own block: e strikes member t by the enemy's miss rule and the
// number ("Missed!") shows over the member. Nothing when t is not a member row 1 to 3.
void enemyHurtThis(int32_t e, int32_t t);

// The "healthis" line of enemy e's own block: e heals itself by its attack over twice a random
// number, never past the hit points its `enemy` line gave it; the amount gained shows over it.
void enemyHealThis(int32_t e);

// The "hurtthis" line of an attack block: member m strikes enemy row t.
void hurtThis(int32_t m, int32_t t);

// The "healthis" line of an attack block: member m heals party row t twice from its attack.
void healThis(int32_t m, int32_t t);

// Raises hp (mp) of member m by amount, but not past the maximum; returns the amount shown to
// the player: amount, or 0 when the heal reached the maximum. A negative amount lowers the value.
int32_t healHp(int32_t m, int32_t amount);
int32_t healMp(int32_t m, int32_t amount);

// What a use of an item did: cancelled when the member picker was left with nothing used; the
// member healed and the amount drawn over it (member 0 when there is none, or when the use has
// shown its amount itself).
struct ItemUse {
    bool cancelled = false;
    int32_t member = 0;
    int32_t shown = 0;
};

// Uses one unit of the item in row slot on a member the player picks.
ItemUse useItem(int32_t slot);
