// levelFor, recomputeLevels, prepareBattleStats and checkBattleEnd with the victory lines.
#include "battle/battle_end.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "battle/battle_screen.hpp"
#include "battle/knockouts.hpp"
#include "core/files.hpp"
#include "core/frame.hpp"
#include "core/game_end.hpp"
#include "core/state.hpp"
#include "core/text.hpp"
#include "render/map_view.hpp"
#include "render/text.hpp"
#include "render/weather.hpp"
#include "sound/sound_effects.hpp"

namespace {

constexpr int32_t STAT_LIMIT = 9999;

bool isEmptyPlace(const PartyMember& member)
{
    return toLowerAscii(trimLeft(trimRight(fixedTextValue(member.name)))) == "none";
}

// How long "Lost..." shows before a defeat scene.
constexpr double DEFEAT_LINE_SECONDS = 1.5;
// How long the line of a member who gets back up after a victory stands: time to read it.
constexpr double STAND_LINE_SECONDS = 1.5;
// "battlecues, 1": each line of a victory stays this long, time enough to read it. By the base rule
// each is drawn for one frame, and the fight's last picture gives way to the script at once.
constexpr double VICTORY_LINE_SECONDS = 1.2;

// Member 1's marker, and those that the lunges of members 2 and 3 leave over their figures: left
// standing, a marker is a solid figure on the map after the fight, in the way of the hero.
void clearMemberMarker()
{
    for (int32_t k = 1; k <= 3; ++k) {
        WorldObject& marker = objects[MARKER_ROW_BASE - k];
        if (k > 1 && marker.sprite != MARKER_SPRITE) continue;
        marker.cellX = 0;
        marker.cellY = 0;
        marker.sprite = 0;
    }
}

void drawVictoryFrame(int32_t row, const std::string& text)
{
    drawMap();
    drawObjects();
    applyWeather();
    drawDialoguePanel();
    showTextRow(row, text, 1);
    presentFrame();
}

void showVictoryLine(int32_t row, const std::string& text)
{
    drawVictoryFrame(row, text);
    if (battleCues) pauseFor(VICTORY_LINE_SECONDS);
}

// "standafterwin, N" with knockouts on: each member knocked out in a won fight gets back up with
// N percent of its maximum hit points (at least 1), after the award that it had no part in, and a
// line says so. By the base rule it stays down until it is stood up.
void standUpAfterVictory()
{
    if (standAfterWinPercent <= 0 || knockoutsOn == 0) return;
    for (int32_t i = 1; i <= 3; ++i) {
        PartyMember& member = party[i];
        if (!showsKnockedOut(i) || isEmptyPlace(member)) continue;
        const long long share = static_cast<long long>(member.maxHp) * standAfterWinPercent / 100;
        const int32_t hp = static_cast<int32_t>(std::clamp<long long>(share, 1, STAT_LIMIT));
        reviveMember(i, hp);
        drawVictoryFrame(16, trimLeft(trimRight(fixedTextValue(member.name))) + " gets back up.");
        pauseFor(STAND_LINE_SECONDS);
    }
}

}  // namespace

int32_t levelFor(double x)
{
    if (!(x >= 1)) x = 2;
    // x / x^0.25 has no value at infinity: such experience is past every level.
    if (std::isinf(x)) return std::numeric_limits<int32_t>::max();
    return roundToInt((x / std::pow(x, 0.25)) * (0.0031 - 1 / x) * 1.5 + 1.0);
}

void recomputeLevels()
{
    for (int32_t i = 1; i <= 3; ++i) {
        PartyMember& member = party[i];
        if (isEmptyPlace(member)) {
            member.present = 0;
            member.knockedOut = 1;
            continue;
        }
        // With knockouts on, a member knocked out with no hit points left stays out: neither the
        // start of a battle nor an award stands it up again.
        const bool staysOut = knockoutsOn != 0 && member.knockedOut == 1 && member.hp <= 0;
        if (member.experience == 0) member.experience = 2;
        if (member.hp == 0 && !staysOut) member.hp = 1;
        member.knockedOut = 0;
        const long long level = levelFor(member.experience);
        member.level = static_cast<int32_t>(level);
        member.maxHp = static_cast<int32_t>(std::min<long long>(60 * level + 45, STAT_LIMIT));
        member.maxMp = static_cast<int32_t>(std::min<long long>(8 * level + 5, STAT_LIMIT));
        member.gaugeStart = roundToInt(1.5 * level);
        member.attack = roundToInt(3.6 * level + 10);
        member.defence = clampToInt32(4 * level + 10);
        member.knockedOut = staysOut ? 1 : 0;
        member.present = 1;
    }
}

void prepareBattleStats()
{
    recomputeLevels();
    for (int32_t e = 1; e <= 3; ++e) {
        Enemy& enemy = enemies[e];
        // The worth an `enemy` line gave, or half the sum of attack and defence.
        if (enemyWorth[e].given != 0)
            enemy.experience = enemyWorth[e].experience;
        else
            enemy.experience = static_cast<int32_t>((static_cast<long long>(enemy.attack) + enemy.defence) >> 1);
    }
}

bool checkBattleEnd(int32_t& result)
{
    int32_t out = 0;
    for (int32_t i = 1; i <= 3; ++i)
        if (party[i].knockedOut == 1 || party[i].present == 0) ++out;
    if (out == 3) {
        result = 0;
        redrawScene();
        drawDialoguePanel();
        showTextRow(16, "Lost...", 1);
        presentFrame();
        if (defeatEntry == 0) endGame(END_BATTLE_LOST, 0);
        // Content names a defeat scene: the line stays a moment, then the battle ends and the
        // scene takes over (the battle command runs it).
        pauseFor(DEFEAT_LINE_SECONDS);
        clearMemberMarker();
        return true;
    }

    // Defeated enemies vanish from the map, pass after pass.
    int32_t defeated = 0;
    for (int32_t e = 1; e <= 3; ++e) {
        if (enemies[e].alive != 0) continue;
        ++defeated;
        const int32_t figure = enemies[e].objectRow;
        if (figure != 0 && objects.contains(figure)) objects[figure].sprite = 0;
    }
    if (defeated < 3) return false;

    result = 1;
    updateVisibleRange();
    playEventSound(EVENT_VICTORY);
    showVictoryLine(14, "Victory!");
    const long long total =
        static_cast<long long>(enemies[1].experience) + enemies[2].experience + enemies[3].experience;
    showVictoryLine(16, std::to_string(total) + " Experience gained!");

    // Every member who is not knocked out when its turn comes gets the whole total. The recompute
    // revives every named member, so one knocked out before the award is revived by an earlier
    // member's award and then receives the total too.
    for (int32_t i = 1; i <= 3; ++i) {
        PartyMember& member = party[i];
        if (member.knockedOut != 0) continue;
        const int32_t old = member.level;
        member.experience += static_cast<double>(total);
        recomputeLevels();
        if (member.level > old) playEventSound(EVENT_LEVELUP);
        if (member.level > old)
            showVictoryLine(16, trimLeft(trimRight(fixedTextValue(member.name))) + " Gained a level!");
    }

    standUpAfterVictory();
    clearMemberMarker();
    return true;
}
