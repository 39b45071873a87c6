// Arrows, activation, the in-game menu and the console from the walking view, with the cooldown
// that keeps space, escape and backquote from acting on every frame.
#include "game/key_actions.hpp"

#include "console/console.hpp"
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
