// The developer console's command table: the script's handlers where the console does what a
// script does (with Execution::atConsole where it differs), and the console's own commands.
// Called by the console's loop.
#pragma once

#include <string>

#include "script/executor.hpp"

// The handler of a lower-case command word at the console; null when the word names none.
CommandHandler findConsoleCommand(const std::string& command);

// The console's own commands.
// useJoystick = word 2; nothing reads it but the save file.
void commandUsejoystick(const std::string& line, Execution& execution);
// Sets execution.ended: the console closes.
void commandExit(const std::string& line, Execution& execution);
// 200 unpaced, unpresented passes of object motion and map drawing, then "Refresh on 200 frames
// calculated." and "FPS:" + the passes per second.
void commandFps(const std::string& line, Execution& execution);
// Ends the game through endGame, with exit code 0.
void commandQuit(const std::string& line, Execution& execution);
// Loads or saves the slot in word 2 (any number: slot -1 is ".\save\save-1.sav"), then
// "Loaded Game" or "Saved Game" whatever became of the file: a save folder that is missing
// leaves the state and the disk as they were.
void commandLoadgame(const std::string& line, Execution& execution);
void commandSavegame(const std::string& line, Execution& execution);
