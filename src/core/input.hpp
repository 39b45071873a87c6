// Keyboard and mouse input through one table of held states. Every screen that reads keys calls it.
#pragma once

#include <cstdint>
#include <string>

// Applies every pending SDL event to keyState, then returns keyState[code] (-1 held, 0 not).
int16_t pollInput(int32_t code);

// A newly pressed code (the lowest held one), repeated every 500 ms while held; 0 when none.
int32_t readKeyPress();

// readKeyPress as a one-character text (code modulo 256); empty when no key.
std::string readKeyText();

