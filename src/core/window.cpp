// Enlarging the picture into the window, and writing screenshots. Called by presentFrame for every
// frame shown and for the screenshot that F12 asks for.
#include "core/window.hpp"

#include <SDL.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/diagnostics.hpp"
#include "core/state.hpp"
#include "platform/picture_file.hpp"

namespace {

constexpr const char* SCREENSHOT_FOLDER = "screenshots";
// The file name has room for four digits, so with all 9999 numbers taken no further screenshot is
// written.
constexpr int MAX_SCREENSHOTS = 9999;

}  // namespace

// Builds the top window row of each block by repeating every pixel scale times, then copies that
// finished row down for the rest of the block.
void enlargeInto(SDL_Surface* window, SDL_Surface* picture, int32_t scale)
{
    // Pixels are copied as raw bytes with no format conversion, hence the equal pixel size; a
    // scale of 0 would divide by zero below.
    if (!window || !picture || scale < 1 || window->format->BytesPerPixel != picture->format->BytesPerPixel) return;
    const int bytes = picture->format->BytesPerPixel;
    // Rows shorter than their pixels (a driver's inconsistent screen) are never written past.
    if (static_cast<long long>(picture->pitch) < static_cast<long long>(picture->w) * bytes ||
        static_cast<long long>(window->pitch) < static_cast<long long>(window->w) * bytes)
        return;
    // Only whole blocks are drawn: a window 500 pixels wide at scale 3 takes 166 picture columns
    // and leaves its last 2 columns untouched.
    const int width = std::min(picture->w, window->w / scale);
    const int height = std::min(picture->h, window->h / scale);
    if (SDL_MUSTLOCK(window)) SDL_LockSurface(window);
    if (SDL_MUSTLOCK(picture)) SDL_LockSurface(picture);
    for (int y = 0; y < height; ++y) {
        // Rows are found by pitch, which may include padding after the pixels. The pixel pointers
        // are read here, after locking, because a surface that needs a lock has no valid ones
        // before it.
        const Uint8* from = static_cast<const Uint8*>(picture->pixels) + static_cast<long>(y) * picture->pitch;
        Uint8* first = static_cast<Uint8*>(window->pixels) + static_cast<long>(y) * scale * window->pitch;
        Uint8* to = first;
        for (int x = 0; x < width; ++x, from += bytes)
            for (int k = 0; k < scale; ++k, to += bytes) std::memcpy(to, from, static_cast<size_t>(bytes));
        // The other rows of the block are the same row.
        for (int k = 1; k < scale; ++k)
            std::memcpy(first + static_cast<long>(k) * window->pitch, first, static_cast<size_t>(width) * scale * bytes);
    }
    if (SDL_MUSTLOCK(picture)) SDL_UnlockSurface(picture);
    if (SDL_MUSTLOCK(window)) SDL_UnlockSurface(window);
}

void showInWindow()
{
    if (!screenSurface) return;
    SDL_Surface* window = platform.windowSurface;
    // Without a separate window surface the picture is itself what is shown, so there is nothing
    // to enlarge.
    if (!window || window == screenSurface) {
        SDL_Flip(screenSurface);
        return;
    }
    enlargeInto(window, screenSurface, platform.windowScale);
    SDL_Flip(window);
}

std::string writeScreenshot()
{
    if (!screenSurface) return {};
    ::mkdir(SCREENSHOT_FOLDER, 0755);
    for (int n = 1; n <= MAX_SCREENSHOTS; ++n) {
        char name[64];
        std::snprintf(name, sizeof name, "%s/shot%04d.bmp", SCREENSHOT_FOLDER, n);
        // A new file only: a number in use, or a link at the name, is passed over.
        std::string why;
        if (writePictureFile(screenSurface, name, PICTURE_NO_LINKS | PICTURE_NEW_ONLY, why)) {
            debugPrint(std::string("Screenshot written to ") + name);
            return name;
        }
        if (errno == EEXIST) continue;
        debugPrint(std::string("Could not write a screenshot: ") + why);
        return {};
    }
    debugPrint("Could not write a screenshot: every number is taken");
    return {};
}
