// The active-time battle: gauges that fill every pass, enemy timers, the keys of the command menu.
// Called by the battle command of scripts and of the console.
#pragma once

#include <cstdint>

// State of one battle that lives only as long as runBattle.
struct BattleRun {
    int32_t autoSelectPending = 0;  // 1: the next member to become ready takes the highlight
    int32_t lastBattleKey = 0;      // the code read by the previous battleKeyStep
};

// Fights the battle to its end on the map view. Returns after a victory, with result 1, and
// after a defeat while content has named a defeat entry, with result 0; any other defeat ends the
// game inside it.
void runBattle(int32_t& result);

// The key handling of one battle pass: the highlight, the command, and the action on space.
void battleKeyStep(BattleRun& run);

// The key handling inside every animation frame: arrows move the highlight, backquote opens the
// developer console; nothing starts an action.
void animationKeyStep();

// One gauge tick for members 1 to 3: a gauge passing 100 restarts from gaugeStart and makes its
// member ready (and takes the highlight to it while one is awaited).
void memberTick(BattleRun& run);
