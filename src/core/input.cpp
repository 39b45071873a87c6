// keyState from SDL's queue and key presses with repeat.
#include "core/input.hpp"

#include <SDL.h>

#include <algorithm>

#include "core/frame.hpp"
#include "core/state.hpp"
#include "platform/clock.hpp"
#include "platform/events.hpp"
#include "platform/host.hpp"

namespace {

// The entries mouse motion holds, one per direction: left, right, up, down.
constexpr int MOTION_LEFT = 326, MOTION_RIGHT = 327, MOTION_UP = 328, MOTION_DOWN = 329;

bool motionEntry(int code)
{
    return code >= MOTION_LEFT && code <= MOTION_DOWN;
}

void setHeld(int code, bool held)
{
    if (keyState.contains(code)) keyState[code] = held ? -1 : 0;
}

// F12 (a screenshot) and Alt+Enter (fullscreen) belong to the player, not to the game: they are
// taken here and never reach keyState, so they change nothing the game draws or decides.
bool takePlayerKey(const SDL_Event& event)
{
    if (event.type != SDL_KEYDOWN && event.type != SDL_KEYUP) return false;
    const int key = event.key.keysym.sym;
    if (key == KEY_F12) {
        if (event.type == SDL_KEYDOWN) platform.screenshotRequested = true;
        return true;
    }
    const bool enter = key == KEY_RETURN || key == KEY_KEYPAD_ENTER;
    if (enter && event.type == SDL_KEYDOWN && (event.key.keysym.mod & KMOD_ALT) != 0) {
        SDL_Surface* window = platform.windowSurface ? platform.windowSurface : screenSurface;
        if (window) toggleFullscreen(window);
        return true;
    }
    return false;
}

// The codes readKeyPress can report: keys and mouse buttons up to 512, not the motion entries.
bool reportable(int code)
{
    return code >= 0 && code <= 512 && !motionEntry(code);
}

void dropOldestPresses(int32_t count)
{
    count = std::clamp(count, 0, pressCount);
    for (int32_t i = count; i < pressCount; ++i) pendingPresses[i - count] = pendingPresses[i];
    pressCount -= count;
}

// A press joins the end of the queue; when it is full the oldest goes, so that the newest
// presses, those the console may be opened for, are always kept.
void keepPress(int code)
{
    if (!reportable(code)) return;
    if (pressCount >= KEY_PRESS_QUEUE_SIZE) dropOldestPresses(pressCount - KEY_PRESS_QUEUE_SIZE + 1);
    pendingPresses[pressCount] = KeyPress{code, platform.framesPresented};
    ++pressCount;
}

// Drops the presses up to and including the last one of `code`; none when it has none waiting.
void dropPressesThrough(int32_t code)
{
    for (int32_t i = pressCount - 1; i >= 0; --i) {
        if (pendingPresses[i].code == code) {
            dropOldestPresses(i + 1);
            return;
        }
    }
}

// A key that goes down or up starts a new press, which has not acted yet.
void markPressFresh(int code)
{
    if (keyPressUsed.contains(code)) keyPressUsed[code] = 0;
}

// With "quickkeys, 1" a key is seen held through the whole frame after the one it went down in:
// the screens read keys once a frame or once a pass, and a press shorter than a frame (a quick tap)
// would otherwise go down and up between two reads and never be seen.
constexpr long long QUICK_PRESS_FRAMES = 2;

bool releaseMustWait(int code)
{
    return quickPressesKept && keyState.contains(code) && keyState[code] != 0 &&
           platform.framesPresented < keyDownFrame[code] + QUICK_PRESS_FRAMES;
}

void releaseKey(int code)
{
    setHeld(code, false);
    markPressFresh(code);
}

// The releases held back by "quickkeys, 1" whose frame is over, before any newer event.
void applyWaitingReleases()
{
    if (keyReleasesWaiting <= 0) return;
    for (int code = 0; code <= keyReleaseWaiting.last; ++code) {
        if (keyReleaseWaiting[code] == 0 || platform.framesPresented < keyDownFrame[code] + QUICK_PRESS_FRAMES)
            continue;
        keyReleaseWaiting[code] = 0;
        --keyReleasesWaiting;
        releaseKey(code);
    }
}

void pressKey(int code)
{
    setHeld(code, true);
    keepPress(code);
    markPressFresh(code);
    if (!quickPressesKept || !keyDownFrame.contains(code)) return;
    keyDownFrame[code] = platform.framesPresented;
    // Pressed again before its release was seen: the key is simply held again.
    if (keyReleaseWaiting[code] != 0) {
        keyReleaseWaiting[code] = 0;
        --keyReleasesWaiting;
    }
}

void drainEvents()
{
    applyWaitingReleases();
    SDL_Event event;
    while (nextEvent(event)) {
        if (takePlayerKey(event)) continue;
        if (platform.inputObserver) platform.inputObserver(event);
        switch (event.type) {
        case SDL_KEYDOWN: pressKey(event.key.keysym.sym); break;
        case SDL_KEYUP:
            if (releaseMustWait(event.key.keysym.sym)) {
                if (keyReleaseWaiting[event.key.keysym.sym] == 0) ++keyReleasesWaiting;
                keyReleaseWaiting[event.key.keysym.sym] = 1;
                break;
            }
            releaseKey(event.key.keysym.sym);
            break;
        case SDL_MOUSEBUTTONDOWN:
            setHeld(MOUSE_BUTTON_BASE + event.button.button, true);
            // A click types as a key does; a turn of the wheel (buttons 4 and 5) goes down and up
            // at once, was never seen held, and types nothing.
            if (event.button.button <= SDL_BUTTON_RIGHT) keepPress(MOUSE_BUTTON_BASE + event.button.button);
            break;
        case SDL_MOUSEBUTTONUP: setHeld(MOUSE_BUTTON_BASE + event.button.button, false); break;
        case SDL_MOUSEMOTION:
            setHeld(MOTION_LEFT, event.motion.xrel < 0);
            setHeld(MOTION_RIGHT, event.motion.xrel > 0);
            setHeld(MOTION_UP, event.motion.yrel < 0);
            setHeld(MOTION_DOWN, event.motion.yrel > 0);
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
    // The screens that read keys this way see held keys, not presses: the presses kept for a
    // typed line go, those of earlier passes now and this pass's up to the key it reports, so a
    // console that opens or comes back after such a screen types none of the keys that screen took.
    pressCount = 0;
    // One drain, then the lowest held code from 0 to 512; the mouse motion entries never count.
    drainEvents();
    int32_t code = 0;
    bool found = false;
    for (int32_t c = 0; c <= 512 && !found; ++c) {
        if (!reportable(c)) continue;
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
        dropPressesThrough(code);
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

int32_t readTypedKey()
{
    drainEvents();
    const int32_t now = static_cast<int32_t>(platformTicks());
    if (pressCount > 0) {
        const int32_t code = pendingPresses[0].code;
        dropOldestPresses(1);
        lastKeyPressed = code;
        keyRepeatTime = now + KEY_REPEAT_MS;
        return code;
    }
    // Only the key typed last repeats, and only while it stays down: a key held under it was
    // typed when it went down and is not typed again when the newer one goes up.
    if (lastKeyPressed != 0 && keyState.contains(lastKeyPressed) && keyState[lastKeyPressed] != 0) {
        if (now > keyRepeatTime) {
            keyRepeatTime = now + KEY_REPEAT_MS;
            return lastKeyPressed;
        }
        return 0;
    }
    lastKeyPressed = 0;
    return 0;
}

std::string readTypedKeyText()
{
    int32_t code = readTypedKey();
    if (code == 0) return {};
    return std::string(1, static_cast<char>(code % 256));
}

void beginTypedInput(int32_t openingKey)
{
    drainEvents();
    int32_t stale = 0;
    while (stale < pressCount && pendingPresses[stale].frame < platform.framesPresented) ++stale;
    dropOldestPresses(stale);
    dropPressesThrough(openingKey);
    lastKeyPressed = 0;
}

bool pressMayAct(int32_t code)
{
    if (!spaceWaitsForRelease || !keyPressUsed.contains(code)) return true;
    if (keyPressUsed[code] != 0) return false;
    // A code that no held key gives (a key whose low eight bits read as it) marks nothing: only
    // the release of a held key could clear the mark.
    if (keyState[code] != 0) keyPressUsed[code] = 1;
    return true;
}
