// Save files: a fixed dump of the listed tables, one file per slot.
#pragma once

#include <cstdint>
#include <string>

std::string saveFilePath(int32_t slot);

// Writes the present state to the slot, replacing it whole; a longer file keeps its bytes past
// the save. False, with the slot as it was, when it could not be written.
bool saveGame(int32_t slot);

// Fills bytes (room for SAVE_FILE_SIZE) with the head of the slot's file. False, with bytes
// unusable, when the slot holds no save: no file, not a plain file, unreadable, shorter than a
// save, or a save part of nothing but zero bytes (a hole, as in a file made long by other means).
// Reads only; never creates the file.
bool readSaveSlot(int32_t slot, uint8_t* bytes);

// Loads the slot into the listed globals. False when the slot holds no save (as readSaveSlot
// judges it): then nothing is loaded and every global keeps its value.
bool loadGame(int32_t slot);

// Writes the save of the present state to a file outside the slots (the path is this system's
// spelling, as given on the command line); false when it could not be written.
bool writeSaveFile(const std::string& systemPath);
