// Images, sheets, palette, font and pixel primitives (screen coordinates for images and cells,
// logical 2 x 2 for pixels, panels). Called by start-up, render/, menus, scripts, battles, preview.
#pragma once

#include <cstdint>
#include <string>

#include "core/state.hpp"

struct SDL_Surface;

// Loads a BMP as a display-format image keyed on magenta. A file that cannot be loaded prints
// path + ".bmp failed to load!" and ends the game.
SDL_Surface* loadImage(const std::string& path);
// loadImage for a picture the game can do without: null, with no message, where loadImage ends the game.
SDL_Surface* tryLoadImage(const std::string& path);
void freeImage(SDL_Surface* image);
void getScreenSize(int32_t& width, int32_t& height);
void blitImage(int32_t x, int32_t y, SDL_Surface* image);
// blitImage for a layer the game made itself whose rows are all alike (the night, the panels):
// the same pixels, drawn reading only its first row.
void blitLayer(int32_t x, int32_t y, SDL_Surface* layer);
void drawSheetCell(int32_t x, int32_t y, int32_t cell, SDL_Surface* sheet);
// Fills logical pixel (x, y); colour 0 draws nothing, -1 draws black.
void plotPixel(int32_t x, int32_t y, int32_t colour);
void fillBackground();
void drawTranslucentPanel(int32_t x1, int32_t x2, int32_t y1, int32_t y2);
void drawBar(int32_t x, int32_t y, int32_t length, int32_t maximum, int32_t current, int32_t emptyColour,
             int32_t fullColour);
void loadPalette();
void loadFontGlyphs();

// The screen opened for writing logical pixels straight into its memory: its pixels, its clip
// rectangle and the palette mapped to its format. Filled by openCanvas, valid until closeCanvas.
struct PixelCanvas {
    uint8_t* pixels;
    int32_t pitch, bytesPerPixel;
    int32_t clipLeft, clipTop, clipRight, clipBottom;  // right and bottom just past the last pixel
    const uint32_t* colours;                           // palette colour c as a screen pixel
    uint32_t black;
    bool locked;
};

// Opens the screen for putPixel. False when there is nothing to open that way (no screen, a
// depth other than 16 or 32 bits, or referenceDrawing): the caller then plots with plotPixel.
bool openCanvas(PixelCanvas& canvas);
void closeCanvas(PixelCanvas& canvas);

// The screen pixel of a game colour on an open canvas; false for a colour that draws nothing
// (0, and any other outside the palette but -1, the black of rain).
inline bool canvasColour(const PixelCanvas& canvas, int32_t colour, uint32_t& value)
{
    if (colour == 0) return false;
    if (colour == -1) {
        value = canvas.black;
        return true;
    }
    if (!palette.contains(colour)) return false;
    value = canvas.colours[colour];
    return true;
}

// Fills the 2 x 2 block of logical pixel (x, y) with a screen pixel: the bounds of plotPixel,
// then the block cut to the clip rectangle as SDL's fill cuts it.
inline void putBlock(const PixelCanvas& canvas, int32_t x, int32_t y, uint32_t value)
{
    const long long sx = 2LL * x, sy = 2LL * y;
    constexpr long long LOWEST = -32768, HIGHEST = 32767;  // SDL's 16-bit rectangle positions
    if (sx < LOWEST || sx > HIGHEST || sy < LOWEST || sy > HIGHEST) return;
    const long long left = sx > canvas.clipLeft ? sx : canvas.clipLeft;
    const long long right = sx + 2 < canvas.clipRight ? sx + 2 : canvas.clipRight;
    const long long top = sy > canvas.clipTop ? sy : canvas.clipTop;
    const long long bottom = sy + 2 < canvas.clipBottom ? sy + 2 : canvas.clipBottom;
    for (long long row = top; row < bottom; ++row) {
        uint8_t* line = canvas.pixels + row * canvas.pitch;
        for (long long column = left; column < right; ++column) {
            if (canvas.bytesPerPixel == 4)
                reinterpret_cast<uint32_t*>(line)[column] = value;
            else
                reinterpret_cast<uint16_t*>(line)[column] = static_cast<uint16_t>(value);
        }
    }
}

// True when the 2 x 2 blocks of every logical pixel from (x1, y1) to (x2, y2) lie wholly inside the
// clip rectangle (and so inside SDL's 16-bit positions): putBlockInside may then draw them.
inline bool blocksInside(const PixelCanvas& canvas, long long x1, long long y1, long long x2, long long y2)
{
    return 2 * x1 >= canvas.clipLeft && 2 * x2 + 2 <= canvas.clipRight && 2 * y1 >= canvas.clipTop &&
           2 * y2 + 2 <= canvas.clipBottom;
}

// putBlock for a block that blocksInside has vouched for: the two rows written without cutting.
inline void putBlockInside(const PixelCanvas& canvas, int32_t x, int32_t y, uint32_t value)
{
    uint8_t* line = canvas.pixels + 2LL * y * canvas.pitch;
    if (canvas.bytesPerPixel == 4) {
        uint32_t* at = reinterpret_cast<uint32_t*>(line) + 2LL * x;
        at[0] = at[1] = value;
        at = reinterpret_cast<uint32_t*>(line + canvas.pitch) + 2LL * x;
        at[0] = at[1] = value;
    } else {
        uint16_t* at = reinterpret_cast<uint16_t*>(line) + 2LL * x;
        at[0] = at[1] = static_cast<uint16_t>(value);
        at = reinterpret_cast<uint16_t*>(line + canvas.pitch) + 2LL * x;
        at[0] = at[1] = static_cast<uint16_t>(value);
    }
}

// Draws exactly what plotPixel draws, on an open canvas.
inline void putPixel(const PixelCanvas& canvas, int32_t x, int32_t y, int32_t colour)
{
    uint32_t value = 0;
    if (canvasColour(canvas, colour, value)) putBlock(canvas, x, y, value);
}

// Cuts the two sheets into their cells, as start-up does once it has loaded them, so that the
// first frame costs what the others do. SDL run-length encodes each cell at its first blit.
void cutSheets();

// Frees the surfaces kept between frames (the sheets' cells and the panel). Called before the
// sheets or the screen go away: by shutdown, and by a test's teardown.
void releaseDrawingCaches();
