// The walking view's main loop: world step, keys, drawing, presentation. Entered by start-up
// (startGame), which hands it the game for good.
#pragma once

// One pass of the walking view: world step, keys, drawing, presentation.
void mainLoopPass();

// The walking view's loop; never returns.
[[noreturn]] void runMainLoop();
