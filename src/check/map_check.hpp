// The checker's reading of "maps.txt" and of every map's tile and object files, and the search
// for the doors, triggers and people the player can reach. Called by content_check.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "check/check_report.hpp"
#include "check/script_check.hpp"

struct MapIndexEntry {
    int32_t caseLine = 0;
    int32_t baseLine = 0;
    std::string tileFile, objectFile;
};

// The first entry of each map number in "maps.txt", as loadMap finds it.
std::map<int32_t, MapIndexEntry> readMapIndex(CheckFindings& findings);

// Tile files, object files, objects on the grid and on the sheets, entries they run and the
// reachability of touch and trigger objects and of still people and things that answer space.
// tileCells and spriteCells are the sheets' cell counts; screenWidth and screenHeight the screen
// the game opens (0 when not known): a map smaller than it is warned about. Files in "maps/" that
// no entry of the index names are warned about too.
void checkMaps(const std::map<int32_t, MapIndexEntry>& index, ScriptModel& script, int32_t tileCells,
               int32_t spriteCells, int32_t screenWidth, int32_t screenHeight, CheckFindings& findings);
