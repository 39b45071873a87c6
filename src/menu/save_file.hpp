// Save files: a fixed dump of the listed tables, one file per slot.
#pragma once

#include <cstdint>
#include <string>

std::string saveFilePath(int32_t slot);
void saveGame(int32_t slot);
void loadGame(int32_t slot);

// Writes the save of the present state to a file outside the slots (the path is this system's
// spelling, as given on the command line); false when it could not be written.
bool writeSaveFile(const std::string& systemPath);
