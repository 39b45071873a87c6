// The in-game menu opened with escape: the party's stats, the items, each member's first attack
// block, the five save slots and the way out. Called by the walking view's key actions.
#pragma once

#include <cstdint>
#include <string>

#include "core/state.hpp"

// One member as the first 35 bytes of a save file describe it.
struct SlotMember {
    FixedText<7> name;
    int32_t hp, maxHp, mp, maxMp;
    double experience;
    int32_t level;
};

// Members 1 to 3 of a slot, in rows 0 to 2.
struct SlotSummary {
    SlotMember members[3];
};

// Reads the party summary at the head of the slot's save file into the caller's summary. False,
// with the summary cleared, when the slot holds no save that loadGame would load (no file, not a
// plain file, shorter than a save, nothing but zero bytes): the menu shows such a slot as empty.
// Only reads; never creates the file.
bool readSlotSummary(int32_t slot, SlotSummary& summary);
// readSlotSummary of a save file named by the game's spelling of its path.
bool readSaveSummary(const std::string& gamePath, SlotSummary& summary);

// Runs the menu until escape closes it (escape is not taken during its first 30 passes, so the
// press that opened it cannot close it), or ends the game through "Exit" and "Yes".
void gameMenu();
