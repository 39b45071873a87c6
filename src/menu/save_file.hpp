// Save files: a fixed dump of the listed tables, one file per slot.
#pragma once

#include <cstdint>
#include <string>

std::string saveFilePath(int32_t slot);
void saveGame(int32_t slot);
void loadGame(int32_t slot);
