// The one orderly way out of the program. Start-up failures, the menus' exits, a lost battle, a
// failed image load and a script entry without a terminator all end the game through it, so the
// floors below call up into this one function and nothing else of this folder.
#pragma once

// Lets the autosaves on their way land, closes the music device, SDL_ttf and SDL, then ends the
// process with exit code 0.
[[noreturn]] void shutdownGame();
