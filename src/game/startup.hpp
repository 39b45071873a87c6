// Program entry: start-up in its fixed order and the display configuration. Called by main.
#pragma once

// `oath --start MAP X Y [--flag N=V]...`: checks the place against "maps.txt" and keeps it and
// the flags for startGame. MAP is a map's name or number, as `--preview` takes it. Returns 0, or
// 2 with the reason on standard error.
int parseStartArguments(int argc, char** argv);

// Start-up in its fixed order, then the main loop; never returns. With a start place given, the
// hero is put there after entry 0.
[[noreturn]] void startGame();

// The start values that differ from zero: console history rows, useJoystick, the player's
// person, the fixed draw-list entries and cellPixel.
void setStartValues();

// Reads "config.cfg", opens the video mode and the TrueType font. Returns only on success;
// a failed mode or font ends the program.
void initDisplay();
