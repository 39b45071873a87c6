// Maps: the index "maps.txt", tile files and object files. Called by the map change command,
// start-up (--start), the preview and the checker.
#pragma once

#include <cstdint>
#include <string>

// Loads map mapNumber into mapGrid and objects rows -100 to 140.
void loadMap(int32_t mapNumber);

// The entry of map mapNumber in "maps.txt": its last row and column, kept inside mapGrid as a
// load keeps them, and the base name of its files. False when the index has no such entry.
bool findMapEntry(int32_t mapNumber, int32_t& lastRow, int32_t& lastColumn, std::string& base);

// The number maps.txt gives the map called name: its base name as written ("maps/village"), its
// last part ("village") or its number ("1"). False when maps.txt has no such map. `--preview`
// and `--start` name maps this way.
bool findMapNumber(const std::string& name, int32_t& number);
