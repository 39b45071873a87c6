// Finding the hero's way for the replay's walking steps: a search along lanes every half cell that
// steps him with moveWithCollision itself, on a copy of what it touches that is put back before
// the game goes on, so the way is the game's own. Called by the goal steps (game/replay_goals.cpp).
#include "game/replay_way.hpp"

#include <algorithm>
#include <cstdlib>
#include <queue>
#include <unordered_map>

#include "core/state.hpp"
#include "world/motion.hpp"

namespace {

// The most positions one search looks at: far more than the largest map's lanes cross at.
constexpr size_t MAX_SEARCH_POSITIONS = 100000;

long long floorDiv(long long a, long long b)
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

void placeHero(const Spot& s)
{
    WorldObject& o = objects[PLAYER_ROW];
    o.cellX = s.cellX;
    o.offsetX = s.offsetX;
    o.cellY = s.cellY;
    o.offsetY = s.offsetY;
}

long long spotKey(const Spot& s)
{
    auto axis = [](int32_t cell, int32_t offset) {
        return (static_cast<long long>(cell) + 1024) * 4096 + (static_cast<long long>(offset) + 2048);
    };
    return axis(s.cellX, s.offsetX) * (1LL << 24) + axis(s.cellY, s.offsetY);
}

// Positions the search may stand on: the map's cells, and offsets the key above keeps apart.
bool searchable(const Spot& s)
{
    return s.cellX >= 0 && s.cellX <= mapLastColumn && s.cellY >= 1 && s.cellY <= mapLastRow && s.offsetX > -2048 &&
           s.offsetX < 2048 && s.offsetY > -2048 && s.offsetY < 2048;
}

// While a search runs: every row moveWithCollision scans as it was, put back by closeSearch.
// Triggers run nothing in it: they are touch objects that tell the search it stepped on them
// (real touch objects, which block nothing, are left out so that they tell nothing). With
// moversOut, walkers are out of the way, as the content checker's search has them.
enum TriggerRole { NO_TRIGGER = 0, AVOIDED_TRIGGER = 1, GOAL_TRIGGER = 2 };
struct SearchView {
    std::vector<WorldObject> saved;
    std::vector<char> triggers;  // by row from FIRST_SCANNED_ROW: its TriggerRole
    int32_t contact = 0, blocked = 0, focus = 0, leading = 0;
};

void openSearch(SearchView& view, bool moversOut, bool goalIsCell, long long goalX, long long goalY, int keepRow)
{
    view.saved.clear();
    view.triggers.assign(LAST_SCANNED_ROW - FIRST_SCANNED_ROW + 1, NO_TRIGGER);
    for (int row = FIRST_SCANNED_ROW; row <= LAST_SCANNED_ROW; ++row) view.saved.push_back(objects[row]);
    view.contact = contactObject;
    view.blocked = blockedDirection;
    view.focus = focusObject;
    view.leading = party[1].objectRow;
    party[1].objectRow = PLAYER_ROW;
    focusObject = 0;  // the camera stays
    for (int row = FIRST_SCANNED_ROW; row <= LAST_SCANNED_ROW; ++row) {
        if (row == PLAYER_ROW || row == keepRow) continue;
        WorldObject& o = objects[row];
        if (o.sprite == SPRITE_TRIGGER) {
            const bool goal = goalIsCell && triggerOnGoal(o, goalX, goalY);
            o.sprite = SPRITE_TOUCH;
            view.triggers[row - FIRST_SCANNED_ROW] = goal ? GOAL_TRIGGER : AVOIDED_TRIGGER;
        } else if (o.sprite == SPRITE_TOUCH) {
            o.sprite = 0;
        } else if (moversOut && o.motion != 0 && o.motion != MOTION_BLINK) {
            o.sprite = 0;
        }
    }
}

void closeSearch(const SearchView& view)
{
    for (int row = FIRST_SCANNED_ROW; row <= LAST_SCANNED_ROW; ++row)
        objects[row] = view.saved[row - FIRST_SCANNED_ROW];
    contactObject = view.contact;
    blockedDirection = view.blocked;
    focusObject = view.focus;
    party[1].objectRow = view.leading;
}

struct StepSeen {
    bool moved, trigger, goalTrigger;
    int32_t contact;
    Spot to;
};

StepSeen tryStep(const SearchView& view, const Spot& from, int32_t dx, int32_t dy)
{
    placeHero(from);
    moveWithCollision(PLAYER_ROW, dx, dy);
    StepSeen seen{blockedDirection == 0, false, false, contactObject, heroSpot()};
    const long long row = contactObject;
    const int role = row >= FIRST_SCANNED_ROW && row <= LAST_SCANNED_ROW ? view.triggers[row - FIRST_SCANNED_ROW] : 0;
    seen.trigger = role == AVOIDED_TRIGGER;
    seen.goalTrigger = role == GOAL_TRIGGER;
    return seen;
}

// The lane a pixel position is on (within a pixel of a multiple of LANE), or none.
bool onLane(long long v, long long& lane)
{
    const long long shifted = v + 1;
    lane = floorDiv(shifted, LANE);
    return shifted - lane * LANE <= 2;
}

enum LaneWalk { WALK_BLOCKED, WALK_TO_LANE, WALK_ONTO_GOAL_TRIGGER };

// A straight walk in one direction to the next lane across it, to where a tile or an object stops
// it, or onto a trigger on the goal cell (which the real step sets off); blocked when it cannot
// take a step or it would step on another trigger.
int walkToLane(const SearchView& view, const Spot& from, int direction, Spot& to, long long& steps)
{
    const int32_t dx = DIRECTION_STEPS[direction][0], dy = DIRECTION_STEPS[direction][1];
    long long startLane = 0;
    const bool startOnLane = onLane(dx != 0 ? from.x() : from.y(), startLane);
    Spot at = from;
    for (steps = 1; steps <= LANE + 2; ++steps) {
        const StepSeen seen = tryStep(view, at, dx, dy);
        // Stopped by a tile or an object after some steps: where he stands is a place to turn
        // too (a walker stops 2 pixels short of a wall above or to the left, off every lane).
        if (!seen.moved && !seen.trigger && steps > 1) {
            to = at;
            return WALK_TO_LANE;
        }
        if (!seen.moved || seen.trigger) return WALK_BLOCKED;
        at = seen.to;
        long long lane = 0;
        if (seen.goalTrigger || (onLane(dx != 0 ? at.x() : at.y(), lane) && (!startOnLane || lane != startLane))) {
            to = at;
            return seen.goalTrigger ? WALK_ONTO_GOAL_TRIGGER : WALK_TO_LANE;
        }
    }
    return WALK_BLOCKED;
}

// The arrow of a straight step from `at` that touches the goal's object (only goal.arrow when it
// is one, or a step with it stopped before the object with intoIt); -1 when none does.
int touchDirection(const SearchView& view, const Spot& at, const Goal& goal)
{
    for (int d = 0; d < 4; ++d) {
        if (goal.arrow >= 0 && d != goal.arrow) continue;
        const StepSeen seen = tryStep(view, at, DIRECTION_STEPS[d][0], DIRECTION_STEPS[d][1]);
        if (seen.contact == goal.row && !seen.trigger) return d;
        if (goal.intoIt && !seen.moved && facesObject(at, goal.x, goal.y, d)) return d;
    }
    return -1;
}

bool goalMet(const SearchView& view, const Goal& goal, const Spot& at, int& touch)
{
    if (goal.isCell)
        return std::llabs(at.x() - CELL_SIZE * goal.x) <= AT_CELL_PIXELS && std::llabs(at.y() - CELL_SIZE * goal.y) <= AT_CELL_PIXELS;
    if (std::llabs(at.x() - goal.x) > 2 * CELL_SIZE || std::llabs(at.y() - goal.y) > 2 * CELL_SIZE) return false;
    touch = touchDirection(view, at, goal);
    return touch >= 0;
}

// Steps still needed at the least, for the search's order.
long long estimate(const Goal& goal, const Spot& at)
{
    if (goal.isCell)
        return (std::max(0LL, std::llabs(at.x() - CELL_SIZE * goal.x) - AT_CELL_PIXELS) +
                std::max(0LL, std::llabs(at.y() - CELL_SIZE * goal.y) - AT_CELL_PIXELS)) / 2;
    return (std::max(0LL, std::llabs(at.x() - goal.x) - CELL_SIZE - 4) +
            std::max(0LL, std::llabs(at.y() - goal.y) - CELL_SIZE - 4)) / 2;
}

}  // namespace

