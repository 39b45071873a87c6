// Which SDL video driver shows the game: a window wherever there is a display, never a driver of
// text or of the console's framebuffer that SDL falls back on by itself. Called by start-up.
#pragma once

#include <string>

// Starts SDL's video. A driver the player names in SDL_VIDEODRIVER is used as named (tests and
// replays name "dummy"). Otherwise, with a display in DISPLAY, only the X11 driver is asked for,
// again for about two seconds while the display does not answer; without a display, SDL chooses,
// but not a driver of text (caca, aalib) or of the console (fbcon, directfb, svgalib, ggi).
// Returns true when video may be asked for a mode; false, with video closed and `why` holding a
// line that names the display or the driver, when there is nothing to show the game in.
bool startVideo(std::string& why);

// The name of the video driver in use, or "" when video is not started.
std::string videoDriverInUse();
