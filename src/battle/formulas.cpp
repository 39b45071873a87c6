// Attack rolls and the three miss rules, enemy actions, the heals of attack blocks and items.
// Called by the battle commands, the members' and enemies' attack blocks and the in-game menu.
#include "battle/formulas.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "battle/battle_commands.hpp"
#include "battle/battle_screen.hpp"
#include "battle/knockouts.hpp"
#include "core/frame.hpp"
#include "core/inventory.hpp"
#include "core/random.hpp"
#include "core/state.hpp"
#include "core/text.hpp"
#include "render/map_view.hpp"
#include "render/text.hpp"
#include "sound/sound_effects.hpp"

namespace {

constexpr int32_t UNITS_PER_CELL = 20;  // an enemy's walk counts a 40-pixel cell as 20 units
constexpr int32_t STRIKE_FRAMES = 41;
constexpr int32_t ENEMY_TEXT_COLOUR = 31;
constexpr int32_t HEAL_TEXT_COLOUR = 2;
// "battlecues, 1": frames a blow of an attack block shows its number (the block's own pause, when
// one follows, shows it on).
constexpr int32_t BLOCK_BLOW_FRAMES = 24;
// Draws of the victim before an action gives up drawing and takes the first present member.
constexpr int32_t VICTIM_DRAWS = 1000;

// A real truncated toward zero, held within int32.
int32_t truncateToInt32(double value)
{
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

int32_t figureOfMember(int32_t m)
{
    return party.contains(m) ? party[m].objectRow : 0;
}

// An axis of a figure in walk units: cell x 20 + offset. A row outside the table stands at 0.
long long unitPosition(int32_t row, bool vertical)
{
    if (!objects.contains(row)) return 0;
    const WorldObject& o = objects[row];
    return vertical ? static_cast<long long>(o.cellY) * UNITS_PER_CELL + o.offsetY
                    : static_cast<long long>(o.cellX) * UNITS_PER_CELL + o.offsetX;
}

// Places a figure at a point of the walk: cell = v div 20 and offset = v mod 20, both truncating.
void placeInUnits(int32_t row, float x, float y)
{
    if (!objects.contains(row)) return;
    WorldObject& o = objects[row];
    const int32_t vx = truncateToInt32(x), vy = truncateToInt32(y);
    o.cellX = vx / UNITS_PER_CELL;
    o.offsetX = vx % UNITS_PER_CELL;
    o.cellY = vy / UNITS_PER_CELL;
    o.offsetY = vy % UNITS_PER_CELL;
}

// A member an enemy can strike: any present one, and with knockouts on only those standing.
bool canBeStruck(int32_t m)
{
    return party[m].present != 0 && !(knockoutsOn != 0 && party[m].knockedOut == 1);
}

// A member an enemy's own block can strike: as above, and with knockouts on not one whose hit
// points are already gone (it is knocked out as soon as the action ends).
bool canBeStruckByBlock(int32_t m)
{
    return canBeStruck(m) && !hasFallen(m);
}

// The victim of an enemy action: a member drawn at random among those it can strike; 0 when
// there is none.
int32_t chooseVictim(bool (*eligible)(int32_t))
{
    int32_t firstPresent = 0;
    for (int32_t m = 3; m >= 1; --m)
        if (eligible(m)) firstPresent = m;
    if (firstPresent == 0) return 0;
    for (int32_t draw = 0; draw < VICTIM_DRAWS; ++draw) {
        const int32_t t = 1 + static_cast<int32_t>(std::floor(randomUnit() * 3));
        if (eligible(t)) return t;
    }
    return firstPresent;
}

// One heal amount of "healthis": the member's attack over twice a random number. A random
// number of exactly 0 would divide by zero: that heal reaches the maximum.
int32_t blockHealAmount(int32_t m)
{
    const double r = randomUnit();
    if (r == 0.0) return std::numeric_limits<int32_t>::max();
    return roundToInt((party.contains(m) ? party[m].attack : 0) / (r * 2.0));
}

// Items of a kind below 100 used so far, for the division of the heal amounts.
int32_t itemUseDivisor()
{
    return battleItemUses == 0 ? 1 : battleItemUses;
}

int32_t healCapped(int32_t& value, int32_t maximum, int32_t amount)
{
    const long long sum = static_cast<long long>(value) + amount;
    if (maximum <= sum) {
        value = maximum;
        return 0;
    }
    value = clampToInt32(sum);
    return amount;
}

void redrawBattleFrame()
{
    redrawScene();
    drawDialoguePanel();
    overlayStep();
}

}  // namespace

int32_t attackRoll(int32_t a)
{
    return roundToInt(a + randomUnit() * a * 2.0);
}

namespace {

// An enemy's blow of the given attack on member t: the roll against the member's defence, the
// sound, the damage. Damage alone knocks nobody out: hit points may fall to 0 or below (with
// knockouts on, the battle loop knocks out whoever has none left once the action is over).
// Returns the text shown over the member.
std::string strikeMember(int32_t attack, int32_t t)
{
    const int32_t roll = attackRoll(attack);
    const int32_t d = party[t].defence;
    playEventSound(d < roll ? EVENT_HIT : EVENT_MISS);
    if (!(d < roll)) return "Missed!";
    const long long damage = static_cast<long long>(roll) - d;
    party[t].hp = clampToInt32(party[t].hp - damage);
    return std::to_string(damage);
}

// The blow's text over the struck figure for the frames of a strike.
void showStrikeText(int32_t figure, const std::string& text)
{
    for (int32_t frame = 1; frame <= STRIKE_FRAMES; ++frame) {
        redrawBattleFrame();
        drawTextOverObject(figure, text, ENEMY_TEXT_COLOUR);
        presentFrame();
    }
}

}  // namespace

void enemyAttack(int32_t e)
{
    if (!enemies.contains(e)) return;
    // Nobody to strike: the action is skipped, and the end test of this pass ends the battle.
    const int32_t t = chooseVictim(canBeStruck);
    if (t == 0) return;
    Enemy& enemy = enemies[e];
    const int32_t figure = enemy.objectRow;
    const int32_t victimFigure = figureOfMember(t);

    // The enemy ends on the map cell above its victim.
    const long long ex = unitPosition(figure, false), ey = unitPosition(figure, true);
    const long long px = unitPosition(victimFigure, false);
    const long long py = unitPosition(victimFigure, true) - UNITS_PER_CELL;
    const double dx = static_cast<double>(ex - px), dy = static_cast<double>(ey - py);
    const int32_t distance = roundToInt(std::sqrt(dx * dx + dy * dy));
    const int32_t steps = distance == 0 ? 0 : roundToInt(distance / 6.0);
    const float stepX = distance == 0 ? 0.0f : static_cast<float>(dx / (distance / 6.0));
    const float stepY = distance == 0 ? 0.0f : static_cast<float>(dy / (distance / 6.0));
    float x = static_cast<float>(ex), y = static_cast<float>(ey);

    for (int32_t i = 1; i <= steps; ++i) {
        x -= stepX;
        y -= stepY;
        placeInUnits(figure, x, y);
        redrawBattleFrame();
        presentFrame();
    }

    const std::string text = strikeMember(enemy.attack, t);
    drawTextOverObject(victimFigure, text, ENEMY_TEXT_COLOUR);
    showStrikeText(victimFigure, text);

    for (int32_t i = 1; i <= steps; ++i) {
        x += stepX;
        y += stepY;
        placeInUnits(figure, x, y);
        redrawScene();
        drawTextOverObject(victimFigure, text, ENEMY_TEXT_COLOUR);
        drawDialoguePanel();
        overlayStep();
        presentFrame();
    }
}

int32_t chooseBlockVictim()
{
    return chooseVictim(canBeStruckByBlock);
}

void enemyHurtThis(int32_t e, int32_t t)
{
    // Party row 0 is nobody: a block that has picked no victim strikes nobody.
    if (!enemies.contains(e) || t < 1 || t > party.last) return;
    // The number stays over the member as long as a plain blow's does.
    showStrikeText(figureOfMember(t), strikeMember(enemies[e].attack, t));
}

void enemyHealThis(int32_t e)
{
    if (!enemies.contains(e)) return;
    Enemy& enemy = enemies[e];
    // A random number of exactly 0 would divide by zero: that heal reaches the start hit points.
    // A heal below 0 (a negative attack) heals nothing rather than hurting.
    const double r = randomUnit();
    const long long amount = r == 0.0 ? std::numeric_limits<int32_t>::max() : std::max(0, roundToInt(enemy.attack / (r * 2.0)));
    long long gained = 0;
    if (enemy.hp < enemy.startHp) {
        const long long healed = std::min<long long>(enemy.startHp, static_cast<long long>(enemy.hp) + amount);
        gained = healed - enemy.hp;
        enemy.hp = static_cast<int32_t>(healed);
    }
    playEventSound(EVENT_HEAL);
    const std::string text = std::to_string(gained);
    for (int32_t frame = 1; frame <= STRIKE_FRAMES; ++frame) {
        redrawBattleFrame();
        drawTextOverObject(enemy.objectRow, text, HEAL_TEXT_COLOUR);
        presentFrame();
    }
}

void hurtThis(int32_t m, int32_t t)
{
    if (!enemies.contains(t)) return;
    Enemy& enemy = enemies[t];
    const int32_t roll = attackRoll(party.contains(m) ? party[m].attack : 0);
    // A miss shows "Missed" and then the roll itself; a blow that removes the enemy shows 0.
    long long value = roll;
    playEventSound(roll < enemy.defence ? EVENT_MISS : EVENT_HIT);
    if (battleCues) {
        // "battlecues, 1": "Missed" alone, or the blow's whole number, over the enemy.
        const bool missed = roll < enemy.defence;
        value = static_cast<long long>(roll) - enemy.defence;
        if (!missed && value > enemy.hp) {
            enemy.hp = 0;
            enemy.alive = 0;
            playEventSound(EVENT_DEFEATED);
        } else if (!missed) {
            enemy.hp = clampToInt32(enemy.hp - value);
        }
        showTextOverFor(enemy.objectRow, missed ? "Missed" : std::to_string(value), ENEMY_TEXT_COLOUR, BLOCK_BLOW_FRAMES);
        return;
    }
    if (roll < enemy.defence) {
        drawTextOverObject(enemy.objectRow, "Missed", ENEMY_TEXT_COLOUR);
        overlayStep();
        presentFrame();
    } else {
        overlayStep();
        value = static_cast<long long>(roll) - enemy.defence;
        if (value > enemy.hp) {
            value = 0;
            enemy.hp = 0;
            enemy.alive = 0;
            playEventSound(EVENT_DEFEATED);
        } else {
            enemy.hp = clampToInt32(enemy.hp - value);
        }
    }
    drawTextOverObject(enemy.objectRow, std::to_string(value), ENEMY_TEXT_COLOUR);
    overlayStep();
    presentFrame();
}

void healThis(int32_t m, int32_t t)
{
    if (!party.contains(t)) return;
    const int32_t shown = healHp(t, blockHealAmount(m));
    playEventSound(EVENT_HEAL);
    drawTextOverObject(party[t].objectRow, formatInt(shown), HEAL_TEXT_COLOUR);
    overlayStep();
    // The second heal goes through healHp once, so hit points never pass the maximum.
    healHp(t, blockHealAmount(m));
    presentFrame();
}

int32_t healHp(int32_t m, int32_t amount)
{
    if (!party.contains(m)) return 0;
    return healCapped(party[m].hp, party[m].maxHp, amount);
}

int32_t healMp(int32_t m, int32_t amount)
{
    if (!party.contains(m)) return 0;
    return healCapped(party[m].mp, party[m].maxMp, amount);
}

ItemUse useItem(int32_t slot)
{
    if (!items.contains(slot)) return {};
    const int32_t kind = items[slot].kind;

    struct ItemHeal {
        int32_t kind;
        double strength;
        bool magic;
    };
    static const ItemHeal HEALS[] = {
        {1, 100, false},  {2, 1000, false}, {3, 10000, false}, {11, 10, true},
        {12, 100, true},  {13, 1000, true}, {14, 10000, true},
    };
    for (const ItemHeal& heal : HEALS) {
        if (heal.kind != kind) continue;
        // The item is spent only once a member is chosen: a cancelled picker keeps it, and
        // nothing reaches the unused party row 0.
        const int32_t t = chooseHealTarget(heal.magic ? HEAL_MAGIC_POINTS : HEAL_HIT_POINTS);
        if (t == 0) return {true, 0, 0};
        battleItemUses = static_cast<int32_t>(static_cast<uint32_t>(battleItemUses) + 1u);
        takeItem(slot);
        const int32_t amount = roundToInt(heal.strength / itemUseDivisor());
        const int32_t shown = heal.magic ? healMp(t, amount) : healHp(t, amount);
        playEventSound(EVENT_HEAL);
        // Not presented here: the amount shows only if the caller presents before redrawing.
        redrawScene();
        drawTextOverObject(party[t].objectRow, formatInt(shown), HEAL_TEXT_COLOUR);
        return {false, t, shown};
    }

    if (kind == 31) {
        // With knockouts on the revive is given to a knocked-out member and stands it up with a
        // tenth of its maximum hit points (at least 1); otherwise it restores magic points, a
        // tenth of the member's maximum hit points, to a member who is standing.
        const bool raising = knockoutsOn != 0;
        const int32_t t = raising ? chooseKnockedOutMember() : chooseHealTarget(HEAL_MAGIC_POINTS);
        if (t == 0) return {true, 0, 0};
        battleItemUses = static_cast<int32_t>(static_cast<uint32_t>(battleItemUses) + 1u);
        takeItem(slot);
        int32_t shown = 0;
        if (raising) {
            shown = std::max(1, roundToInt(0.1 * party[t].maxHp));
            reviveMember(t, shown);
        } else {
            shown = healMp(t, roundToInt(0.1 * party[t].maxHp));
            party[t].knockedOut = 0;
        }
        playEventSound(EVENT_HEAL);
        const int32_t figure = party[t].objectRow;
        if (objects.contains(figure)) {
            const WorldObject& o = objects[figure];
            playEffect(o.cellX, clampToInt32(static_cast<long long>(o.cellY) - 1), o.offsetX, o.offsetY,
                       REVIVE_FIRST_SPRITE, REVIVE_LAST_SPRITE);
        }
        for (int frame = 1; frame <= 5; ++frame) {
            redrawScene();
            drawTextOverObject(figure, formatInt(shown), HEAL_TEXT_COLOUR);
            presentFrame();
        }
        pauseFor(1.0);
        return {};
    }

    if (kind == 100 || kind == 101) {
        takeItem(slot);
        return {};
    }
    // Any other kind has no effect and stays in the inventory; below 100 it still counts as used.
    if (kind < 100) battleItemUses = static_cast<int32_t>(static_cast<uint32_t>(battleItemUses) + 1u);
    return {};
}
