// Frame pacing shared by every loop of the game.
#pragma once

#include <cstdint>

// framePeriodMs = roundToInt(1000 / fps): 60 gives 17.
void setFrameRate(int32_t fps);

// Flips the screen, pumps events and paces: a call before the deadline waits for it; a call
// after it sets a new deadline one period ahead and returns at once. A quit request waiting in
// the event queue ends the game here.
void presentFrame();

// Ends the game through endGameForQuitRequest when the window's close request (or SIGINT or
// SIGTERM, which SDL turns into the same request) waits in the event queue. Every loop of the game presents frames, reads keys or sleeps through
// sleepUntil, and each of those comes here.
void endGameIfQuitRequested();

// Ends the game with exit code 0 for a quit request already taken off the queue, through endGame.
[[noreturn]] void endGameForQuitRequest();

// Sleeps until secondsNow() reaches the time, without drawing or taking key events; a quit
// request still ends the game within a tenth of a second.
void sleepUntil(double seconds);

