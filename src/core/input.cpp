// keyState from SDL's queue, key presses with repeat, and the walking view's key actions.
#include "core/input.hpp"

#include <SDL.h>

#include "console/console.hpp"
#include "core/state.hpp"
#include "core/text.hpp"
#include "menu/game_menu.hpp"
#include "platform/clock.hpp"
#include "script/script_file.hpp"

namespace {

void setHeld(int code, bool held)
{
    if (keyState.contains(code)) keyState[code] = held ? -1 : 0;
}

void drainEvents()
{
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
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
        default: break;  // the window's close request too: the game ends only by its own exits
        }
    }
}

bool held(int code)
{
    return pollInput(code) != 0;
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

void applyKeyActions()
{
    blockedDirection = 0;
    playState = 2;
    WorldObject& player = objects[PLAYER_ROW];
    player.motion = 0;

    struct ArrowRule {
        int first, second, motion;
    };
    // Later rules overwrite earlier ones: up with down gives 7, left with right gives 8.
    static const ArrowRule ARROW_RULES[] = {
        {KEY_UP, 0, 6},          {KEY_DOWN, 0, 7},         {KEY_RIGHT, 0, 9},       {KEY_LEFT, 0, 8},
        {KEY_UP, KEY_RIGHT, 11}, {KEY_DOWN, KEY_LEFT, 12}, {KEY_DOWN, KEY_RIGHT, 13}, {KEY_UP, KEY_LEFT, 10},
    };
    for (const ArrowRule& rule : ARROW_RULES) {
        if (held(rule.first) && (rule.second == 0 || held(rule.second))) {
            actionCooldown = 0;
            player.motion = rule.motion;
        }
    }

    if (held(KEY_SPACE) && actionCooldown == 0) {
        actionCooldown = ACTION_COOLDOWN_FRAMES;
        int32_t t = contactObject;
        if (objects.contains(t) && objects[t].scriptEntry != 0) {
            int32_t entry = objects[t].scriptEntry;
            scriptObject = t;
            addConsoleMessage("Script" + formatInt(entry) + " called from :" + formatInt(t));
            runScript(entry);
        }
    }
    if (actionCooldown > 0) --actionCooldown;
    if (held(KEY_ESCAPE) && actionCooldown == 0) {
        actionCooldown = ACTION_COOLDOWN_FRAMES;
        gameMenu();
    }
    if (held(KEY_BACKQUOTE) && actionCooldown == 0) {
        actionCooldown = ACTION_COOLDOWN_FRAMES;
        runDeveloperConsole();
    }
}
