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

// For a line being typed: the oldest press not yet taken, so that every key that went down is
// typed once and in order, even several between two calls or one pressed while another is held.
// With none waiting, the key typed last repeats every 500 ms while it stays held; otherwise 0.
int32_t readTypedKey();

// readTypedKey as a one-character text (code modulo 256); empty when no key.
std::string readTypedKeyText();

// Called when a typed line's reader opens with `openingKey`: forgets the presses taken off the
// queue in earlier frames and, of this frame's, those up to the last press of `openingKey`;
// nothing repeats until a key is typed.
void beginTypedInput(int32_t openingKey);


// Whether the press of `code` now read may act. Without "waitrelease, 1" always true: the
// caller's own rule (the walking view's cooldown, the 500 ms repeat) decides alone. With it, true
// once per press: the press is marked used (when the key is held) and the key acts again only
// after it has gone up. Call it only where the key is about to act, after the screen's other tests.
bool pressMayAct(int32_t code);