Spot heroSpot()
{
    const WorldObject& o = objects[PLAYER_ROW];
    return {o.cellX, o.offsetX, o.cellY, o.offsetY};
}

bool samePixel(const Spot& a, const Spot& b)
{
    return a.x() == b.x() && a.y() == b.y();
}

// A trigger that the hero standing on the goal cell would overlap: stepping onto the goal sets it
// off in any case (two triggers side by side across a path, a door shifted a few pixels).
bool triggerOnGoal(const WorldObject& o, long long goalX, long long goalY)
{
    const long long x = static_cast<long long>(CELL_SIZE) * o.cellX + o.offsetX;
    const long long y = static_cast<long long>(CELL_SIZE) * o.cellY + o.offsetY;
    return o.sprite == SPRITE_TRIGGER && std::llabs(x - CELL_SIZE * goalX) < CELL_SIZE &&
           std::llabs(y - CELL_SIZE * goalY) < CELL_SIZE;
}

bool facesObject(const Spot& at, long long x, long long y, int arrow)
{
    if (arrow < 0 || arrow > 3) return false;
    const long long dx = x - at.x(), dy = y - at.y();
    const bool across = DIRECTION_STEPS[arrow][0] != 0;
    const long long ahead = across ? dx * DIRECTION_STEPS[arrow][0] / 2 : dy * DIRECTION_STEPS[arrow][1] / 2;
    const long long aside = across ? dy : dx;
    return std::llabs(aside) < CELL_SIZE && ahead > 0 && ahead <= CELL_SIZE + AT_CELL_PIXELS;
}

