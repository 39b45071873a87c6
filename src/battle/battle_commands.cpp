// Attack, Defend, the magic and item menus, and the enemy and member pickers with their cursor.
#include "battle/battle_commands.hpp"

#include <algorithm>
#include <cstdint>
#include <string>

#include "battle/attack_blocks.hpp"
#include "battle/battle_screen.hpp"
#include "battle/formulas.hpp"
#include "core/files.hpp"
#include "core/frame.hpp"
#include "core/input.hpp"
#include "core/inventory.hpp"
#include "core/state.hpp"
#include "core/text.hpp"
#include "render/image.hpp"
#include "render/map_view.hpp"
#include "render/text.hpp"
#include "script/executor.hpp"
#include "sound/sound_effects.hpp"

namespace {

// Keys as readKeyText gives them: the code's low eight bits, so any key sharing them acts alike.
constexpr int32_t TEXT_UP = 17;
constexpr int32_t TEXT_DOWN = 18;
constexpr int32_t TEXT_RIGHT = 19;
constexpr int32_t TEXT_LEFT = 20;
constexpr int32_t TEXT_BACKSPACE = 8;
constexpr int32_t TEXT_ESCAPE = 27;
constexpr int32_t TEXT_SPACE = 32;

constexpr int32_t STRIKE_COLOUR = 31;
constexpr int32_t HEAL_COLOUR = 2;
constexpr int32_t CHOICE_COLOUR = 2;
constexpr int32_t LIST_COLOUR = 0;
constexpr int32_t LAST_ITEM_ROW = 30;
constexpr int32_t MAGIC_PAGE = 5;
constexpr int32_t REFUSED_COLOUR = 31;
// "battlecues, 1": a spell's name takes this many characters of its row before its cost.
constexpr int32_t SPELL_NAME_WIDTH = 12;
// The lines of a block searched for its cost: a block longer than that shows none.
constexpr int32_t COST_SEARCH_LINES = 400;

int32_t readMenuKey()
{
    return charCode(readKeyText(), 1);
}

void clearCursor()
{
    for (int field = 1; field <= 5; ++field) *objectField(CURSOR_ROW, field) = 0;
}

void cursorOnFigure(int32_t figure)
{
    copyFigurePosition(figure, CURSOR_ROW);
    objects[CURSOR_ROW].sprite = CURSOR_SPRITE;
}

// The magic menu's cursor figure stands right of the highlighted name, level with its text row,
// wherever the camera is. With no block to choose it stands by the first row of the list.
void cursorBesideName(int32_t row, const std::string& name)
{
    int32_t w = 0, h = 0;
    getScreenSize(w, h);
    const long long rowY = roundToInt(12.0 * row - 168 + h / 4.0 + 50);
    const long long screenX = 2LL * (GLYPH_ADVANCE * static_cast<long long>(textLength(leftText(name, 45))) + 10);
    const long long screenY = 2 * rowY - 12;
    const long long worldX = screenX - PvPVarX, worldY = screenY - PvPVarY;
    auto floorCell = [](long long v) { return v >= 0 ? v / CELL_SIZE : -((-v + CELL_SIZE - 1) / CELL_SIZE); };
    WorldObject& cursor = objects[CURSOR_ROW];
    cursor.cellX = static_cast<int32_t>(floorCell(worldX));
    cursor.offsetX = static_cast<int32_t>(worldX - floorCell(worldX) * CELL_SIZE);
    cursor.cellY = static_cast<int32_t>(floorCell(worldY));
    cursor.offsetY = static_cast<int32_t>(worldY - floorCell(worldY) * CELL_SIZE);
    cursor.sprite = CURSOR_SPRITE;
}

bool enemyOut(int32_t t)
{
    return enemies[t].alive == 0;
}

}  // namespace

bool memberOut(int32_t t)
{
    return party[t].knockedOut == 1;
}

namespace {

// A member the revive cannot be given to while knockouts are on: one standing, or no member.
bool memberStanding(int32_t t)
{
    return party[t].knockedOut != 1 || party[t].present != 1;
}

// What a picker adds to the base rules with "battlecues, 1": where it starts, whom it refuses
// (null: nobody), and whether it names the member under the cursor (members on one tile share a
// place, and the cursor alone cannot tell them apart).
struct PickCues {
    int32_t start = 1;
    bool (*refuse)(int32_t) = nullptr;
    bool nameTarget = false;
};

bool hitPointsFull(int32_t t)
{
    return party[t].hp >= party[t].maxHp;
}

bool magicPointsFull(int32_t t)
{
    return party[t].mp >= party[t].maxMp;
}

// The share of its points a member has left; a maximum of 0 or less counts as full.
double shareLeft(int32_t t, HealKind kind)
{
    const PartyMember& member = party[t];
    const double value = kind == HEAL_MAGIC_POINTS ? member.mp : member.hp;
    const double maximum = kind == HEAL_MAGIC_POINTS ? member.maxMp : member.maxHp;
    return maximum > 0 ? value / maximum : 1.0;
}

}  // namespace

