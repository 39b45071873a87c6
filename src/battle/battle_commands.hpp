// The four battle commands of a ready member and the two target pickers they and the attack
// blocks use. Each menu and picker is a loop of its own that presents a frame on every pass.
// Called by the battle loop, attack blocks and item use.
#pragma once

#include <cstdint>

// Member m picks an enemy, runs to it and strikes. A cancelled picker changes nothing and gives
// false.
bool memberAttack(int32_t m);

// Member m heals 15 percent of its maximum hit points.
void defend(int32_t m);

// The magic menu of member m: 1 when an attack block ran to its end, 0 when left with backspace
// or escape. m is the caller's variable, handed on to the block.
int32_t magicMenu(int32_t& m);

// The attack blocks 1, 2, ... that member m has, but never more than its level - 1.
int32_t countUsableAttacks(int32_t m);

// The magic points block n of member m asks for: the number of its first "prerequisite" line,
// or -1 when it has none (or there is no such block).
int32_t attackCost(int32_t m, int32_t n);

// The page of five block names that holds sel, on text rows 14 to 18, sel in colour 2; with
// "battlecues, 1" each name followed by its cost.
void drawMagicList(int32_t m, int32_t sel);

// The row of the item table holding an item next after (step 1) or before (step -1) row from;
// from itself when there is none. The Item list's down and up with "hideemptyitems, 1".
int32_t nextItemRow(int32_t from, int32_t step);

// The item menu: 1 when left with escape, 0 when space was pressed (used or not).
int32_t itemMenu();

// With "hideemptyitems, 1", true when the Item list would have no row to show: every row of the
// item table is free. Always false by the base rule, whose list shows free rows too.
bool itemListEmpty();

// An enemy row 1 to 3 with a living enemy, or 0 when cancelled or when no enemy lives.
int32_t chooseEnemyTarget();

// What a member picker hands out. Every member picker is a heal's; with "battlecues, 1" the kind
// decides where it starts (on the member with the smallest share of those points left) and whom
// it refuses (one whose points are full: the cancel sound, a word over the member, and the
// picker stays open).
enum HealKind { HEAL_HIT_POINTS, HEAL_MAGIC_POINTS };

// The member present and standing with the smallest share of the kind's points left (the first
// of equals); 1 when there is none. Where a heal picker starts with "battlecues, 1".
int32_t neediestMember(HealKind kind);

// True when party row t (1 to 3) is knocked out: the member pickers of heals pass over it.
bool memberOut(int32_t t);

// A party row 1 to 3 that is not knocked out, or 0 when cancelled or when every member is out.
// The picker of a heal of hit points.
int32_t chooseMemberTarget();

// chooseMemberTarget for a heal of the given kind.
int32_t chooseHealTarget(HealKind kind);

// The same picker over the members who are knocked out (the revive's, with knockouts on): a party
// row 1 to 3, or 0 when cancelled or when nobody is knocked out.
int32_t chooseKnockedOutMember();
