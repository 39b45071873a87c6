// Enemies' own attack blocks: the section of "battles1.jss" that an `enemy` line's thirteenth word
// names, the choice between its blocks and a plain blow, and what the block commands mean when an
// enemy runs them. Called by the battle loop when an enemy's counter passes its interval.
#pragma once

#include <cstdint>

// Blocks counted per section at most: more are never chosen.
constexpr int32_t ENEMY_BLOCK_LIMIT = 99;
// Lines of one block run at most: a block never holds the battle longer.
constexpr int32_t ENEMY_BLOCK_LINES = 1000;
// Frames the block's name shows over the enemy's figure before its lines run.
constexpr int32_t ENEMY_BLOCK_NAME_FRAMES = 30;

// The blocks 1, 2, ... of enemy e's section, counted until the first missing number (at most
// ENEMY_BLOCK_LIMIT); 0 for an enemy without a section, with a section the file lacks or with
// no block 1, and for a row outside the table.
int32_t countEnemyBlocks(int32_t e);

// Enemy e acts. With no block its plain attack (enemyAttack), exactly as an enemy without a
// section; otherwise one random draw chooses among its N blocks and the plain attack, each with
// odds 1 in N + 1.
void enemyAction(int32_t e);

// Runs block n of enemy e's section: the block's name over e's figure, then its lines (at most
// ENEMY_BLOCK_LINES) with the enemies' meanings. Nothing for a block the section lacks.
void runEnemyBlock(int32_t e, int32_t n);
