// The one orderly way out of the program: start-up installs it as platform.quitHandler, and every
// end of the game (core's endGame) comes through it; the replay and the tests call it directly.
#pragma once

// Lets the autosaves on their way land, closes the music device, SDL_ttf and SDL, then ends the
// process with the code.
[[noreturn]] void shutdownGame(int code = 0);
