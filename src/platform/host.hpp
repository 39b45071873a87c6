// Where a web page differs from a desktop: yielding once a pass, keeping files, the game's end, the
// seed's clock, the window's scale. Called by pacing, clock, input, start-up, file writes and exit.
#pragma once

#include <SDL.h>

#include <cstdint>

// Waits ms milliseconds of real time (the real clock's side of platformDelay).
void hostDelay(uint32_t ms);

// Called once a pass by presentFrame when the pass did not wait: a page regains control only
// when the game waits, so there it hands control to the browser for a moment (to show the picture
// and take keys). Does nothing natively and on the virtual clock.
void yieldToHost();

// Called after files of the save folder changed (a save written whole): where the folder lives
// in memory (a web page), its contents are written through to the browser's lasting storage.
// Does nothing natively, where the files are already on the disk.
void filesChanged();

// Called by platformExit just before the process ends with `code`: a page shows that the game
// has ended. Does nothing natively.
void hostGameEnded(int code);

// Seconds of a clock that differs from one start to the next, for the random seed. Natively the
// game's own clock (secondsNow); in a page, whose clock starts at 0 with the page, the wall clock.
double seedSeconds();

// Alt+Enter: the window switches between a window and fullscreen where the video driver can. A
// page does nothing: its picture keeps its size, and the browser has its own fullscreen key.
void toggleFullscreen(SDL_Surface* window);

// The window scale to use for the one config.cfg asks for: natively the same; a page shows the
// picture at 1 and its canvas is scaled by the page itself.
int32_t windowScaleFor(int32_t asked);
