// make_palette: writes "jrpg.pal", the game's 256 colours on the 0-63 scale, one colour per line
// as "red green blue". The content build runs it as: make_palette OUTPUT.
//
// The colours are the usual VGA start-up set, worked out here rather than copied:
//   0-15    the sixteen text-mode colours (2 is green, 9 light blue)
//   16-31   a grey ramp from black (16) to white (31)
//   32-247  24 hues x 3 saturations x 3 intensities
//   248-255 black
// The game's texts and panels name 16 (black), 31 (white), 1, 2, 9 and the greys 19, 24 and 25;
// those text colours are lifted to light tints so that every text reads at 4.5:1 or more on the
// dark panels behind it (see textColour).
#include <array>
#include <cmath>
#include <string>

#include "source_text.hpp"

namespace {

using Colour = std::array<int, 3>;

int roundHalfUp(double value)
{
    return static_cast<int>(std::floor(value + 0.5));
}

// Bit 0 blue, bit 1 green, bit 2 red, bit 3 bright. Dark yellow (6) is pulled to brown.
Colour textModeColour(int index)
{
    const int bright = (index >> 3) & 1;
    Colour c{};
    c[0] = 42 * ((index >> 2) & 1) + 21 * bright;
    c[1] = 42 * ((index >> 1) & 1) + 21 * bright;
    c[2] = 42 * (index & 1) + 21 * bright;
    if (index == 6) c[1] = 21;
    return c;
}

// Step 0 is black, step 15 white; the steps widen towards white as the eye expects.
Colour greyStep(int step)
{
    if (step == 0) return {0, 0, 0};
    const int v = roundHalfUp(4.0 + 59.0 * std::pow((step - 1) / 14.0, 1.3));
    return {v, v, v};
}

// Hue 0 is blue; every fourth hue is one of blue, magenta, red, yellow, green, cyan, with three
// blends between neighbours. Saturation 0 is pure; 1 and 2 lift the lowest component towards
// the brightest. Intensity 0 reaches 63, 1 reaches 28, 2 reaches 16.
Colour hueColour(int intensity, int saturation, int hue)
{
    static const int brightest[3] = {63, 28, 16};
    static const double lift[3] = {0.0, 0.49, 0.71};
    static const int corners[6][3] = {{0, 0, 1}, {1, 0, 1}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 1, 1}};

    const int top = brightest[intensity];
    const int low = roundHalfUp(top * lift[saturation]);
    const int sector = hue / 4;
    const int step = hue % 4;
    Colour c{};
    for (int k = 0; k < 3; ++k) {
        const int from = corners[sector][k];
        const int to = corners[(sector + 1) % 6][k];
        const int level = from * 4 + (to - from) * step;  // 0 to 4 between low and top
        c[k] = roundHalfUp(low + (top - low) * level / 4.0);
    }
    return c;
}

// The colours the menus, the battle panel and the dialogue box write their texts in. The stock
// dark blue (1), green (2), light blue (9) and dark greys (19, 24, 25) sank into the dark panels
// (1.2 to 3:1); these keep their hues but read at 4.5:1 or more on them. 16 stays black and 31
// white. True when index is one of them.
bool textColour(int index, Colour& c)
{
    switch (index) {
    case 1: c = {63, 60, 32}; return true;   // pale yellow: the chosen header, the save previews
    case 2: c = {24, 63, 24}; return true;   // bright green: chosen entries, names, gauges
    case 9: c = {40, 52, 63}; return true;   // light blue: the chosen battle command
    case 19: c = {48, 48, 48}; return true;  // light grey: entries and items not chosen
    case 24: c = {48, 48, 48}; return true;  // light grey: the headers not chosen
    case 25: c = {48, 48, 48}; return true;  // light grey: the save slots not chosen
    default: return false;
    }
}

Colour paletteColour(int index)
{
    Colour lifted{};
    if (textColour(index, lifted)) return lifted;
    if (index < 16) return textModeColour(index);
    if (index < 32) return greyStep(index - 16);
    if (index < 248) {
        const int n = index - 32;
        return hueColour(n / 72, (n / 24) % 3, n % 24);
    }
    return {0, 0, 0};
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_palette OUTPUT\n");
        return 2;
    }
    std::string text;
    for (int i = 0; i < 256; ++i) {
        const Colour c = paletteColour(i);
        text += std::to_string(c[0]) + " " + std::to_string(c[1]) + " " + std::to_string(c[2]) + "\n";
    }
    writeOutputFile(argv[1], text);
    return 0;
}
