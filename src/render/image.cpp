// Images and sheets, the palette and the bitmap-font files, and the pixel primitives on the screen.
// Called by start-up (sheets, palette, font), the map view, text, weather, pictures, menus and battles.
#include "render/image.hpp"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <limits>

#include "core/diagnostics.hpp"
#include "core/files.hpp"
#include "core/state.hpp"
#include "core/text.hpp"
#include "game/shutdown.hpp"  // a picture or sheet that cannot load ends the game
#include "platform/paths.hpp"

namespace {

constexpr int LOGICAL_SCALE = 2;   // screen pixels per logical pixel on each axis
constexpr uint8_t PANEL_ALPHA = 128;

// SDL keeps rectangle positions in signed 16-bit fields; a value outside them wraps, as it
// always did for the game.
Sint16 rectPosition(long long value)
{
    return static_cast<Sint16>(value);
}

// Surface for the screen's pixel format; when there is no video mode to convert to, the
// surface is given back as it is (a sheet loaded before the screen is still usable).
SDL_Surface* toDisplayFormat(SDL_Surface* surface)
{
    SDL_Surface* converted = SDL_DisplayFormat(surface);
    if (!converted) return surface;
    SDL_FreeSurface(surface);
    return converted;
}

// A component on the palette's 0-63 scale as an 8-bit SDL value: 63 gives 252, 64 wraps to 0.
Uint8 componentValue(int32_t value)
{
    return static_cast<Uint8>((static_cast<uint32_t>(value) * 4u) & 255u);
}

}  // namespace

SDL_Surface* loadImage(const std::string& path)
{
    // The path is opened exactly as given: no ".bmp" is added, even though the failure line
    // always names the path with ".bmp" after it.
    const std::string name = platformPath(path);
    SDL_RWops* stream = !refuseOutsidePath(path) && openableAsFile(name) ? SDL_RWFromFile(name.c_str(), "rb") : nullptr;
    SDL_Surface* loaded = stream ? SDL_LoadBMP_RW(stream, 1) : nullptr;
    // SDL hands back a surface for a header whose height is -2147483648, with no pixels behind
    // it: an image that is not at least one pixel each way has failed to load.
    if (loaded && (loaded->w <= 0 || loaded->h <= 0)) {
        SDL_FreeSurface(loaded);
        loaded = nullptr;
    }
    if (!loaded) {
        std::fputs((path + ".bmp failed to load!\n").c_str(), stdout);
        std::fflush(stdout);
        shutdownGame();
    }
    SDL_Surface* image = toDisplayFormat(loaded);
    SDL_SetColorKey(image, SDL_SRCCOLORKEY, SDL_MapRGB(image->format, 255, 0, 255));
    return image;
}

void freeImage(SDL_Surface* image)
{
    if (image) SDL_FreeSurface(image);
}

void getScreenSize(int32_t& width, int32_t& height)
{
    width = screenSurface ? screenSurface->w : 0;
    height = screenSurface ? screenSurface->h : 0;
}

void blitImage(int32_t x, int32_t y, SDL_Surface* image)
{
    if (!image || !screenSurface) return;
    int32_t w = 0, h = 0;
    getScreenSize(w, h);
    if (x > w || y > h) return;
    SDL_Rect source{0, 0, static_cast<Uint16>(image->w), static_cast<Uint16>(image->h)};
    SDL_Rect target{rectPosition(x), rectPosition(y), 0, 0};
    SDL_UpperBlit(image, &source, screenSurface, &target);
}

void drawSheetCell(int32_t x, int32_t y, int32_t cell, SDL_Surface* sheet)
{
    if (!sheet) {
        debugPrint("That image doesn't exist!");
        return;
    }
    if (!screenSurface) return;
    // Cells beyond 819 wrap in the 16-bit source position; SDL clips what falls off the sheet.
    SDL_Rect source{rectPosition(static_cast<long long>(cell) * CELL_SIZE), 0, CELL_SIZE,
                    static_cast<Uint16>(sheet->h)};
    SDL_Rect target{rectPosition(x), rectPosition(y), 0, 0};
    SDL_UpperBlit(sheet, &source, screenSurface, &target);
}

