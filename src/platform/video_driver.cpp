// Starting SDL 1.2's video on a driver that opens a window, and the depth asked of it.
// Called by start-up's video mode and by the content checker's depth rule.
#include "platform/video_driver.hpp"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

namespace {

// SDL 1.2 tries its drivers in turn and takes the first that starts: when the X server does not
// answer at that moment it goes on to these, and the game runs drawn as text in a terminal or on
// the console, with no window. They are used only when the player names them.
const char* const NON_WINDOW_DRIVERS[] = {"caca", "aalib", "fbcon", "directfb", "svgalib", "ggi"};

// A display that does not answer is asked again: nine tries, a quarter of a second apart.
constexpr int DISPLAY_TRIES = 9;
constexpr Uint32 DISPLAY_RETRY_MS = 250;

bool setInEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value;
}

// SDL's dummy driver (every replay's and preview's) makes a buffer of one byte a pixel for 15 bits
// under a format of two, and clears two bytes a pixel of it before the mode is even returned; the
// other drivers are not known to keep 15 bits either. Only these get 15 as asked.
const char* const FIFTEEN_BIT_DRIVERS[] = {"x11"};

bool nonWindowDriver(const std::string& driver)
{
    for (const char* name : NON_WINDOW_DRIVERS)
        if (driver == name) return true;
    return false;
}

}  // namespace

bool startVideo(std::string& why)
{
    // The player's own driver goes to SDL as named; one that cannot start fails the mode request.
    if (setInEnvironment("SDL_VIDEODRIVER")) {
        SDL_Init(SDL_INIT_VIDEO);
        return true;
    }
    if (setInEnvironment("DISPLAY")) {
        const std::string display = std::getenv("DISPLAY");
        // Kept in the environment, so that SDL never starts video in this process on another.
        setenv("SDL_VIDEODRIVER", "x11", 1);
        for (int attempt = 1; attempt <= DISPLAY_TRIES; ++attempt) {
            if (SDL_Init(SDL_INIT_VIDEO) == 0) return true;
            if (attempt < DISPLAY_TRIES) SDL_Delay(DISPLAY_RETRY_MS);
        }
        why = "Could not open the display " + display + ": " + SDL_GetError();
        return false;
    }
    // No display and no driver named: on Linux SDL has only drivers without a window to offer.
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        why = std::string("No display is set (DISPLAY) and SDL started no video driver: ") + SDL_GetError();
        return false;
    }
    const std::string driver = videoDriverInUse();
    if (nonWindowDriver(driver)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        why = "No display is set (DISPLAY): the game does not run on SDL's " + driver +
              " driver unless SDL_VIDEODRIVER names it";
        return false;
    }
    return true;
}

std::string videoDriverInUse()
{
    char name[64];
    return SDL_VideoDriverName(name, sizeof name) ? std::string(name) : std::string();
}

int32_t depthToAsk(int32_t depth, const std::string& driver)
{
    switch (depth) {
    case 0:
    case 8:
    case 16:
    case 24:
    case 32: return depth;
    case 15:
        for (const char* name : FIFTEEN_BIT_DRIVERS)
            if (driver == name) return 15;
        return 16;
    default: return -1;
    }
}
