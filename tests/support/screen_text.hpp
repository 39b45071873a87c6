// Reading text back from the screen: a font whose glyphs spell their own character codes.
#pragma once

#include <cstdint>
#include <string>

// Glyphs whose first column spells the character code in its nine rows, the other five solid,
// so that a text can be read back from the screen.
void useCodedFont();

// The text of up to n characters drawn with that font at logical (x, y) in the colour rgb; a
// character not drawn in that colour reads as a space, and trailing spaces are dropped.
std::string screenTextAt(int y, int x, int n, uint32_t rgb);