int32_t neediestMember(HealKind kind)
{
    int32_t best = 0;
    for (int32_t t = 1; t <= 3; ++t) {
        if (party[t].present != 1 || memberOut(t)) continue;
        if (best == 0 || shareLeft(t, kind) < shareLeft(best, kind)) best = t;
    }
    return best == 0 ? 1 : best;
}

namespace {

// The pickers' loop over rows 1 to 3: up and left go forward, down and right go backward (and
// the skipping of rows that cannot be chosen stays backward from then on), space chooses,
// backspace and escape cancel.
int32_t pickTarget(bool (*out)(int32_t), int32_t (*figureOf)(int32_t), bool fullScreen, const PickCues& cues = {})
{
    if (out(1) && out(2) && out(3)) {
        clearCursor();
        return 0;
    }
    int32_t t = cues.start;
    int32_t refused = 0;  // the member a choice was last refused for, while the cursor stays on it
    bool backward = false;
    for (;;) {
        const int32_t k = readMenuKey();
        bool chosen = k == TEXT_SPACE && pressMayAct(KEY_SPACE);
        if (chosen && cues.refuse && cues.refuse(t)) {
            chosen = false;
            refused = t;
            playEventSound(EVENT_CANCEL);
        }
        if (k == TEXT_DOWN || k == TEXT_RIGHT || k == TEXT_UP || k == TEXT_LEFT) playEventSound(EVENT_CURSOR);
        if (chosen) playEventSound(EVENT_CONFIRM);
        if (k == TEXT_DOWN || k == TEXT_RIGHT) {
            --t;
            backward = true;
        } else if (k == TEXT_UP || k == TEXT_LEFT) {
            ++t;
        } else if (k == TEXT_BACKSPACE || k == TEXT_ESCAPE) {
            playEventSound(EVENT_CANCEL);
            clearCursor();
            return 0;
        }
        if (t == 0) t = 3;
        if (t == 4) t = 1;
        while (out(t)) {
            t += backward ? -1 : 1;
            if (t == 0) t = 3;
            if (t == 4) t = 1;
        }
        if (refused != t) refused = 0;
        cursorOnFigure(figureOf(t));
        redrawScene();
        if (cues.nameTarget) {
            const std::string name = trimRight(fixedTextValue(party[t].name));
            drawTextOverObject(figureOf(t), refused == t ? name + ": full" : name, REFUSED_COLOUR);
        }
        drawDialoguePanel();
        if (fullScreen) {
            drawBattleStates();
            drawCommandMenu();
        }
        presentFrame();
        if (chosen) {
            clearCursor();
            return t;
        }
    }
}

int32_t enemyFigure(int32_t t)
{
    return enemies[t].objectRow;
}

int32_t memberFigure(int32_t t)
{
    return party[t].objectRow;
}

}  // namespace

bool memberAttack(int32_t m)
{
    const int32_t t = chooseEnemyTarget();
    if (t == 0) return false;
    party[m].gauge = 0;
    Enemy& enemy = enemies[t];
    const long long damage = static_cast<long long>(attackRoll(party[m].attack)) - enemy.defence;
    const int32_t figure = enemy.objectRow;
    lungeAt(party[m].objectRow, figure, 15);

    playEventSound(damage <= 0 ? EVENT_MISS : EVENT_HIT);
    if (battleCues) {
        // The blow's own number, or "Missed", stays over the enemy as an enemy's stays over a
        // member; a blow that removes the enemy shows all of it, and the figure goes after.
        if (damage <= 0) {
            pushBattleLog("Missed");
        } else if (damage > enemy.hp) {
            enemy.hp = 0;
            enemy.alive = 0;
            playEventSound(EVENT_DEFEATED);
        } else {
            enemy.hp = static_cast<int32_t>(enemy.hp - damage);
        }
        showTextOverFor(figure, damage <= 0 ? "Missed" : std::to_string(damage), STRIKE_COLOUR, BLOW_NUMBER_FRAMES);
        return true;
    }
    if (damage <= 0) {
        pushBattleLog("Missed");
        redrawScene();
        drawTextOverObject(figure, "Missed", STRIKE_COLOUR);
        drawDialoguePanel();
        presentFrame();
        overlayStep();
        showNumberFor(figure, "Missed", 0);
    } else if (damage > enemy.hp) {
        // The number shown is what the blow had left over after the enemy's last hit points.
        const long long shown = damage - enemy.hp;
        enemy.hp = 0;
        enemy.alive = 0;
        playEventSound(EVENT_DEFEATED);
        redrawScene();
        drawTextOverObject(figure, std::to_string(shown), STRIKE_COLOUR);
        drawDialoguePanel();
        overlayStep();
        presentFrame();
    } else {
        // A blow that leaves exactly 0 keeps the enemy in the battle until a later hit.
        enemy.hp = static_cast<int32_t>(enemy.hp - damage);
        redrawScene();
        drawTextOverObject(figure, std::to_string(damage), STRIKE_COLOUR);
        drawDialoguePanel();
        overlayStep();
        presentFrame();
        showNumberFor(figure, std::to_string(damage), 0);
    }
    return true;
}

