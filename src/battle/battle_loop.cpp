// runBattle's pass in its fixed order, the gauge rule, enemy timers, and the battle's keys.
#include "battle/battle_loop.hpp"

#include "battle/battle_commands.hpp"
#include "battle/battle_end.hpp"
#include "battle/battle_screen.hpp"
#include "battle/enemy_blocks.hpp"
#include "battle/knockouts.hpp"
#include "console/console.hpp"  // the console and the battle open each other
#include "core/frame.hpp"
#include "core/input.hpp"
#include "core/state.hpp"
#include "render/map_view.hpp"
#include "render/text.hpp"
#include "render/weather.hpp"
#include "sound/sound_effects.hpp"

namespace {

constexpr int32_t MEMBER_MARKER_ROW = MARKER_ROW_BASE - 1;

enum BattleCommand { COMMAND_ATTACK = 1, COMMAND_DEFEND = 2, COMMAND_MAGIC = 3, COMMAND_ITEM = 4 };

bool ready(int32_t m)
{
    return party[m].ready == 1;
}

// Right, left, up and down: the highlight moves to a ready member, the command within 1 to 4.
void moveHighlight(int32_t key)
{
    if (key == KEY_RIGHT || key == KEY_LEFT || key == KEY_UP || key == KEY_DOWN) playEventSound(EVENT_CURSOR);
    switch (key) {
    case KEY_RIGHT:
        if (selectedMember == 1) {
            if (ready(2)) selectedMember = 2;
            else if (ready(3)) selectedMember = 3;
        } else if (selectedMember == 2 && ready(3)) {
            selectedMember = 3;
        }
        break;
    case KEY_LEFT:
        if (selectedMember == 3) {
            if (ready(2)) selectedMember = 2;
            else if (ready(1)) selectedMember = 1;
        } else if (selectedMember == 2 && ready(1)) {
            selectedMember = 1;
        }
        break;
    case KEY_UP:
        if (selectedCommand > 1) --selectedCommand;
        break;
    case KEY_DOWN:
        if (selectedCommand < 4) ++selectedCommand;
        break;
    default: break;
    }
}

// After an action the first ready member takes the highlight; when none is ready, the next
// member to become ready will.
void afterAction(BattleRun& run)
{
    run.autoSelectPending = 1;
    for (int32_t m = 1; m <= 3; ++m) {
        if (!ready(m)) continue;
        selectedMember = m;
        run.autoSelectPending = 0;
        return;
    }
}

// "battlewait, 1": a command left with backspace or escape gives the member its turn back: it is
// ready again on its command column, with the highlight, and time still stands.
void giveTurnBack(int32_t m)
{
    party[m].ready = 1;
    selectedMember = m;
}

// The action of the highlighted member on space. Its turn is taken before the command runs, so a
// cancelled command still costs it: it keeps its gauge and becomes ready when the gauge next
// passes 100 (with "battlewait, 1" it gets the turn back instead).
void memberAction(BattleRun& run)
{
    const int32_t m = selectedMember;
    party[m].ready = 0;
    // The extra tick. With "battlewait, 1" the command is still open while it is given, so time
    // stands for this tick too (and opening and leaving a menu cannot fill anybody's gauge).
    if (!battleWaits) memberTick(run);
    switch (selectedCommand) {
    case COMMAND_ATTACK:
        if (!memberAttack(m) && battleWaits) {
            giveTurnBack(m);
            break;
        }
        if (party[selectedMember].gauge == 0) party[selectedMember].ready = 0;
        afterAction(run);
        break;
    case COMMAND_DEFEND:
        party[m].ready = 0;
        party[m].gauge = 0;
        defend(m);
        afterAction(run);
        break;
    case COMMAND_MAGIC:
        // The block acts for whoever is highlighted as each of its lines runs.
        if (magicMenu(selectedMember) == 1) {
            party[selectedMember].ready = 0;
            party[selectedMember].gauge = 0;
            afterAction(run);
        } else if (battleWaits) {
            giveTurnBack(m);
        }
        break;
    case COMMAND_ITEM:
        if (itemMenu() == 0) {
            party[m].ready = 0;
            party[m].gauge = 0;
            afterAction(run);
        } else if (battleWaits) {
            giveTurnBack(m);
        }
        break;
    default: break;
    }
}

// With knockouts on, members with no hit points left are knocked out; when the highlighted one
// falls, the highlight goes on as after an action.
void applyKnockouts(BattleRun& run)
{
    for (int32_t m = 1; m <= 3; ++m) {
        if (!hasFallen(m)) continue;
        knockOutMember(m);
        if (m == selectedMember) afterAction(run);
    }
}

void enemyTicks(BattleRun& run)
{
    for (int32_t e = 1; e <= 3; ++e) {
        Enemy& enemy = enemies[e];
        if (enemy.alive != 1 || enemy.hp <= 0) continue;
        enemy.actionCounter = static_cast<int32_t>(static_cast<uint32_t>(enemy.actionCounter) + 1u);
        if (enemy.actionCounter > enemy.actionInterval) {
            enemy.actionCounter = 0;
            enemyAction(e);
            applyKnockouts(run);
        }
    }
}

// Member 1's marker follows its figure on every pass.
void placeMemberMarker()
{
    if (party[1].knockedOut != 0) return;
    const int32_t figure = party[1].objectRow;
    if (!objects.contains(figure)) return;
    copyFigurePosition(figure, MEMBER_MARKER_ROW);
    objects[MEMBER_MARKER_ROW].sprite = MARKER_SPRITE;
}

// "battlewait, 1": true while a member's command is open. A command opens on the pass whose tick
// makes its member ready, when its command column shows, and stays open through everything the
// member does with it (moving the highlight, the magic and item lists, the target pickers) until
// the command is given: the target chosen, the spell's block run, the item used. Leaving a list
// or picker with backspace or escape keeps it open (the member is ready again). While any
// member's command is open, no gauge fills and no enemy counts towards its action.
bool timeHeld()
{
    if (!battleWaits) return false;
    for (int32_t m = 1; m <= 3; ++m)
        if (party[m].present == 1 && party[m].knockedOut != 1 && party[m].ready == 1) return true;
    return false;
}

// "battlecues, 1": the highlight never stays on a member who is not ready while another one is
// (by the base rule a list left with escape leaves it there, and no column shows it): it goes to
// the first ready member, as after an action.
void keepHighlightOnReady(BattleRun& run)
{
    if (!battleCues || ready(selectedMember)) return;
    for (int32_t m = 1; m <= 3; ++m) {
        if (!ready(m)) continue;
        selectedMember = m;
        run.autoSelectPending = 0;
        return;
    }
}

void drawMapView()
{
    updateVisibleRange();
    drawMap();
    drawObjects();
    applyWeather();
}

}  // namespace

