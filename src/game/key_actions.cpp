// Arrows, activation, the in-game menu and the console from the walking view, with the cooldown
// that keeps space, escape and backquote from acting every frame. Called by the main loop's pass.
#include "game/key_actions.hpp"

#include "console/console.hpp"
#include "core/console_history.hpp"
#include "core/input.hpp"
#include "core/state.hpp"
#include "core/text.hpp"
#include "menu/game_menu.hpp"
#include "script/script_file.hpp"

namespace {

bool held(int code)
{
    return pollInput(code) != 0;
}

}  // namespace

void applyKeyActions()
{
    // A game loaded since the last pass (title menu, console, a script's menu) gets its
    // `afterload` entry here, once the screen that loaded it has closed and before any key acts.
    if (afterLoadPending != 0) {
        const int32_t entry = afterLoadPending;
        afterLoadPending = 0;
        runScript(entry);
    }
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

    // With "waitrelease, 1" a press of space takes this step once, whatever the cooldown, and
    // the key must go up before it takes it again; the cooldown it sets still holds escape and
    // backquote back as before.
    const bool spaceActs =
        held(KEY_SPACE) && (spaceWaitsForRelease ? pressMayAct(KEY_SPACE) : actionCooldown == 0);
    if (spaceActs) {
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
