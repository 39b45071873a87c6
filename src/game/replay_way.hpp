// Finding the hero's way for the replay's walking steps with the game's own collision. Called by
// the goal steps of a recording (game/replay_goals.cpp).
#pragma once

#include <cstdint>
#include <vector>

#include "core/state.hpp"

// The rows moveWithCollision looks at.
constexpr int FIRST_SCANNED_ROW = -100;
constexpr int LAST_SCANNED_ROW = 140;
// A lane every LANE pixels across each axis: a walk stops and turns only on one (within a pixel).
constexpr long long LANE = CELL_SIZE / 2;
// How near the hero must stand to a cell's corner to be at the cell: a walker stops 2 pixels
// short of a wall above or to the left of him, so the cell right below (right of) a wall counts.
constexpr long long AT_CELL_PIXELS = 2;
// The arrows' steps: up, down, left, right.
constexpr int32_t DIRECTION_STEPS[4][2] = {{0, -2}, {0, 2}, {-2, 0}, {2, 0}};

// A position of the hero as his object row holds it (an offset of 40 is not the next cell's 0:
// the collision tells them apart).
struct Spot {
    int32_t cellX, offsetX, cellY, offsetY;
    long long x() const { return static_cast<long long>(CELL_SIZE) * cellX + offsetX; }
    long long y() const { return static_cast<long long>(CELL_SIZE) * cellY + offsetY; }
};

struct Waypoint {
    Spot at;
    int direction;  // the arrow (index of DIRECTION_STEPS) that walks to it from the waypoint before
};

struct Goal {
    bool isCell;     // go: a cell; reach: an object row
    long long x, y;  // the cell, or the object's pixel position
    int row;
    // reach: the only arrow (index of DIRECTION_STEPS) whose straight step may touch the object;
    // -1 for any.
    int arrow = -1;
    // With an arrow: a step that is stopped with the object straight ahead of him counts too (the
    // hero has walked into it, whether or not the game finds it in his way; see walkedInto).
    bool intoIt = false;
};

Spot heroSpot();
bool samePixel(const Spot& a, const Spot& b);

// True for a trigger that the hero standing on cell goalX, goalY would overlap: stepping onto the
// goal sets it off in any case.
bool triggerOnGoal(const WorldObject& o, long long goalX, long long goalY);

// True when the hero at `at` stands right before the object at pixel position (x, y) as seen
// along the arrow: the object straight ahead (less than a cell aside) and no more than the
// 2 pixels a walker stops short of a wall between them. A step with that arrow that is stopped
// there has walked him into it.
bool facesObject(const Spot& at, long long x, long long y, int arrow);

// The shortest way in 2-pixel steps from `start` along lanes to the goal: a cell (the hero within a
// pixel of it, or on a trigger that stands on it) or a place from which one straight step touches
// the goal's object (touch: that step's arrow; only goal.arrow when it is one, and with intoIt
// also a step with it that is stopped while facesObject). Tiles above the last walkable one and solid objects
// block; it steps on no trigger but those on the goal cell; with moversOut, objects that walk,
// patrol or follow are out of the way. False when there is no way
// within the search's bound. ontoTrigger: the way ends with the step onto a trigger on the goal
// cell. Every table it touches is as before when it returns, and no script runs.
bool findWay(const Spot& start, const Goal& goal, bool moversOut, std::vector<Waypoint>& way, int& touch,
             bool& ontoTrigger);

// Where the hero stands after the next pass, which moves him by the motion his keys gave him on
// this one (triggers aside). Every table is as before when it returns.
Spot nextHeroSpot();
