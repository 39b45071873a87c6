// Which SDL video driver shows the game: a window wherever there is a display, never a driver of
// text or of the console's framebuffer that SDL falls back on by itself; and which depth it is
// asked for. Called by start-up and by the content checker.
#pragma once

#include <cstdint>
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

// The depth SDL is asked for when "config.cfg" gives `depth` and `driver` (SDL's name of its video
// driver) shows the game: 0 (the display's own), 8, 16, 24 and 32 as given; 15 as given on X11,
// which makes a 5-5-5 screen and converts it for the window, and as 16 on every other driver.
// Any other depth gives -1 whatever the driver: the game never asks for it.
int32_t depthToAsk(int32_t depth, const std::string& driver);
