// The plans of the goal steps' careful player and the keys of his turns, worked out from the
// battle's own rules: the Magic list of countUsableAttacks and attackName with attackCost, the Item
// list's rows, the pickers' starts and moves. Called by game/replay_goals.
#include "game/replay_fight.hpp"

#include <SDL.h>

#include "battle/attack_blocks.hpp"
#include "battle/battle_commands.hpp"
#include "battle/knockouts.hpp"
#include "core/files.hpp"
#include "core/inventory.hpp"
#include "core/state.hpp"
#include "core/text.hpp"
#include "game/replay_goals.hpp"
#include "script/executor.hpp"

namespace {

struct RuleWord {
    const char* word;
    uint8_t command;
    bool named;
};
const RuleWord RULE_WORDS[] = {
    {"attack", PLAN_ATTACK, false},
    {"defend", PLAN_DEFEND, false},
    {"magic", PLAN_MAGIC, true},
    {"item", PLAN_ITEM, true},
};

// The lines of a block searched for its target line, as far as the game looks for its cost.
constexpr int32_t TARGET_SEARCH_LINES = 400;

enum BlockTarget { BLOCK_NO_TARGET, BLOCK_ON_ENEMY, BLOCK_HEAL };

std::string memberName(int32_t m)
{
    return trimBoth(fixedTextValue(party[m].name));
}

bool standing(int32_t t)
{
    return party[t].present == 1 && !memberOut(t);
}

// Some present, standing member has fewer hit points than `percent` of his maximum.
bool someoneBelow(int32_t percent)
{
    for (int32_t t = 1; t <= 3; ++t)
        if (standing(t) && 100LL * party[t].hp < static_cast<long long>(percent) * party[t].maxHp) return true;
    return false;
}

// The first target line of block n of member m decides whom it is cast on.
int blockTarget(int32_t m, int32_t n)
{
    const std::string who = memberName(m);
    BlockCursor cursor;
    for (int32_t line = 1; line <= TARGET_SEARCH_LINES; ++line) {
        int32_t k = line;
        bool pastEnd = false;
        const std::string field = toLowerAscii(trimBoth(sectionScriptLine(who, n, k, pastEnd, &cursor)));
        if (pastEnd || field == toLowerAscii(END_OF_BLOCK)) return BLOCK_NO_TARGET;
        const std::string command = wordOf(field, 1);
        if (command == "aquiretarget") return BLOCK_ON_ENEMY;
        if (command == "gethealtarget") return BLOCK_HEAL;
    }
    return BLOCK_NO_TARGET;
}

// The block of member m's Magic list named `name` (case-blind), 0 when the list has none.
int32_t listedBlock(int32_t m, const std::string& name)
{
    const std::string wanted = toLowerAscii(name);
    const int32_t listed = countUsableAttacks(m);
    for (int32_t n = 1; n <= listed; ++n)
        if (toLowerAscii(trimBoth(attackName(m, n))) == wanted) return n;
    return 0;
}

// The row of the item table holding an item named `name` (case-blind) with a count above 0; -1
// when there is none.
int32_t itemRowNamed(const std::string& name)
{
    const std::string wanted = toLowerAscii(name);
    for (int32_t row = 0; items.contains(row); ++row)
        if (!isFreeItemRow(row) && items[row].count > 0 && toLowerAscii(trimBoth(fixedTextValue(items[row].name))) == wanted)
            return row;
    return -1;
}

// The downs in the Item list from where it opens to the row: with "hideemptyitems, 1" it opens on
// the first row with an item and skips free rows; by the base rule it opens on row 0 and goes one
// row a key.
int32_t itemDowns(int32_t row)
{
    if (!emptyItemsHidden) return row;
    int32_t at = isFreeItemRow(0) ? nextItemRow(0, 1) : 0;
    int32_t downs = 0;
    while (at < row) {
        const int32_t next = nextItemRow(at, 1);
        if (next == at) break;
        at = next;
        ++downs;
    }
    return downs;
}

// The next row of a member picker moving forward (up), past the rows it skips.
int32_t pickerForward(int32_t t)
{
    for (int tries = 0; tries < 3; ++tries) {
        t = t % 3 + 1;
        if (!memberOut(t)) break;
    }
    return t;
}

// The ups a heal's member picker takes to the member who needs it most. With "battlecues, 1" it
// opens on him; by the base rule it opens on row 1, or the first row forward that it does not skip.
int32_t pickerUps()
{
    if (battleCues) return 0;
    const int32_t target = neediestMember(HEAL_HIT_POINTS);
    int32_t t = memberOut(1) ? pickerForward(1) : 1;
    int32_t ups = 0;
    while (t != target && ups < 3) {
        t = pickerForward(t);
        ++ups;
    }
    return ups;
}

void pressTimes(std::vector<int>& keys, int key, int32_t times)
{
    for (int32_t i = 0; i < times; ++i) keys.push_back(key);
}

// The keys of a heal's picker: to the neediest member, then space.
void healPickerKeys(std::vector<int>& keys)
{
    pressTimes(keys, SDLK_UP, pickerUps());
    keys.push_back(SDLK_SPACE);
}

// True, with the keys after the command's space, when the rule can be used now.
bool usable(int32_t m, const PlanRule& rule, TurnKeys& turn)
{
    turn = TurnKeys{rule.command, {}, 0};
    switch (rule.command) {
    case PLAN_ATTACK:
        // The enemy picker opens on the first enemy still in the fight.
        turn.keys.push_back(SDLK_SPACE);
        break;
    case PLAN_DEFEND: break;
    case PLAN_MAGIC: {
        const int32_t n = listedBlock(m, rule.name);
        if (n == 0) return false;
        const int32_t cost = attackCost(m, n);
        if (cost > party[m].mp) return false;
        const int target = blockTarget(m, n);
        // "battlecues, 1": a heal picker refuses a member whose points are full, and it opens on
        // the neediest: with him full it would stay open.
        const int32_t neediest = neediestMember(HEAL_HIT_POINTS);
        if (target == BLOCK_HEAL && battleCues && party[neediest].hp >= party[neediest].maxHp) return false;
        pressTimes(turn.keys, SDLK_DOWN, n - 1);
        turn.keys.push_back(SDLK_SPACE);
        if (target == BLOCK_ON_ENEMY) turn.keys.push_back(SDLK_SPACE);
        if (target == BLOCK_HEAL) healPickerKeys(turn.keys);
        break;
    }
    case PLAN_ITEM: {
        const int32_t row = itemRowNamed(rule.name);
        if (row < 0) return false;
        pressTimes(turn.keys, SDLK_DOWN, itemDowns(row));
        turn.keys.push_back(SDLK_SPACE);
        turn.pickerFrom = turn.keys.size();
        healPickerKeys(turn.keys);
        return true;
    }
    default: return false;
    }
    turn.pickerFrom = turn.keys.size();
    return true;
}

}  // namespace