void defend(int32_t m)
{
    const int32_t shown = healHp(m, roundToInt(0.15 * party[m].maxHp));
    redrawScene();
    drawTextOverObject(party[m].objectRow, formatInt(shown), HEAL_COLOUR);
    drawDialoguePanel();
    // "battlecues, 1": the command column stays on screen through the half second.
    if (battleCues) overlayStep();
    presentFrame();
    pauseFor(0.5);
}

int32_t magicMenu(int32_t& m)
{
    int32_t sel = 1;
    for (;;) {
        const int32_t k = readMenuKey();
        if (k == TEXT_DOWN || k == TEXT_UP) playEventSound(EVENT_CURSOR);
        if (k == TEXT_SPACE && pressMayAct(KEY_SPACE)) {
            playEventSound(EVENT_CONFIRM);
            if (runBattleScript(m, sel) == 1) {
                clearCursor();
                return 1;
            }
        } else if (k == TEXT_DOWN) {
            if (sel < INT32_MAX) ++sel;
        } else if (k == TEXT_UP) {
            if (sel > INT32_MIN) --sel;
        } else if (k == TEXT_BACKSPACE || k == TEXT_ESCAPE) {
            playEventSound(EVENT_CANCEL);
            // The cursor figure stays where it is until something else clears its row.
            return 0;
        }
        if (sel == 0) sel = 1;
        const int32_t n = countUsableAttacks(m);
        if (sel > n) sel = n;

        const long long page = (static_cast<long long>(sel) - 1) / MAGIC_PAGE * MAGIC_PAGE;
        const bool listed = sel >= 1;
        // "battlecues, 1": the list's colour shows the choice; the cursor figure beside it would
        // read as a stray bracket. The caster and its magic points stand over the list.
        if (!battleCues)
            cursorBesideName(listed ? static_cast<int32_t>(13 + (sel - page)) : 14, listed ? attackName(m, sel) : "");
        redrawScene();
        drawDialoguePanel();
        if (battleCues && party.contains(m))
            showTextRow(13, trimRight(fixedTextValue(party[m].name)) + "   MP " + formatInt(party[m].mp) + "/" +
                                formatInt(party[m].maxMp), LIST_COLOUR);
        drawMagicList(m, sel);
        presentFrame();
    }
}

int32_t countUsableAttacks(int32_t m)
{
    const int32_t level = party.contains(m) ? party[m].level : 0;
    // The count never passes the level, so it stops looking there.
    int32_t i = 0;
    std::string name;
    while (name != END_OF_BLOCK && i < level) {
        ++i;
        name = attackName(m, i);
    }
    if (level < i) i = level;
    // A level of -2147483648 (only a save file holds such a thing) stays at the end of the range.
    return static_cast<int32_t>(std::max<long long>(static_cast<long long>(i) - 1, INT32_MIN));
}

int32_t attackCost(int32_t m, int32_t n)
{
    if (!party.contains(m)) return -1;
    const std::string who = trimLeft(trimRight(fixedTextValue(party[m].name)));
    BlockCursor cursor;
    for (int32_t line = 1; line <= COST_SEARCH_LINES; ++line) {
        int32_t k = line;
        bool pastEnd = false;
        const std::string field = toLowerAscii(trimLeft(trimRight(sectionScriptLine(who, n, k, pastEnd, &cursor))));
        if (field == toLowerAscii(END_OF_BLOCK) || pastEnd) return -1;
        if (wordOf(field, 1) == "prerequisite") return std::max(0, roundToInt(parseNumber(wordOf(field, 2))));
    }
    return -1;
}

