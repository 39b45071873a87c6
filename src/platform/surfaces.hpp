// The surfaces of SDL where SDL layers differ: reading a BMP file, the screen's format, a colour
// that is not drawn, a black layer, and a picture written as BMP. SDL 1.2 does each with its own
// calls; the browser's SDL layer keeps no colour key and no per-surface format alpha, starts new
// surfaces transparent and cannot convert to the display format, so there colour-keyed images
// become images with transparent pixels once, as they load. Called by render/ and core/window.cpp.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>

// The picture of the BMP file at path (this system's spelling), or null when the file is missing
// or is no picture SDL reads. Its format is the file's, or already the screen's where the SDL
// layer has only the one.
SDL_Surface* readBmpFile(const std::string& path);

// The surface in the screen's pixel format: a converted copy, with the original freed, or the
// surface as it is when there is nothing to convert to (no video mode yet).
SDL_Surface* toScreenFormat(SDL_Surface* surface);

// Pixels of the colour (r, g, b) are not drawn when the image is blitted.
void keyOutColour(SDL_Surface* image, uint8_t r, uint8_t g, uint8_t b);

// A new surface of the screen's format, w x h, opaque black; null when it cannot be made.
SDL_Surface* makeBlackLayer(int w, int h);

// The colour key SDL keeps for the surface: the key SDL 1.2 holds in its format; 0 where keys
// became transparent pixels at load and no surface holds a key.
uint32_t surfaceColourKey(const SDL_Surface* surface);

// The alpha the whole surface is blitted with (SDL_SetAlpha), 255 when none was set.
uint8_t surfaceAlpha(const SDL_Surface* surface);

// True where the screen's pixels live outside the game's memory (a page's canvas), so that a
// layer is blended onto them by blendHalfOutside rather than on locked pixels; false natively.
bool screenPixelsOutside(const SDL_Surface* screen);

// True for a layer blitted whole at alpha 128, with no colour key and no run-length encoding.
bool halfAlphaLayer(const SDL_Surface* layer);

// Blends the w x h pixels of the layer from (sx, sy) at half onto the screen's pixels at
// (dx, dy), where screenPixelsOutside: each colour byte becomes the half of the sum of both,
// rounded down, the bytes the desktop game's blend makes; the screen stays opaque. The region
// lies within both surfaces; a layer whose rows are all alike is read from its row sy only.
// False where the pixels are in memory (natively): nothing is done.
bool blendHalfOutside(SDL_Surface* screen, SDL_Surface* layer, int sx, int sy, int dx, int dy, int w, int h,
                      bool rowsAlike);

// Writes the surface as a BMP picture onto the open file fd from its present position; fd stays
// open. False when any byte could not be written (a full disk), with the system's error number in
// errno: the browser's SDL layer writes no BMP. platform/picture_file makes a file of it.
bool writeBmpTo(SDL_Surface* surface, int fd);