void memberTick(BattleRun& run)
{
    for (int32_t m = 1; m <= 3; ++m) {
        PartyMember& member = party[m];
        if (member.present != 1 || member.knockedOut != 0) continue;
        member.gauge = static_cast<int32_t>(static_cast<uint32_t>(member.gauge) + 1u);
        if (member.gauge <= GAUGE_LIMIT) continue;
        if (run.autoSelectPending == 1) {
            selectedMember = m;
            run.autoSelectPending = 0;
        }
        member.gauge = member.gaugeStart;
        member.ready = 1;
    }
}

void battleKeyStep(BattleRun& run)
{
    const int32_t read = readKeyPress();
    // A code read on two passes in a row (a held key repeating on the very next pass) counts once.
    const int32_t key = read == run.lastBattleKey ? 0 : read;
    run.lastBattleKey = read;
    if (key == KEY_SPACE) {
        if (ready(selectedMember) && pressMayAct(KEY_SPACE)) {
            // "hideemptyitems, 1": an empty Item list is refused before it opens, so that the
            // member keeps its turn and the command menu stays as it was.
            if (selectedCommand == COMMAND_ITEM && itemListEmpty()) {
                playEventSound(EVENT_CANCEL);
            } else {
                playEventSound(EVENT_CONFIRM);
                memberAction(run);
            }
        }
    } else {
        moveHighlight(key);
    }
    drawMapView();
}

void animationKeyStep()
{
    const int32_t key = readKeyPress();
    if (key == KEY_BACKQUOTE) {
        runDeveloperConsole();
        return;
    }
    moveHighlight(key);
}

void runBattle(int32_t& result)
{
    BattleRun run;
    prepareBattleStats();
    selectedMember = 1;
    selectedCommand = 1;
    // Members 2 and 3 and the enemies start with what the previous battle left them.
    if (party[1].knockedOut == 0) party[1].ready = 1;

    for (;;) {
        applyKnockouts(run);
        if (!timeHeld()) {
            enemyTicks(run);
            memberTick(run);
        }
        battleKeyStep(run);
        if (checkBattleEnd(result)) return;
        keepHighlightOnReady(run);
        placeMemberMarker();
        redrawScene();
        drawDialoguePanel();
        drawBattleStates();
        drawCommandMenu();
        presentFrame();
    }
}