bool parsePlanRules(const std::vector<std::string>& words, size_t at, std::vector<PlanRule>& rules, std::string& error)
{
    std::vector<PlanRule> read;
    while (true) {
        if (at >= words.size()) {
            error = read.empty() ? "\"plan\" needs a rule: attack, defend, magic NAME or item NAME"
                                 : "\"else\" needs a rule: attack, defend, magic NAME or item NAME";
            return false;
        }
        const std::string& word = words[at++];
        const RuleWord* found = nullptr;
        for (const RuleWord& r : RULE_WORDS)
            if (word == r.word) found = &r;
        if (!found) {
            error = "unknown command \"" + word + "\" (attack, defend, magic NAME or item NAME)";
            return false;
        }
        PlanRule rule{found->command, 0, {}};
        if (found->named) {
            if (at >= words.size() || words[at] == "else" || words[at] == "if") {
                error = std::string("\"") + found->word + "\" needs a name";
                return false;
            }
            rule.name = words[at++];
        }
        if (at < words.size() && words[at] == "if") {
            long long percent = 0;
            if (at + 2 >= words.size() || words[at + 1] != "below" || !parseReplayInteger(words[at + 2], 1, 100, percent)) {
                error = "\"if\" goes on with \"below\" and a share of hit points from 1 to 100";
                return false;
            }
            rule.below = static_cast<uint8_t>(percent);
            at += 3;
        }
        read.push_back(rule);
        if (at >= words.size()) break;
        if (words[at] != "else") {
            error = "unexpected \"" + words[at] + "\" (only \"else\" and another rule may follow a rule)";
            return false;
        }
        ++at;
    }
    rules.insert(rules.end(), read.begin(), read.end());
    return true;
}

TurnKeys planTurn(int32_t m, const PlanRule* rules, size_t count)
{
    TurnKeys turn{};
    for (size_t i = 0; i < count; ++i) {
        const PlanRule& rule = rules[i];
        if (rule.below != 0 && !someoneBelow(rule.below)) continue;
        if (usable(m, rule, turn)) return turn;
    }
    usable(m, PlanRule{PLAN_ATTACK, 0, {}}, turn);
    return turn;
}

bool memberTurnOpen(int32_t m)
{
    return battlesRunning > 0 && party.contains(m) && party[m].ready == 1 && standing(m);
}

bool partyDown()
{
    for (int32_t t = 1; t <= 3; ++t)
        if (party[t].knockedOut != 1 && party[t].present != 0) return false;
    return true;
}

bool enemiesGone()
{
    for (int32_t e = 1; e <= 3; ++e)
        if (enemies[e].alive != 0) return false;
    return true;
}

std::string partyStanding()
{
    std::string text;
    for (int32_t t = 1; t <= 3; ++t) {
        const PartyMember& member = party[t];
        if (member.present != 1) continue;
        if (!text.empty()) text += ", ";
        text += memberName(t) + " " + std::to_string(shownHp(member.hp)) + "/" + std::to_string(member.maxHp) + " HP " +
                std::to_string(member.mp) + "/" + std::to_string(member.maxMp) + " MP";
    }
    return text;
}
