// Maps: the index "maps.txt", tile files and object files.
#pragma once

#include <cstdint>

// Loads map mapNumber into mapGrid and objects rows -100 to 140.
void loadMap(int32_t mapNumber);