void drawMagicList(int32_t m, int32_t sel)
{
    const long long page = (static_cast<long long>(sel) - 1) / MAGIC_PAGE * MAGIC_PAGE;
    // "battlecues, 1": only the blocks the member can choose now are listed (by the base rule the
    // page shows the blocks of higher levels too, which the cursor never reaches).
    const int32_t usable = battleCues ? countUsableAttacks(m) : INT32_MAX;
    for (int32_t i = 1; i <= MAGIC_PAGE; ++i) {
        // A page past the ends of the block numbers has no names to show.
        const long long number = page + i;
        std::string name = number >= INT32_MIN && number <= INT32_MAX ? attackName(m, static_cast<int32_t>(number)) : "";
        if (name == END_OF_BLOCK || number > usable) name.clear();
        // "battlecues, 1": each name with what it costs, when its block says.
        if (battleCues && !name.empty()) {
            const int32_t cost = attackCost(m, static_cast<int32_t>(number));
            if (cost >= 0) {
                const int32_t width = std::max(SPELL_NAME_WIDTH, textLength(name) + 1);
                name += std::string(static_cast<size_t>(width - textLength(name)), ' ') + formatInt(cost) + " MP";
            }
        }
        showTextRow(13 + i, name, number == sel ? CHOICE_COLOUR : LIST_COLOUR);
    }
}

int32_t nextItemRow(int32_t from, int32_t step)
{
    for (int32_t i = from + step; i >= 0 && i <= LAST_ITEM_ROW; i += step)
        if (!isFreeItemRow(i)) return i;
    return from;
}

int32_t itemMenu()
{
    // "hideemptyitems, 1": the list holds only the rows with an item, and opens on the first, so
    // that the chosen line always shows a name; a free row would otherwise be chosen unseen and
    // space on it would end the member's turn with nothing used.
    const bool onlyItems = emptyItemsHidden;
    int32_t sel = onlyItems && isFreeItemRow(0) ? nextItemRow(0, 1) : 0;
    for (;;) {
        const int32_t k = readMenuKey();
        if (k == TEXT_ESCAPE || k == TEXT_SPACE || k == TEXT_UP || k == TEXT_DOWN)
            playEventSound(k == TEXT_ESCAPE ? EVENT_CANCEL : k == TEXT_SPACE ? EVENT_CONFIRM : EVENT_CURSOR);
        if (k == TEXT_ESCAPE) return 1;
        if (k == TEXT_UP) sel = onlyItems ? nextItemRow(sel, -1) : sel > 0 ? sel - 1 : sel;
        if (k == TEXT_DOWN) sel = onlyItems ? nextItemRow(sel, 1) : sel < LAST_ITEM_ROW ? sel + 1 : sel;
        if (k == TEXT_SPACE && pressMayAct(KEY_SPACE)) {
            // Space ends the menu whether or not the row holds an item.
            const ItemUse use = isFreeItemRow(sel) ? ItemUse{} : useItem(sel);
            // "battlewait, 1": a member picker left with escape goes back to the list.
            if (use.cancelled && battleWaits) continue;
            // "battlecues, 1": the amount given stays over the member (by the base rule it is
            // drawn but never shown).
            if (battleCues && use.member != 0)
                showTextOverFor(party[use.member].objectRow, formatInt(use.shown), HEAL_COLOUR, BLOW_NUMBER_FRAMES);
            return 0;
        }
        // The chosen row is the top line, with the next five rows of the table (of the rows with
        // an item, with the line) under it.
        redrawScene();
        drawDialoguePanel();
        int32_t i = sel;
        for (int32_t line = 0; line <= 5 && i <= LAST_ITEM_ROW; ++line) {
            showTextRow(13 + line, fixedTextValue(items[i].name), i == sel ? CHOICE_COLOUR : LIST_COLOUR);
            const int32_t next = onlyItems ? nextItemRow(i, 1) : i + 1;
            if (next == i) break;
            i = next;
        }
        presentFrame();
    }
}

bool itemListEmpty()
{
    return emptyItemsHidden && isFreeItemRow(0) && nextItemRow(0, 1) == 0;
}

int32_t chooseEnemyTarget()
{
    return pickTarget(enemyOut, enemyFigure, true);
}

int32_t chooseMemberTarget()
{
    return chooseHealTarget(HEAL_HIT_POINTS);
}

int32_t chooseHealTarget(HealKind kind)
{
    if (!battleCues) return pickTarget(memberOut, memberFigure, false);
    PickCues cues;
    cues.start = neediestMember(kind);
    cues.refuse = kind == HEAL_MAGIC_POINTS ? magicPointsFull : hitPointsFull;
    cues.nameTarget = true;
    return pickTarget(memberOut, memberFigure, false, cues);
}

int32_t chooseKnockedOutMember()
{
    PickCues cues;
    cues.nameTarget = battleCues;
    return pickTarget(memberStanding, memberFigure, false, cues);
}
