// Events from SDL as the game knows them: every key with its SDL 1.2 number, whatever SDL layer
// the game was built on. The game's code, its content and its recordings all use those numbers
// (up is 273, F12 is 293), so each event is translated once, here, before anything reads it.
// Called by core/input.cpp and core/frame.cpp.
#pragma once

#include <SDL.h>

// Takes the next event off SDL's queue into `event`, its key translated; false when the queue is
// empty.
bool nextEvent(SDL_Event& event);

// True when a request to close the game waits in SDL's queue, which stays as it is. Where
// closing is no request the game sees (the page of a browser just goes), always false.
bool quitRequestWaiting();

// True when a key event waits in SDL's queue, which stays as it is (the replay's steps wait for
// the game to take the keys they pushed). The page's SDL cannot look without taking: always
// false there, where no replay runs.
bool keyEventsWaiting();