void plotPixel(int32_t x, int32_t y, int32_t colour)
{
    if (colour == 0 || !screenSurface) return;
    // -1 is the rain's black. Any other colour outside the palette has no entry to read and
    // draws nothing.
    if (colour != -1 && !palette.contains(colour)) return;
    // A pixel whose screen position does not fit SDL's 16-bit fields lies far off any screen;
    // it is dropped rather than wrapped back onto it.
    long long sx = static_cast<long long>(x) * LOGICAL_SCALE;
    long long sy = static_cast<long long>(y) * LOGICAL_SCALE;
    constexpr long long LOWEST = std::numeric_limits<Sint16>::min();
    constexpr long long HIGHEST = std::numeric_limits<Sint16>::max();
    if (sx < LOWEST || sx > HIGHEST || sy < LOWEST || sy > HIGHEST) return;

    Uint8 red = 0, green = 0, blue = 0;
    if (colour != -1) {
        red = componentValue(palette[colour][1]);
        green = componentValue(palette[colour][2]);
        blue = componentValue(palette[colour][3]);
    }
    SDL_Rect block{rectPosition(sx), rectPosition(sy), LOGICAL_SCALE, LOGICAL_SCALE};
    SDL_FillRect(screenSurface, &block, SDL_MapRGB(screenSurface->format, red, green, blue));
}

void fillBackground()
{
    // Column 0 and row 0 stay as they were; 320 and 240 fall just off a 640 x 480 screen.
    for (int32_t x = 1; x <= LOGICAL_WIDTH; ++x)
        for (int32_t y = 1; y <= LOGICAL_HEIGHT; ++y) plotPixel(x, y, BACKGROUND_COLOUR);
}

void drawTranslucentPanel(int32_t x1, int32_t x2, int32_t y1, int32_t y2)
{
    // Every caller passes x2 > x1 and y2 > y1. Reversed corners would wrap the 16-bit sizes
    // into a surface of up to 64K x 64K pixels, so they draw nothing.
    if (x2 <= x1 || y2 <= y1 || !screenSurface) return;
    Uint16 w = static_cast<Uint16>(2LL * (static_cast<long long>(x2) - x1));
    Uint16 h = static_cast<Uint16>(2LL * (static_cast<long long>(y2) - y1));
    if (h == 0) return;

    // Made and freed on every call: a panel is cheap next to the world redrawn behind it, and
    // nothing is kept that could go stale when the screen changes.
    SDL_Surface* made = SDL_CreateRGBSurface(SDL_SRCALPHA, w + 2, h, 32, 0, 0, 0, 0);
    if (!made) return;
    SDL_Surface* panel = SDL_DisplayFormat(made);
    SDL_FreeSurface(made);
    if (!panel) return;
    SDL_SetAlpha(panel, SDL_SRCALPHA, PANEL_ALPHA);
    blitImage(2 * x1 - 1, 2 * y1, panel);
    SDL_FreeSurface(panel);
}

void drawBar(int32_t x, int32_t y, int32_t length, int32_t maximum, int32_t current, int32_t emptyColour,
             int32_t fullColour)
{
    // A maximum of 0 fills nothing (the division has no finite share to give).
    int32_t filled = 0;
    if (maximum != 0) filled = roundToInt(static_cast<double>(length) / maximum * current);

    // Only columns whose 2 x 2 block can touch the screen are plotted; the colour of each still
    // depends on its place in the whole bar, so the picture is the same as plotting every one.
    int32_t w = 0, h = 0;
    getScreenSize(w, h);
    long long first = std::max<long long>(x, -1);
    long long last = std::min<long long>(static_cast<long long>(x) + length - 1, w / LOGICAL_SCALE + 1);
    for (long long px = first; px <= last; ++px) {
        int32_t colour = px - x < filled ? fullColour : emptyColour;
        for (long long py = y; py <= static_cast<long long>(y) + 4; ++py) {
            if (py > std::numeric_limits<int32_t>::max()) break;
            plotPixel(static_cast<int32_t>(px), static_cast<int32_t>(py), colour);
        }
    }
}

void loadPalette()
{
    FileHandle file = openTextFile("jrpg.pal");
    for (int colour = 0; colour <= 255; ++colour)
        for (int component = 1; component <= 3; ++component) palette[colour][component] = readIntField(file);
    closeFile(file);
}

void loadFontGlyphs()
{
    FileHandle file = openTextFile(".\\data\\chars.spr");
    for (int code = 32; code <= 90; ++code)
        for (int column = 1; column <= 6; ++column) fontGlyphs[column][code] = readIntField(file);
    closeFile(file);
}
