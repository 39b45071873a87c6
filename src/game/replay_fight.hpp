// A careful player's fight for the goal steps `plan` and `fight`: the rules of a member's plan, the
// command his plan takes on his turn and the keys that give it through the battle's own menus and
// pickers, and the party's standing as a fight's note says it. Called by game/replay_goals.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A plan rule's command, numbered as the battle's command column lists them.
enum PlanCommand : uint8_t { PLAN_ATTACK = 1, PLAN_DEFEND = 2, PLAN_MAGIC = 3, PLAN_ITEM = 4 };

// One rule of a plan: the command, the block or item name for magic and item (as written), and
// the share of hit points (1 to 100 percent) some standing member must be below; 0 for always.
struct PlanRule {
    uint8_t command;
    uint8_t below;
    std::string name;
};

// The highest pace and the members a plan may name.
constexpr long long MAX_FIGHT_PACE = 100000;
constexpr int FIRST_PLAN_MEMBER = 1, LAST_PLAN_MEMBER = 3;

// Reads "RULE [else RULE]..." from words[at] on, each RULE "attack", "defend", "magic NAME" or
// "item NAME" with an optional "if below P". False with the reason for any other words; rules is
// then left as it was.
bool parsePlanRules(const std::vector<std::string>& words, size_t at, std::vector<PlanRule>& rules, std::string& error);

// What a member's turn presses after the space that gives the command: the keys in order. Those
// from pickerFrom on are a member picker's, pressed only when one opens (an item's use tells only
// by opening it); for every other command pickerFrom is keys.size().
struct TurnKeys {
    int32_t command;  // the column's command, 1 to 4
    std::vector<int> keys;
    size_t pickerFrom;
};

// The turn of member m (a party row) by the plan's rules (none: he attacks): the first rule that
// applies and can be used, else Attack.
TurnKeys planTurn(int32_t m, const PlanRule* rules, size_t count);

// True while the battle waits on member m's command column: his turn.
bool memberTurnOpen(int32_t m);

// True when every party row is knocked out or empty (the fight is lost), and when no enemy of the
// fight is left (it is won): as the battle's own end test counts them.
bool partyDown();
bool enemiesGone();

// The present members as "Rowan 75/225 HP 12/37 MP, Wren 0/225 HP 20/29 MP".
std::string partyStanding();
