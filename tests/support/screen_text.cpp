// The coded font and the reader of the texts drawn with it.
#include "support/screen_text.hpp"

#include <SDL.h>

#include "core/state.hpp"
#include "support/game_fixture.hpp"

namespace {

// Gives glyphs whose first column holds the character code as bits, then reads the bits back from
// doubled screen pixels; a position off the screen yields a value no 0xRRGGBB colour equals.
uint32_t pixelAt(int x, int y)
{
    SDL_Surface* s = screenSurface;
    if (!s || x < 0 || y < 0 || x >= s->w || y >= s->h) return 0xFFFFFFFFu;
    return surfacePixel(s, x, y);
}

}  // namespace

void useCodedFont()
{
    for (int code = 33; code <= 90; ++code) {
        fontGlyphs[1][code] = code;
        for (int column = 2; column <= 6; ++column) fontGlyphs[column][code] = 0x1FF;
    }
}

std::string screenTextAt(int y, int x, int n, uint32_t rgb)
{
    std::string text;
    for (int i = 1; i <= n; ++i) {
        const int left = x + 7 * i + 1;
        // Column 2 is solid in coded glyphs, so one pixel tells a character from a blank; 'A' (65)
        // lights rows 0 and 6.
        if (pixelAt(2 * (left + 1), 2 * (y + 4)) != rgb) {
            text += ' ';
            continue;
        }
        int code = 0;
        for (int k = 0; k < 9; ++k)
            if (pixelAt(2 * left, 2 * (y + k)) == rgb) code |= 1 << k;
        text += static_cast<char>(code);
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}
