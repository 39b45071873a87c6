// The party's inventory: items arrive by name and leave one unit at a time.
// Called by the giveitem command, item use in battles and the in-game menu.
#pragma once

#include <cstdint>
#include <string>

// True when the row is free: its name holds no letter (empty, or digits and signs only).
bool isFreeItemRow(int32_t row);

// One more unit of the item: the row whose trimmed, lower-cased name equals the trimmed,
// lower-cased name gets count + 1 (its kind stays); otherwise the first free row gets the name
// (cut to 20 characters), the kind and count 1. A full table changes nothing.
void giveItem(const std::string& name, int32_t kind);

// One unit less; a row whose count reaches exactly 0 is emptied (name and kind cleared).
// A row outside the table is ignored.
void takeItem(int32_t row);
