// Images, the two sheets, the palette, the bitmap font file and the pixel primitives.
// Screen coordinates for images and cells; logical (2 x 2) coordinates for pixels and panels.
#pragma once

#include <cstdint>
#include <string>

struct SDL_Surface;

// Loads a BMP as a display-format image keyed on magenta. A file that cannot be loaded prints
// path + ".bmp failed to load!" and ends the game.
SDL_Surface* loadImage(const std::string& path);
void freeImage(SDL_Surface* image);
void getScreenSize(int32_t& width, int32_t& height);
void blitImage(int32_t x, int32_t y, SDL_Surface* image);
void drawSheetCell(int32_t x, int32_t y, int32_t cell, SDL_Surface* sheet);
// Fills logical pixel (x, y); colour 0 draws nothing, -1 draws black.
void plotPixel(int32_t x, int32_t y, int32_t colour);
void fillBackground();
void drawTranslucentPanel(int32_t x1, int32_t x2, int32_t y1, int32_t y2);
void drawBar(int32_t x, int32_t y, int32_t length, int32_t maximum, int32_t current, int32_t emptyColour,
             int32_t fullColour);
void loadPalette();
void loadFontGlyphs();
