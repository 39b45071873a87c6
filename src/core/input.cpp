// keyState from SDL's queue and key presses with repeat.
#include "core/input.hpp"

#include <SDL.h>

#include "core/frame.hpp"
#include "core/state.hpp"
#include "platform/clock.hpp"

namespace {

void setHeld(int code, bool held)
{
    if (keyState.contains(code)) keyState[code] = held ? -1 : 0;
}

// F12 (a screenshot) and Alt+Enter (fullscreen) belong to the player, not to the game: they are
// taken here and never reach keyState, so they change nothing the game draws or decides.
bool takePlayerKey(const SDL_Event& event)
{
    if (event.type != SDL_KEYDOWN && event.type != SDL_KEYUP) return false;
    const SDLKey key = event.key.keysym.sym;
    if (key == SDLK_F12) {
        if (event.type == SDL_KEYDOWN) platform.screenshotRequested = true;
        return true;
    }
    const bool enter = key == SDLK_RETURN || key == SDLK_KP_ENTER;
    if (enter && event.type == SDL_KEYDOWN && (event.key.keysym.mod & KMOD_ALT) != 0) {
        SDL_Surface* window = platform.windowSurface ? platform.windowSurface : screenSurface;
        if (window) SDL_WM_ToggleFullScreen(window);  // drivers that cannot do it leave the window as it is
        return true;
    }
    return false;
}

void drainEvents()
{
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (takePlayerKey(event)) continue;
        if (platform.inputObserver) platform.inputObserver(event);
        switch (event.type) {
        case SDL_KEYDOWN: setHeld(event.key.keysym.sym, true); break;
        case SDL_KEYUP: setHeld(event.key.keysym.sym, false); break;
        case SDL_MOUSEBUTTONDOWN: setHeld(MOUSE_BUTTON_BASE + event.button.button, true); break;
        case SDL_MOUSEBUTTONUP: setHeld(MOUSE_BUTTON_BASE + event.button.button, false); break;
        case SDL_MOUSEMOTION:
            setHeld(326, event.motion.xrel < 0);
            setHeld(327, event.motion.xrel > 0);
            setHeld(328, event.motion.yrel < 0);
            setHeld(329, event.motion.yrel > 0);
            break;
        // The window's close request (and SIGINT and SIGTERM, which SDL turns into it) ends the
        // game as the menus' Exit does: a player, a logout or a shutdown expects the program to go.
        case SDL_QUIT: endGameForQuitRequest();
        default: break;
        }
    }
}

}  // namespace

int16_t pollInput(int32_t code)
{
    drainEvents();
    return keyState.contains(code) ? keyState[code] : 0;
}

int32_t readKeyPress()
{
    // One drain, then the lowest held code from 0 to 512; the mouse motion entries never count.
    drainEvents();
    int32_t code = 0;
    bool found = false;
    for (int32_t c = 0; c <= 512 && !found; ++c) {
        if (c >= 326 && c <= 329) continue;
        if (keyState[c] != 0) {
            code = c;
            found = true;
        }
    }
    if (!found) {
        lastKeyPressed = 0;
        return 0;
    }
    int32_t now = static_cast<int32_t>(platformTicks());
    if (code != lastKeyPressed || now > keyRepeatTime) {
        lastKeyPressed = code;
        keyRepeatTime = now + KEY_REPEAT_MS;
        return code;
    }
    return 0;
}

std::string readKeyText()
{
    int32_t code = readKeyPress();
    if (code == 0) return {};
    return std::string(1, static_cast<char>(code % 256));
}
