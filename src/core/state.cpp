// Storage of the game state and the few helpers that address it by number.
#include "core/state.hpp"

// Holds the two global state objects and turns row and field numbers into pointers to the live
// entries, so writes through them change the game.
GameState gameState;
PlatformState platform;

void resetGameState()
{
    // Assigned in place, so references bound to its members stay valid; platform is untouched.
    gameState = GameState{};
}

int32_t* objectField(int row, int field)
{
    if (!objects.contains(row)) return nullptr;
    WorldObject& o = objects[row];
    switch (field) {
    case 1: return &o.cellX;
    case 2: return &o.cellY;
    case 3: return &o.sprite;
    case 4: return &o.offsetX;
    case 5: return &o.offsetY;
    case 6: return &o.scriptEntry;
    case 7: return &o.motion;
    case 8: return &o.target;
    case 9: return &o.counter;
    case 10: return &o.person;
    default: return nullptr;
    }
}

int32_t* personFrame(int row, int direction, int frame)
{
    if (!people.contains(row)) return nullptr;
    // Direction 2, frame 1 gives word 6; 64-bit arithmetic keeps huge arguments from overflowing
    // before the range test.
    long long word = static_cast<long long>(direction) * 3 + frame - 1;
    if (word < 0 || word > 32) return nullptr;
    return &people[row].words[word];
}
