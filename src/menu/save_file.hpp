// Save files: a fixed dump of the listed tables, one file per slot. Called by the script runner
// (autosave), the in-game and title menus, the console, start-up, main loop, shutdown and replay.
#pragma once

#include <cstdint>
#include <string>

// A save keeps flag words 0 to this one (and with them the flags they hold); word -1 and the words
// after it stay out of the file.
constexpr int32_t LAST_SAVED_FLAG_WORD = 512;

std::string saveFilePath(int32_t slot);

// What the player is told when a save could not be written, and for how many passes of the
// walking view the line stands over the map (about four seconds: time to read it twice).
inline constexpr const char* SAVE_FAILED_TEXT = "The game could not be saved.";
constexpr int32_t SAVE_NOTICE_PASSES = 240;

// Writes the present state to the slot, replacing it whole, once the autosaves on their way have
// landed; a longer file keeps its bytes past the save. False, with the slot as it was, when it
// could not be written: then the player is told (saveNoticePasses), unless he has been told
// already since the last save that landed.
bool saveGame(int32_t slot);

// Takes the save of the present state for the autosave slot and returns; the writer thread
// replaces the slot with it while the game goes on (a newer autosave that comes before it starts
// takes its place). ofPlay: an autosave after start-up's entry 0 has handed over to the player;
// with "continue, 1" the start-up mark goes once such an autosave has landed. What became of the
// autosaves before it is reported first (reportAutosaves).
void autosaveGame(bool ofPlay);

// Takes what became of the autosaves since the last report, without waiting: each that failed is
// told as a failed saveGame tells it; one of play that landed turns "Continue" to the slot.
// Called by every save and read of a save, and by the walking view on every pass.
void reportAutosaves();

// Returns once every autosave on its way has landed, and reports them (reportAutosaves).
// Every read of a save file, saveGame and the end of the game come through here first.
void finishSaves();

// The file beside the slots that holds the last session's autosave while "Continue" offers it.
std::string keptAutosavePath();

// Fills bytes (room for SAVE_FILE_SIZE) with the head of a save file (the game's spelling of
// its path), judged as readSaveSlot judges a slot.
bool readSaveFile(const std::string& gamePath, uint8_t* bytes);

// Fills bytes (room for SAVE_FILE_SIZE) with the head of the slot's file. False, with bytes
// unusable, when the slot holds no save: no file, not a plain file, unreadable, shorter than a
// save, or a save part of nothing but zero bytes (a hole, as in a file made long by other means).
// Reads only; never creates the file.
bool readSaveSlot(int32_t slot, uint8_t* bytes);

// Loads the slot into the listed globals. False when the slot holds no save (as readSaveSlot
// judges it): then nothing is loaded and every global keeps its value. A successful load leaves
// the `afterload` entry, if any, waiting for the walking view's next pass (afterLoadPending).
bool loadGame(int32_t slot);
// loadGame from a save file named by the game's spelling of its path.
bool loadSaveFile(const std::string& gamePath);

// At start-up, before entry 0: copies the autosave slot to keptAutosavePath when it holds an
// autosave of play (not one of start-up's own from a session whose autosaves of play never
// landed, which a mark in the save folder tells), then sets that mark for this start-up's
// autosaves. Returns where "Continue" loads from: CONTINUE_KEPT when keptAutosavePath holds a
// save, CONTINUE_NONE when nothing can be continued, and CONTINUE_AUTOSAVE when the slot's game
// could not be copied (then start-up's autosaves are held back, startupAutosavesHeld, so that
// the slot keeps it). Never waits on what it finds at the mark's name.
int32_t keepAutosaveAside();

// Before a new game started from the title menu ("continuefirst, 1"): when "Continue" offers the
// autosave slot, copies it to keptAutosavePath, turns "Continue" to the copy (CONTINUE_KEPT) and
// sets start-up's mark, so that the new game's own autosaves leave the copy as start-up's do.
// False when the copy could not be written (the player is told): the slot is then the only place
// that game is. A "Continue" on the kept copy already, or on nothing, is left as it is.
bool keepContinueAside();

// Writes the save of the present state to a file outside the slots (the path is this system's
// spelling, as given on the command line); false when it could not be written or is no plain file.
bool writeSaveFile(const std::string& systemPath);
