// The window the player sees: the game's picture, enlarged by whole numbers when "config.cfg"
// asks for it, and screenshots of the picture. Called by presentFrame.
#pragma once

#include <cstdint>
#include <string>

struct SDL_Surface;

// Copies the picture into the window, each pixel as a scale x scale block. Both surfaces have one
// pixel format; the window is scale times the picture's size (smaller windows are clipped).
// Copies nothing when their bytes a pixel differ or a surface's rows are shorter than its width.
void enlargeInto(SDL_Surface* window, SDL_Surface* picture, int32_t scale);

// Shows the presented picture: the window is flipped, after the picture is enlarged into it
// when the two are not one surface.
void showInWindow();

// Writes the picture as a BMP file named "shot" and the first free four-digit number in the
// folder "screenshots", made when missing. Never writes through a symbolic link. Returns the
// file's path, or "" when nothing could be written.
std::string writeScreenshot();
