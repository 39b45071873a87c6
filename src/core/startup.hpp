// Program entry, display configuration and the one orderly way out of the game.
#pragma once

#include <string>

// Start-up in its fixed order, then the main loop; never returns.
[[noreturn]] void startGame();

// The start values that differ from zero: console history rows, useJoystick, the player's
// person, the fixed draw-list entries and cellPixel.
void setStartValues();

// Reads "config.cfg", opens the video mode and the TrueType font. Returns only on success;
// a failed mode or font ends the program.
void initDisplay();

// Closes the music device, SDL_ttf and SDL, then ends the process with exit code 0.
[[noreturn]] void shutdownGame();

// Writes text and a line break to standard output while debugOutput is on.
void debugPrint(const std::string& text);