bool findWay(const Spot& start, const Goal& goal, bool moversOut, std::vector<Waypoint>& way, int& touch,
             bool& ontoTrigger)
{
    SearchView view;
    openSearch(view, moversOut, goal.isCell, goal.x, goal.y, goal.isCell ? 0 : goal.row);
    struct Node {
        Spot at;
        int parent, direction;
        long long cost;
        bool ontoTrigger;
    };
    std::vector<Node> nodes{{start, -1, -1, 0, false}};
    std::unordered_map<long long, long long> best{{spotKey(start), 0}};
    using Entry = std::pair<long long, int>;  // cost with estimate, node
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
    open.push({estimate(goal, start), 0});
    int found = -1;
    touch = -1;
    while (!open.empty() && nodes.size() < MAX_SEARCH_POSITIONS) {
        const int n = open.top().second;
        open.pop();
        const Node node = nodes[static_cast<size_t>(n)];
        if (best[spotKey(node.at)] < node.cost) continue;
        if (node.ontoTrigger || goalMet(view, goal, node.at, touch)) {
            found = n;
            break;
        }
        for (int d = 0; d < 4; ++d) {
            Spot to{};
            long long steps = 0;
            const int walked = walkToLane(view, node.at, d, to, steps);
            if (walked == WALK_BLOCKED || !searchable(to)) continue;
            const long long cost = node.cost + steps;
            const auto [at, isNew] = best.emplace(spotKey(to), cost);
            if (!isNew && at->second <= cost) continue;
            at->second = cost;
            nodes.push_back({to, n, d, cost, walked == WALK_ONTO_GOAL_TRIGGER});
            open.push({cost + estimate(goal, to), static_cast<int>(nodes.size() - 1)});
        }
    }
    closeSearch(view);
    way.clear();
    if (found < 0) return false;
    ontoTrigger = nodes[static_cast<size_t>(found)].ontoTrigger;
    for (int n = found; nodes[static_cast<size_t>(n)].parent >= 0; n = nodes[static_cast<size_t>(n)].parent)
        way.push_back({nodes[static_cast<size_t>(n)].at, nodes[static_cast<size_t>(n)].direction});
    std::reverse(way.begin(), way.end());
    return true;
}

Spot nextHeroSpot()
{
    static const int32_t MOTION_STEPS[8][2] = {{0, -2}, {0, 2}, {-2, 0}, {2, 0}, {-2, -2}, {2, -2}, {-2, 2}, {2, 2}};
    const int32_t motion = objects[PLAYER_ROW].motion;
    const Spot now = heroSpot();
    if (motion < 6 || motion > 13) return now;
    SearchView view;
    openSearch(view, false, false, 0, 0, 0);
    const StepSeen seen = tryStep(view, now, MOTION_STEPS[motion - 6][0], MOTION_STEPS[motion - 6][1]);
    closeSearch(view);
    return seen.moved ? seen.to : now;
}

