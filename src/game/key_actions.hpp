// The walking view's key actions, called once per pass of the main loop.
#pragma once

// Arrows set the player's motion; space activates the object in contact; escape opens the
// in-game menu; backquote opens the console. Each of those runs to its end inside the pass.
void applyKeyActions();
