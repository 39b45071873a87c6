// Program entry: start-up in its fixed order and the display configuration. Called by main.
#pragma once

// Start-up in its fixed order, then the main loop; never returns.
[[noreturn]] void startGame();

// The start values that differ from zero: console history rows, useJoystick, the player's
// person, the fixed draw-list entries and cellPixel.
void setStartValues();

// Reads "config.cfg", opens the video mode and the TrueType font. Returns only on success;
// a failed mode or font ends the program.
void initDisplay();
