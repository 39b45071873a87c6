// Goal steps of a recording and the key words of its lines. The steps run one after another from
// the replay's frame observer: each pushes key events as a recorded key line does and ends when
// its goal is met. Walking steps follow the way game/replay_way finds with the game's collision.
#include "game/replay_goals.hpp"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "core/state.hpp"
#include "core/text.hpp"
#include "game/replay_way.hpp"
#include "platform/events.hpp"
#include "platform/paths.hpp"
#include "script/flags.hpp"
#include "world/motion.hpp"

namespace {

struct KeyName {
    const char* name;
    int code;
};

// The keys by the names a recording gives them; any other key by its character or its code.
const KeyName KEY_NAMES[] = {
    {"space", SDLK_SPACE},       {"return", SDLK_RETURN},   {"escape", SDLK_ESCAPE}, {"backspace", SDLK_BACKSPACE},
    {"tab", SDLK_TAB},           {"up", SDLK_UP},           {"down", SDLK_DOWN},     {"left", SDLK_LEFT},
    {"right", SDLK_RIGHT},       {"delete", SDLK_DELETE},   {"insert", SDLK_INSERT}, {"home", SDLK_HOME},
    {"end", SDLK_END},           {"pageup", SDLK_PAGEUP},   {"pagedown", SDLK_PAGEDOWN},
    {"enter", SDLK_KP_ENTER},    {"lshift", SDLK_LSHIFT},   {"rshift", SDLK_RSHIFT}, {"lctrl", SDLK_LCTRL},
    {"rctrl", SDLK_RCTRL},       {"lalt", SDLK_LALT},       {"ralt", SDLK_RALT},     {"capslock", SDLK_CAPSLOCK},
    {"f1", SDLK_F1},             {"f2", SDLK_F2},           {"f3", SDLK_F3},         {"f4", SDLK_F4},
    {"f5", SDLK_F5},             {"f6", SDLK_F6},           {"f7", SDLK_F7},         {"f8", SDLK_F8},
    {"f9", SDLK_F9},             {"f10", SDLK_F10},         {"f11", SDLK_F11},       {"f12", SDLK_F12},
};

bool allDigits(const std::string& word)
{
    return !word.empty() && std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// ---- Parsing ----------------------------------------------------------------------------------

const int ARROWS[4] = {KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT};
const char* const DIRECTION_WORDS[4] = {"up", "down", "left", "right"};

// The sides a step may touch an object from, in the order `touch ... from every side` tries them,
// with the arrow (index of DIRECTION_STEPS) of the straight step that touches from each.
struct Side {
    const char* word;
    const char* from;  // as a message says it
    int arrow;
};
const Side SIDES[4] = {
    {"below", "from below", 0},
    {"left", "from the left", 3},
    {"right", "from the right", 2},
    {"above", "from above", 1},
};
constexpr int SIDE_COUNT = 4;

const std::string FRAMES_RANGE = "1 to " + std::to_string(MAX_REPLAY_FRAME);
const std::string CELL_RANGE = "0 to " + std::to_string(MAP_DIMENSION - 1);

struct Words {
    std::string text;  // the line, trimmed
    std::vector<std::string> list;
    std::vector<PlanRule> rules;  // a plan's rules, read
    size_t at = 0;
    bool done() const { return at >= list.size(); }
    std::string next() { return done() ? std::string() : list[at++]; }
};

bool readNumber(Words& words, long long low, long long high, int& value)
{
    long long n = 0;
    if (!parseReplayInteger(words.next(), low, high, n)) return false;
    value = static_cast<int>(n);
    return true;
}

bool parseCondition(Words& words, ReplayStep& step, std::string& error)
{
    const std::string word = words.next();
    if (word == "idle") {
        step.condition = CONDITION_IDLE;
    } else if (word == "title") {
        step.condition = CONDITION_TITLE;
    } else if (word == "battle") {
        step.condition = CONDITION_BATTLE;
    } else if (word == "flag") {
        step.condition = CONDITION_FLAG;
        if (!readNumber(words, 0, LAST_FLAG, step.conditionA) || words.next() != "=" ||
            !readNumber(words, INT32_MIN, INT32_MAX, step.conditionB)) {
            error = "\"flag\" needs a flag from 0 to " + std::to_string(LAST_FLAG) + ", \"=\" and a value";
            return false;
        }
    } else if (word == "map") {
        step.condition = CONDITION_MAP;
        if (!readNumber(words, INT32_MIN, INT32_MAX, step.conditionA)) {
            error = "\"map\" needs a map number";
            return false;
        }
    } else if (word == "at") {
        step.condition = CONDITION_AT;
        if (!readNumber(words, 0, MAP_DIMENSION - 1, step.conditionA) ||
            !readNumber(words, 0, MAP_DIMENSION - 1, step.conditionB)) {
            error = "\"at\" needs a cell: two numbers from " + CELL_RANGE;
            return false;
        }
    } else {
        error = "unknown condition \"" + word + "\" (idle, title, battle, flag N = V, map M or at X Y)";
        return false;
    }
    return true;
}

// The optional "within F" that ends a step with a goal, and nothing after it.
bool parseWithin(Words& words, ReplayStep& step, std::string& error)
{
    if (words.done()) return true;
    if (words.next() != "within") {
        error = "unexpected \"" + words.list[words.at - 1] + "\"";
        return false;
    }
    long long frames = 0;
    if (!parseReplayInteger(words.next(), 1, MAX_REPLAY_FRAME, frames)) {
        error = "\"within\" needs a number of frames from " + FRAMES_RANGE;
        return false;
    }
    step.within = static_cast<int32_t>(frames);
    if (!words.done()) {
        error = "unexpected \"" + words.next() + "\"";
        return false;
    }
    return true;
}

// Nothing may follow a step's last word.
bool parseEnd(Words& words, std::string& error)
{
    if (words.done()) return true;
    error = "unexpected \"" + words.next() + "\"";
    return false;
}

// The file name is the rest of the line, spaces and all.
std::string shotNameOf(const std::string& text)
{
    return trimLeft(text.substr(std::string("shot").size()));
}

bool parseShot(Words& words, int, ReplayStep& step, std::string& error)
{
    step.kind = STEP_SHOT;
    words.at = words.list.size();
    const std::string name = shotNameOf(words.text);
    std::string path, problem;
    if (name.empty()) error = "\"shot\" needs a file name";
    else if (!spellShotName(name, path, problem)) error = "the screenshot \"" + name + "\": " + problem;
    return error.empty();
}

bool parseWait(Words& words, int, ReplayStep& step, std::string& error)
{
    step.kind = STEP_WAIT;
    if (!words.done() && words.list[words.at] == "until") {
        ++words.at;
        return parseCondition(words, step, error) && parseWithin(words, step, error);
    }
    long long frames = 0;
    if (!parseReplayInteger(words.next(), 0, MAX_REPLAY_FRAME, frames)) {
        error = "\"wait\" needs a number of frames from 0 to " + std::to_string(MAX_REPLAY_FRAME) + " or \"until\"";
        return false;
    }
    step.frames = static_cast<int32_t>(frames);
    return parseEnd(words, error);
}

bool parseKey(Words& words, int formatVersion, ReplayStep& step, std::string& error)
{
    const std::string key = words.next();
    step.key = replayKeyCode(key, formatVersion);
    if (step.key < 0) error = "unknown key \"" + key + "\"";
    return step.key >= 0;
}

bool parsePress(Words& words, int formatVersion, ReplayStep& step, std::string& error)
{
    step.kind = STEP_PRESS;
    if (!parseKey(words, formatVersion, step, error)) return false;
    if (words.done()) return true;
    if (words.next() != "until") {
        error = "only \"until\" may follow the key of \"press\"";
        return false;
    }
    return parseCondition(words, step, error) && parseWithin(words, step, error);
}

bool parseHold(Words& words, int formatVersion, ReplayStep& step, std::string& error)
{
    step.kind = STEP_HOLD;
    if (!parseKey(words, formatVersion, step, error)) return false;
    long long frames = 0;
    if (!parseReplayInteger(words.next(), 1, MAX_REPLAY_FRAME, frames)) {
        error = "\"hold\" needs a key and a number of frames from " + FRAMES_RANGE;
        return false;
    }
    step.frames = static_cast<int32_t>(frames);
    return parseEnd(words, error);
}

bool parseFace(Words& words, int, ReplayStep& step, std::string& error)
{
    step.kind = STEP_FACE;
    const std::string word = words.next();
    step.key = -1;
    for (int d = 0; d < 4; ++d)
        if (word == DIRECTION_WORDS[d]) step.key = ARROWS[d];
    if (step.key < 0) {
        error = "\"face\" needs up, down, left or right";
        return false;
    }
    return parseEnd(words, error);
}

bool parseGo(Words& words, int, ReplayStep& step, std::string& error)
{
    step.kind = STEP_GO;
    if (!readNumber(words, 0, MAP_DIMENSION - 1, step.x) || !readNumber(words, 0, MAP_DIMENSION - 1, step.y)) {
        error = "\"go\" needs a cell: two numbers from " + CELL_RANGE;
        return false;
    }
    return parseWithin(words, step, error);
}

const std::string ROW_RANGE = std::to_string(FIRST_SCANNED_ROW) + " to " + std::to_string(LAST_SCANNED_ROW);

bool parseReach(Words& words, int, ReplayStep& step, std::string& error)
{
    step.kind = STEP_REACH;
    if (!readNumber(words, FIRST_SCANNED_ROW, LAST_SCANNED_ROW, step.x)) {
        error = "\"reach\" needs an object row from " + ROW_RANGE;
        return false;
    }
    if (!words.done() && words.list[words.at] == "from") {
        ++words.at;
        const std::string word = words.next();
        for (const Side& side : SIDES)
            if (word == side.word) step.arrow = static_cast<int8_t>(side.arrow);
        if (step.arrow < 0) {
            error = "\"from\" needs a side: left, right, above or below";
            return false;
        }
    }
    return parseWithin(words, step, error);
}

bool parseTouch(Words& words, int, ReplayStep& step, std::string& error)
{
    step.kind = STEP_TOUCH;
    if (!readNumber(words, FIRST_SCANNED_ROW, LAST_SCANNED_ROW, step.x)) {
        error = "\"touch\" needs an object row from " + ROW_RANGE;
        return false;
    }
    if (words.next() != "from" || words.next() != "every" || words.next() != "side") {
        error = "\"touch ROW\" goes on with \"from every side\"";
        return false;
    }
    return parseWithin(words, step, error);
}

bool parsePace(Words& words, int, ReplayStep& step, std::string& error)
{
    step.kind = STEP_PACE;
    if (!readNumber(words, 1, MAX_FIGHT_PACE, step.frames)) {
        error = "\"pace\" needs a number of frames from 1 to " + std::to_string(MAX_FIGHT_PACE);
        return false;
    }
    return parseEnd(words, error);
}

bool parsePlan(Words& words, int, ReplayStep& step, std::string& error)
{
    step.kind = STEP_PLAN;
    if (!readNumber(words, FIRST_PLAN_MEMBER, LAST_PLAN_MEMBER, step.x)) {
        error = "\"plan\" needs a member from " + std::to_string(FIRST_PLAN_MEMBER) + " to " +
                std::to_string(LAST_PLAN_MEMBER);
        return false;
    }
    if (!parsePlanRules(words.list, words.at, words.rules, error)) return false;
    words.at = words.list.size();
    return true;
}

bool parseFight(Words& words, int, ReplayStep& step, std::string& error)
{
    step.kind = STEP_FIGHT;
    if (!words.done() && words.list[words.at] == "until") {
        ++words.at;
        if (!parseCondition(words, step, error)) return false;
    }
    return parseWithin(words, step, error);
}

struct StepParser {
    const char* word;
    bool (*parse)(Words& words, int formatVersion, ReplayStep& step, std::string& error);
};

const StepParser STEP_PARSERS[] = {
    {"wait", parseWait}, {"press", parsePress}, {"hold", parseHold},   {"face", parseFace},
    {"go", parseGo},     {"reach", parseReach}, {"touch", parseTouch}, {"shot", parseShot},
    {"pace", parsePace}, {"plan", parsePlan},   {"fight", parseFight},
};

// ---- Running: the game's state as the steps read it --------------------------------------------

// A press of `press ... until` every PRESS_PERIOD frames, held PRESS_HELD of them.
constexpr long long PRESS_PERIOD = 10;
constexpr long long PRESS_HELD = 2;
// Walking: frames without progress before the way is found again, frames to wait when another
// walker closes every way for now.
constexpr int STUCK_FRAMES = 4;
constexpr long long BLOCKED_WAIT_FRAMES = 15;

long long heroX()
{
    return static_cast<long long>(CELL_SIZE) * objects[PLAYER_ROW].cellX + objects[PLAYER_ROW].offsetX;
}
long long heroY()
{
    return static_cast<long long>(CELL_SIZE) * objects[PLAYER_ROW].cellY + objects[PLAYER_ROW].offsetY;
}

// The cell nearest to a pixel position.
long long nearestCell(long long pixel)
{
    const long long shifted = pixel + CELL_SIZE / 2;
    return shifted >= 0 ? shifted / CELL_SIZE : -((-shifted + CELL_SIZE - 1) / CELL_SIZE);
}

bool heroAtCell(long long x, long long y)
{
    return std::llabs(heroX() - CELL_SIZE * x) <= AT_CELL_PIXELS && std::llabs(heroY() - CELL_SIZE * y) <= AT_CELL_PIXELS;
}

// Built by appending: GCC 12 warns wrongly (-Wrestrict) about a literal + to_string in an
// optimised build.
std::string cellText(long long x, long long y)
{
    std::string text = "(";
    text += std::to_string(x);
    text += ", ";
    text += std::to_string(y);
    text += ")";
    return text;
}

std::string heroWhere()
{
    return cellText(nearestCell(heroX()), nearestCell(heroY())) + " on map " + std::to_string(currentMap);
}

// The walking view is running: no script entry, and no menu or console. Battles run inside script
// entries. The menu and the console open only from the walking view's keys (with no entry running,
// or the entry would count), and each is opened just after the keys' cooldown is set to its full
// length, which stays so until the next walking pass: the one frame after they close is seen as
// not idle yet.
bool idle()
{
    return scriptDepth == 0 && actionCooldown != ACTION_COOLDOWN_FRAMES;
}

int32_t flagValue(int32_t n)
{
    return -testFlag(n);  // the magnitude, as `if` compares it: 1 when set
}

bool conditionHolds(const ReplayStep& step)
{
    switch (step.condition) {
    case CONDITION_IDLE: return idle();
    case CONDITION_FLAG: return flagValue(step.conditionA) == step.conditionB;
    case CONDITION_MAP: return currentMap == step.conditionA;
    case CONDITION_AT: return heroAtCell(step.conditionA, step.conditionB);
    case CONDITION_TITLE: return titleMenusOpen > 0;
    case CONDITION_BATTLE: return battlesRunning > 0;
    default: return true;
    }
}

std::string conditionSeen(const ReplayStep& step)
{
    switch (step.condition) {
    case CONDITION_IDLE:
        return scriptDepth != 0 ? "a script entry is running" : "the menu or the console is open";
    case CONDITION_FLAG:
        return "flag " + std::to_string(step.conditionA) + " is " + std::to_string(flagValue(step.conditionA));
    case CONDITION_MAP: return "the map is " + std::to_string(currentMap);
    case CONDITION_TITLE: return "no title menu is open";
    case CONDITION_BATTLE: return "no battle is running";
    default: return "the hero is at " + heroWhere();
    }
}

// ---- Running the steps ---------------------------------------------------------------------------

const ReplaySteps* steps = nullptr;
size_t currentStep = 0;
bool stepStarted = false;
long long stepStart = 0;
void (*writeShot)(const std::string& name) = nullptr;

// The key a step holds down now, -1 for none, and the frame it went down.
int heldKey = -1;
long long heldSince = 0;

// The walk of a go or reach step.
struct Walk {
    bool begun;                 // the first frame of the walking view in this step has come
    bool checked;               // the goal is known to be reachable past today's walkers
    bool planned;
    std::vector<Waypoint> way;  // from the position the plan started at
    Spot end;                   // where the way ends
    bool endsOnTrigger;         // go: its last step sets off a trigger on the goal cell
    bool triggerRan;            // go: a script ran as he took that last step
    size_t next;                // the waypoint walked to now
    int touch;                  // reach: the arrow that touches the object at the way's end
    long long touchFrame;       // reach: the frame the touching arrow went down; -1 none
    int32_t startMap;
    bool goalIsTrigger;         // go: a trigger stands on the goal cell (a door)
    long long lastX, lastY;     // where the hero stood on the frame before
    int stuck;
    long long waitUntil;        // no way for now: the frame to look again
    long long objectX, objectY; // reach: where the object stood when the way was found
    bool intoIt;                // reach from a side: a touching step stopped before the object counts
    bool touchedFromSide;       // reach from a side: the pass of the touching arrow touched it
};
Walk walk;

void holdKey(int key, long long frame)
{
    if (heldKey == key) return;
    if (heldKey >= 0) pushReplayKey(heldKey, false);
    if (key >= 0) pushReplayKey(key, true);
    heldKey = key;
    heldSince = frame;
}

bool hasGoal(const ReplayStep& step)
{
    return step.kind == STEP_GO || step.kind == STEP_REACH || step.kind == STEP_TOUCH || step.kind == STEP_FIGHT ||
           step.condition != CONDITION_NONE;
}

std::string objectWhere(int row)
{
    const WorldObject& o = objects[row];
    return "object " + std::to_string(row) + " at (" +
           std::to_string(nearestCell(static_cast<long long>(CELL_SIZE) * o.cellX + o.offsetX)) + ", " +
           std::to_string(nearestCell(static_cast<long long>(CELL_SIZE) * o.cellY + o.offsetY)) + ")";
}

Goal goalOf(const ReplayStep& step)
{
    if (step.kind == STEP_GO) return {true, step.x, step.y, 0};
    const WorldObject& o = objects[step.x];
    return {false, static_cast<long long>(CELL_SIZE) * o.cellX + o.offsetX,
            static_cast<long long>(CELL_SIZE) * o.cellY + o.offsetY, step.x, step.arrow, walk.intoIt};
}

std::string goalText(const ReplayStep& step)
{
    if (step.kind == STEP_GO) return cellText(step.x, step.y);
    return objectWhere(step.x);
}

// A trigger, an empty row or a follower: nothing the hero can walk against. A way is never looked
// for to one: the search would step on a trigger.
bool untouchable(int row, std::string& failure)
{
    const int32_t sprite = objects[row].sprite;
    if (sprite != 0 && sprite != SPRITE_TRIGGER && objects[row].motion != MOTION_FOLLOW) return false;
    failure = objectWhere(row) + " cannot be touched (sprite " + std::to_string(sprite) +
              (sprite == 0 || sprite == SPRITE_TRIGGER ? ")" : ", a follower)");
    return true;
}

void beginWalk()
{
    walk = Walk{};
    walk.touch = -1;
    walk.touchFrame = -1;
}

// On the step's first frame of the walking view: the map it walks on.
void beginWalkOnMap(const ReplayStep& step)
{
    walk.begun = true;
    walk.startMap = currentMap;
    walk.lastX = heroX();
    walk.lastY = heroY();
    if (step.kind != STEP_GO) return;
    for (int row = FIRST_SCANNED_ROW; row <= LAST_SCANNED_ROW; ++row)
        if (row != PLAYER_ROW && triggerOnGoal(objects[row], step.x, step.y)) walk.goalIsTrigger = true;
}

// True when `at` lies on the straight walk to the waypoint being walked to.
bool onTheWay(const Spot& at)
{
    if (walk.next >= walk.way.size()) return false;
    const Waypoint& w = walk.way[walk.next];
    const bool across = DIRECTION_STEPS[w.direction][0] != 0;
    const long long along = across ? w.at.x() - at.x() : w.at.y() - at.y();
    const long long sideways = across ? w.at.y() - at.y() : w.at.x() - at.x();
    const long long sign = DIRECTION_STEPS[w.direction][0] + DIRECTION_STEPS[w.direction][1] > 0 ? 1 : -1;
    return sideways == 0 && along * sign > 0 && along * sign <= 2 * (LANE + 2);
}

int advanceWalk(const ReplayStep& step, long long frame, std::string& failure)
{
    const bool go = step.kind == STEP_GO;
    // A map change ends the step at once, also while the new map's entry still runs (its words
    // wait for the next steps' keys).
    if (walk.begun && currentMap != walk.startMap) {
        holdKey(-1, frame);
        if (go && (walk.goalIsTrigger || heroAtCell(step.x, step.y))) return STEPS_DONE;
        failure = "the map changed under him (from map " + std::to_string(walk.startMap) + " to map " +
                  std::to_string(currentMap) + ") before he reached " + goalText(step);
        return STEPS_FAILED;
    }
    if (!idle()) {
        // A script took over (a door, a talk) or the walking view has not begun: the keys go up
        // until it is back.
        if (go && walk.planned && walk.endsOnTrigger && walk.next + 1 >= walk.way.size()) walk.triggerRan = true;
        holdKey(-1, frame);
        walk.planned = false;
        walk.touchFrame = -1;
        return STEPS_RUNNING;
    }
    if (!walk.begun) beginWalkOnMap(step);
    const WorldObject& hero = objects[PLAYER_ROW];
    // From a side, only the pass of the touching arrow counts (he may brush the object on the way):
    // it shows its contact two frames after the arrow went down. With intoIt, a touching step that
    // the map or the object stopped, right before it, counts too.
    if (!go && step.arrow >= 0 && walk.touchFrame >= 0 && frame == walk.touchFrame + 2)
        walk.touchedFromSide = contactObject == step.x ||
                               (walk.intoIt && samePixel(heroSpot(), walk.end) &&
                                facesObject(heroSpot(), goalOf(step).x, goalOf(step).y, step.arrow));
    const bool touched = step.arrow < 0 ? contactObject == step.x : walk.touchedFromSide;
    // A way that ends on a trigger is done when he stands where its last step took him: the
    // trigger has run (one that took him elsewhere has ended the step above, or will).
    const bool onTrigger = go && (walk.triggerRan || (walk.planned && walk.endsOnTrigger &&
                                                      walk.next >= walk.way.size() && samePixel(heroSpot(), walk.end)));
    if (go ? heroAtCell(step.x, step.y) || onTrigger : touched) {
        holdKey(-1, frame);
        if (hero.motion == 0) return STEPS_DONE;
        return STEPS_RUNNING;
    }
    if (!go && untouchable(step.x, failure)) return STEPS_FAILED;
    if (!walk.checked) {
        std::vector<Waypoint> way;
        int touch = -1;
        bool ontoTrigger = false;
        if (!findWay(heroSpot(), goalOf(step), true, way, touch, ontoTrigger)) {
            failure = "the hero at " + heroWhere() + " has no path to " + goalText(step);
            return STEPS_FAILED;
        }
        walk.checked = true;
    }

    // The touching arrow of a reach is held for one pass; the pass after shows the contact.
    if (walk.touchFrame >= 0) {
        if (frame <= walk.touchFrame) return STEPS_RUNNING;
        holdKey(-1, frame);
        if (frame == walk.touchFrame + 1) return STEPS_RUNNING;
        walk.touchFrame = -1;
        walk.planned = false;  // no contact: the object moved
    }

    // No progress while an arrow is held: another walker is in the way.
    const bool still = heroX() == walk.lastX && heroY() == walk.lastY;
    walk.lastX = heroX();
    walk.lastY = heroY();
    walk.stuck = still && heldKey >= 0 && frame - heldSince > 1 ? walk.stuck + 1 : 0;
    if (walk.stuck >= STUCK_FRAMES) {
        walk.stuck = 0;
        walk.planned = false;
    }
    if (frame < walk.waitUntil) return STEPS_RUNNING;

    const Spot next = nextHeroSpot();
    if (walk.planned && !go) {
        const Goal now = goalOf(step);
        if (std::llabs(now.x - walk.objectX) > LANE || std::llabs(now.y - walk.objectY) > LANE) walk.planned = false;
    }
    if (walk.planned) {
        while (walk.next < walk.way.size() && samePixel(next, walk.way[walk.next].at)) ++walk.next;
        if (walk.next < walk.way.size() ? !onTheWay(next) : !samePixel(next, walk.end)) walk.planned = false;
    }
    if (!walk.planned) {
        const Goal goal = goalOf(step);
        if (!findWay(next, goal, false, walk.way, walk.touch, walk.endsOnTrigger)) {
            // Only walkers close the way: wait for them to move on.
            holdKey(-1, frame);
            walk.waitUntil = frame + BLOCKED_WAIT_FRAMES;
            return STEPS_RUNNING;
        }
        walk.planned = true;
        walk.next = 0;
        walk.end = walk.way.empty() ? next : walk.way.back().at;
        walk.objectX = goal.x;
        walk.objectY = goal.y;
    }
    if (walk.next < walk.way.size()) {
        holdKey(ARROWS[walk.way[walk.next].direction], frame);
    } else if (go || walk.touch < 0) {
        holdKey(-1, frame);
    } else {
        holdKey(ARROWS[walk.touch], frame);
        walk.touchFrame = frame;
        walk.touchedFromSide = false;
    }
    return STEPS_RUNNING;
}

// ---- touch ROW from every side ----------------------------------------------------------------

// For each side in turn: the walk to a place from which a straight step with the side's arrow walks
// into the object, that step, a press of space (as `press space`), then presses until the walking
// view is back (as `press space until idle`); the side has answered when an entry ran meanwhile.
enum TouchPhase { TOUCH_FIND, TOUCH_WALK, TOUCH_PRESS, TOUCH_ANSWER };
struct Touching {
    int side;                // index of SIDES tried now
    int phase;
    long long phaseStart;
    long long entriesBefore; // entriesExecuted as space went down
    int32_t map;             // the map the step began on: the sides are all touched there
    bool begun;
    int answered;            // sides walked into that answered
    ReplayStep sideStep;     // the side's walk: reach ROW from SIDE
};
Touching touching;

// A step's failures say "line N: TEXT: WHAT"; the touch step names the side in TEXT instead.
std::string failureHeading;

void beginTouch()
{
    touching = Touching{};
    touching.phase = TOUCH_FIND;
}

// A note on standard output: the replay goes on.
void note(const ReplayStep& step, const std::string& what)
{
    std::printf("line %d: touch %d: %s\n", step.line, step.x, what.c_str());
    std::fflush(stdout);
}

std::string sideHeading(const ReplayStep& step)
{
    return "touch " + std::to_string(step.x) + " " + SIDES[touching.side].from;
}

int advanceTouch(const ReplayStep& step, long long frame, std::string& failure)
{
    if (touching.phase == TOUCH_FIND) {
        // Between sides (and before the first): the walking view, on the step's map.
        if (!idle()) {
            holdKey(-1, frame);
            return STEPS_RUNNING;
        }
        if (!touching.begun) {
            touching.begun = true;
            touching.map = currentMap;
        }
        if (untouchable(step.x, failure)) return STEPS_FAILED;
        for (; touching.side < SIDE_COUNT; ++touching.side) {
            const WorldObject& o = objects[step.x];
            const Goal goal{false, static_cast<long long>(CELL_SIZE) * o.cellX + o.offsetX,
                            static_cast<long long>(CELL_SIZE) * o.cellY + o.offsetY, step.x,
                            SIDES[touching.side].arrow, true};
            std::vector<Waypoint> way;
            int touch = -1;
            bool ontoTrigger = false;
            if (findWay(heroSpot(), goal, true, way, touch, ontoTrigger)) break;
            note(step, std::string("no way to touch it ") + SIDES[touching.side].from);
        }
        if (touching.side >= SIDE_COUNT) {
            if (touching.answered > 0) return STEPS_DONE;
            failure = "no way to touch it from any side";
            return STEPS_FAILED;
        }
        touching.sideStep = step;
        touching.sideStep.kind = STEP_REACH;
        touching.sideStep.arrow = static_cast<int8_t>(SIDES[touching.side].arrow);
        beginWalk();
        walk.intoIt = true;
        walk.checked = true;
        touching.phase = TOUCH_WALK;
    }
    if (touching.phase == TOUCH_WALK) {
        const int state = advanceWalk(touching.sideStep, frame, failure);
        if (state == STEPS_FAILED) failureHeading = sideHeading(step);
        if (state != STEPS_DONE) return state;
        touching.phase = TOUCH_PRESS;
        touching.phaseStart = frame;
        touching.entriesBefore = entriesExecuted;
    }
    const long long elapsed = frame - touching.phaseStart;
    if (touching.phase == TOUCH_PRESS) {
        if (elapsed == 0) holdKey(SDLK_SPACE, frame);
        if (elapsed == PRESS_HELD) holdKey(-1, frame);
        if (elapsed <= PRESS_HELD) return STEPS_RUNNING;
        touching.phase = TOUCH_ANSWER;
        touching.phaseStart = frame;
    }
    // Presses every PRESS_PERIOD frames until the walking view is back. Unlike `press space until
    // idle`, none when it is back already (an entry that ran at once, or none): one walk into the
    // object runs its entry once.
    const long long sinceAnswer = frame - touching.phaseStart;
    if (!idle()) {
        if (heldKey >= 0 && frame - heldSince >= PRESS_HELD) holdKey(-1, frame);
        if (sinceAnswer % PRESS_PERIOD == 0) holdKey(SDLK_SPACE, frame);
        return STEPS_RUNNING;
    }
    holdKey(-1, frame);
    if (entriesExecuted == touching.entriesBefore) {
        failureHeading = sideHeading(step);
        failure = "the hero walked straight into it and space ran nothing";
        return STEPS_FAILED;
    }
    ++touching.answered;
    ++touching.side;
    if (currentMap != touching.map) {
        // The entry took him to another map: the sides left are the replay's next lines' to try.
        if (touching.side < SIDE_COUNT) {
            std::string left;
            for (int s = touching.side; s < SIDE_COUNT; ++s)
                left += std::string(left.empty() ? "" : ", ") + SIDES[s].from;
            note(step, "the map changed to map " + std::to_string(currentMap) + "; not tried " + left);
        }
        return STEPS_DONE;
    }
    touching.phase = TOUCH_FIND;
    return STEPS_RUNNING;
}

// ---- pace, plan and fight ----------------------------------------------------------------------

// The pace of a recording without a `pace` step: that of `press space until idle`.
constexpr long long DEFAULT_FIGHT_PACE = 10;

// What the fight steps keep from step to step (the pace, each member's plan), and within one
// `fight` step: its battles, the turn being played and where the quiet before the next key began.
struct Fighting {
    long long pace;
    int32_t planFirst[LAST_PLAN_MEMBER + 1];  // each member's rules in the steps' rules
    int32_t planCount[LAST_PLAN_MEMBER + 1];  // 0: no plan, he attacks
    bool battleRan;        // a battle began during the step
    bool inBattle;
    bool decided;          // the battle's end was seen and noted
    long long battleStart;
    long long quietFrom;   // the frame the pace counts from: the last key's release, the step's start
                           // or the frame a turn was seen
    int32_t turnMember;    // the member whose turn is played; 0 for none
    bool commandGiven;     // the turn's space in the command column went down
    TurnKeys turn;
    size_t nextKey;        // the next of turn.keys
};
Fighting fighting;

void resetFighting()
{
    fighting = Fighting{};
    fighting.pace = DEFAULT_FIGHT_PACE;
}

void beginFight(long long frame)
{
    const Fighting kept = fighting;
    fighting = Fighting{};
    fighting.pace = kept.pace;
    std::copy(std::begin(kept.planFirst), std::end(kept.planFirst), std::begin(fighting.planFirst));
    std::copy(std::begin(kept.planCount), std::end(kept.planCount), std::begin(fighting.planCount));
    fighting.quietFrom = frame;
}

void endTurn()
{
    fighting.turnMember = 0;
    fighting.commandGiven = false;
    fighting.turn = TurnKeys{};
    fighting.nextKey = 0;
}

void beginTurn(int32_t m, long long frame)
{
    endTurn();
    fighting.turnMember = m;
    const size_t first = static_cast<size_t>(fighting.planFirst[m]);
    const size_t count = static_cast<size_t>(fighting.planCount[m]);
    fighting.turn = planTurn(m, count > 0 ? &steps->rules[first] : nullptr, count);
    fighting.quietFrom = std::max(fighting.quietFrom, frame);
}

// A target picker is open: its cursor figure stands on a target (it is cleared as it closes).
bool pickerShown()
{
    return objects[CURSOR_ROW].sprite == CURSOR_SPRITE;
}

// The next key of the turn being played, on a frame the pace allows one.
void playTurnKey(long long frame)
{
    const int32_t m = fighting.turnMember;
    const bool columnOpen = memberTurnOpen(m) && selectedMember == m;
    if (fighting.commandGiven && columnOpen) {
        // The command's space was not taken (it came during an animation), or the command was
        // left and the turn given back: the turn begins again.
        beginTurn(m, frame);
        fighting.quietFrom = frame - fighting.pace;
    }
    if (!fighting.commandGiven) {
        if (!columnOpen) {
            // He fell, or the highlight went elsewhere, before his command.
            endTurn();
            return;
        }
        const int32_t wanted = fighting.turn.command;
        holdKey(selectedCommand < wanted ? SDLK_DOWN : selectedCommand > wanted ? SDLK_UP : SDLK_SPACE, frame);
        fighting.commandGiven = selectedCommand == wanted;
        return;
    }
    TurnKeys& turn = fighting.turn;
    // An item whose use opened no picker has been used.
    if (fighting.nextKey == turn.pickerFrom && turn.pickerFrom < turn.keys.size() && !pickerShown())
        fighting.nextKey = turn.keys.size();
    if (fighting.nextKey < turn.keys.size()) holdKey(turn.keys[fighting.nextKey++], frame);
}

void fightNote(const ReplayStep& step, const std::string& what)
{
    std::printf("line %d: fight: %s\n", step.line, what.c_str());
    std::fflush(stdout);
}

int advanceFight(const ReplayStep& step, long long frame, std::string& failure)
{
    if (heldKey >= 0 && frame - heldSince >= PRESS_HELD) holdKey(-1, frame);
    // The quiet counts from the frame the game has taken the last key off the queue: a game that
    // reads no keys for a while (a victory's lines) takes them late.
    if (heldKey >= 0 || keyEventsWaiting()) fighting.quietFrom = frame;
    if (battlesRunning > 0 && !fighting.inBattle) {
        fighting.inBattle = true;
        fighting.battleRan = true;
        fighting.decided = false;
        fighting.battleStart = frame;
        endTurn();
    }
    // The battle's end is read on the frame it shows, before a victory's awards or the knocked-out
    // getting up change the party.
    if (fighting.inBattle && !fighting.decided && (partyDown() || enemiesGone() || battlesRunning == 0)) {
        fighting.decided = true;
        const bool lost = partyDown();
        const std::string standing = partyStanding();
        fightNote(step, std::string(lost ? "lost" : "won") + " in " + std::to_string(frame - fighting.battleStart) +
                            " frames; " + standing);
        if (lost && step.condition == CONDITION_NONE) {
            failureHeading = "fight";
            failure = "the fight was lost; " + standing;
            return STEPS_FAILED;
        }
    }
    if (battlesRunning == 0 && fighting.inBattle) {
        fighting.inBattle = false;
        endTurn();
    }
    if (step.condition != CONDITION_NONE ? conditionHolds(step) : fighting.battleRan && !fighting.inBattle && idle())
        return STEPS_DONE;

    // After the last key of a turn: the turn is over once its member is no longer ready.
    const int32_t m = fighting.turnMember;
    if (m != 0 && heldKey < 0 && fighting.commandGiven && fighting.nextKey >= fighting.turn.keys.size() &&
        !memberTurnOpen(m))
        endTurn();
    if (heldKey >= 0) return STEPS_RUNNING;
    if (battlesRunning > 0) {
        // No key while the battle runs with no command open.
        if (fighting.turnMember == 0) {
            if (memberTurnOpen(selectedMember)) beginTurn(selectedMember, frame);
            return STEPS_RUNNING;
        }
        if (frame - fighting.quietFrom >= fighting.pace) playTurnKey(frame);
        return STEPS_RUNNING;
    }
    // Space for what opens the battle (the walking view's space that runs an entry, the words) and
    // the words after it.
    if (frame - fighting.quietFrom >= fighting.pace) holdKey(SDLK_SPACE, frame);
    return STEPS_RUNNING;
}

// Runs the step as far as it goes on this frame; `elapsed` frames have passed since it began.
int advanceStep(const ReplayStep& step, long long frame, std::string& failure)
{
    const long long elapsed = frame - stepStart;
    switch (step.kind) {
    case STEP_SHOT:
        if (writeShot) writeShot(replayShotName(*steps, step));
        return STEPS_DONE;
    case STEP_WAIT:
        if (step.condition != CONDITION_NONE) return conditionHolds(step) ? STEPS_DONE : STEPS_RUNNING;
        return elapsed >= step.frames ? STEPS_DONE : STEPS_RUNNING;
    case STEP_PRESS:
        if (step.condition != CONDITION_NONE) {
            // At least one press: the goal is what the presses bring about.
            if (elapsed > 0 && conditionHolds(step)) return STEPS_DONE;
            if (heldKey >= 0 && frame - heldSince >= PRESS_HELD) holdKey(-1, frame);
            if (elapsed % PRESS_PERIOD == 0) holdKey(step.key, frame);
            return STEPS_RUNNING;
        }
        if (elapsed == 0) holdKey(step.key, frame);
        if (elapsed == PRESS_HELD) holdKey(-1, frame);
        return elapsed > PRESS_HELD ? STEPS_DONE : STEPS_RUNNING;
    case STEP_HOLD:
        if (elapsed == 0) holdKey(step.key, frame);
        if (elapsed == step.frames) holdKey(-1, frame);
        return elapsed > step.frames ? STEPS_DONE : STEPS_RUNNING;
    case STEP_FACE:
        if (elapsed == 0) holdKey(step.key, frame);
        if (elapsed == 1) holdKey(-1, frame);
        return elapsed > 1 ? STEPS_DONE : STEPS_RUNNING;
    case STEP_TOUCH: return advanceTouch(step, frame, failure);
    case STEP_PACE:
        fighting.pace = step.frames;
        return STEPS_DONE;
    case STEP_PLAN:
        fighting.planFirst[step.x] = step.frames;
        fighting.planCount[step.x] = step.y;
        return STEPS_DONE;
    case STEP_FIGHT: return advanceFight(step, frame, failure);
    default: return advanceWalk(step, frame, failure);
    }
}

// Where a plain fight stands when its bound has passed.
std::string fightSeen()
{
    if (!fighting.battleRan) return "no battle ran";
    if (fighting.inBattle) return "a battle is running";
    ReplayStep backInView{};
    backInView.condition = CONDITION_IDLE;
    return "the battle is over, " + conditionSeen(backInView);
}

std::string notReached(const ReplayStep& step)
{
    std::string seen;
    if (step.kind == STEP_GO) seen = "the hero is at " + heroWhere();
    else if (step.kind == STEP_REACH || step.kind == STEP_TOUCH)
        seen = "the hero is at " + heroWhere() + ", " +
               (objects.contains(step.x) ? objectWhere(step.x) : "object " + std::to_string(step.x));
    else if (step.kind == STEP_FIGHT && step.condition == CONDITION_NONE) seen = fightSeen();
    else seen = conditionSeen(step);
    if (step.kind == STEP_TOUCH && touching.side < SIDE_COUNT)
        seen += std::string(", touching it ") + SIDES[touching.side].from;
    return "not reached in " + std::to_string(step.within) + " frames (" + seen + ")";
}

std::string stepMessage(const ReplayStep& step, const std::string& what)
{
    const std::string heading = failureHeading.empty() ? replayStepText(*steps, step) : failureHeading;
    return "line " + std::to_string(step.line) + ": " + heading + ": " + what;
}

}  // namespace

int replayKeyCode(const std::string& word, int formatVersion)
{
    for (const KeyName& key : KEY_NAMES)
        if (word == key.name) return key.code;
    if (word.size() == 1) {
        const unsigned char c = static_cast<unsigned char>(word[0]);
        // The only codes below 10 a recording of format 1 holds.
        if (formatVersion == 1 && (c == '8' || c == '9')) return c - '0';
        return c > ' ' && c < 127 ? std::tolower(c) : -1;
    }
    long long code = 0;
    if (formatVersion >= 2 && !allDigits(word)) return -1;
    return parseReplayInteger(word, 0, SDLK_LAST - 1, code) ? static_cast<int>(code) : -1;
}

std::string replayKeyWord(int code)
{
    for (const KeyName& key : KEY_NAMES)
        if (key.code == code) return key.name;
    if (code > ' ' && code < 127) {
        const std::string character(1, static_cast<char>(code));
        if (replayKeyCode(character, 2) == code) return character;
    }
    char digits[16];
    std::snprintf(digits, sizeof digits, "%02d", code);
    return digits;
}

bool parseReplayInteger(const std::string& word, long long low, long long high, long long& value)
{
    const size_t start = !word.empty() && (word[0] == '-' || word[0] == '+') ? 1 : 0;
    if (!allDigits(word.substr(start))) return false;
    errno = 0;
    value = std::strtoll(word.c_str(), nullptr, 10);
    return errno == 0 && value >= low && value <= high;
}

bool isReplayStepWord(const std::string& word)
{
    return std::any_of(std::begin(STEP_PARSERS), std::end(STEP_PARSERS),
                       [&](const StepParser& parser) { return word == parser.word; });
}

std::string replayStepWords()
{
    std::string words;
    for (const StepParser& parser : STEP_PARSERS) words += std::string(words.empty() ? "" : ", ") + parser.word;
    return words;
}

std::string replayStepText(const ReplaySteps& list, const ReplayStep& step)
{
    return list.texts.substr(step.textAt, step.textSize);
}

std::string replayShotName(const ReplaySteps& list, const ReplayStep& step)
{
    return shotNameOf(replayStepText(list, step));
}

bool spellShotName(const std::string& name, std::string& path, std::string& problem)
{
    path.clear();
    for (char c : name)
        if (static_cast<unsigned char>(c) < ' ' || c == 127) {
            problem = "a file name holds no control characters";
            return false;
        }
    // Spelled as the game spells every name (either slash), before a replay moves the slots: a
    // name under "save" spelled there would be the replay's own folder, which no name may reach.
    const std::string spelled = platformPath(name);
    if (spelled.empty() || spelled[0] == '/') {
        problem = "the name leaves the game folder";
        return false;
    }
    std::vector<std::string> parts;
    for (size_t start = 0;;) {
        const size_t slash = spelled.find('/', start);
        parts.push_back(spelled.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    for (const std::string& part : parts)
        if (part.empty() || part == "." || part == "..") {
            problem = "a file name of plain parts is needed (no empty, \".\" or \"..\" part)";
            return false;
        }
    const std::string first = toLowerAscii(parts.front());
    if (parts.size() > 1 && (first == "save" || first == "data" || first == "pics")) {
        problem = "no screenshot goes into the game's own folder \"" + parts.front() + "\"";
        return false;
    }
    const std::string leaf = toLowerAscii(parts.back());
    if (leaf.size() <= 4 || leaf.compare(leaf.size() - 4, 4, ".bmp") != 0) {
        problem = "a screenshot's name ends in \".bmp\"";
        return false;
    }
    path = spelled;
    return true;
}

bool parseReplayStep(const std::string& line, int number, int formatVersion, ReplaySteps& list, std::string& error)
{
    ReplayStep step{};
    step.line = number;
    step.arrow = -1;
    step.within = static_cast<int32_t>(DEFAULT_STEP_FRAMES);
    Words words;
    words.text = trimLeft(trimRight(line));
    std::istringstream in(words.text);
    for (std::string w; in >> w;) words.list.push_back(w);
    const std::string first = words.next();
    for (const StepParser& parser : STEP_PARSERS) {
        if (first != parser.word) continue;
        if (!parser.parse(words, formatVersion, step, error)) return false;
        if (step.kind == STEP_PLAN) {
            step.frames = static_cast<int32_t>(list.rules.size());
            step.y = static_cast<int32_t>(words.rules.size());
            list.rules.insert(list.rules.end(), words.rules.begin(), words.rules.end());
        }
        step.textAt = static_cast<uint32_t>(list.texts.size());
        step.textSize = static_cast<uint16_t>(words.text.size());
        list.texts += words.text;
        list.list.push_back(step);
        return true;
    }
    error = "unknown step \"" + first + "\"";
    return false;
}

void pushReplayKey(int code, bool down)
{
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = static_cast<SDLKey>(code);
    SDL_PushEvent(&event);
}

void startReplaySteps(const ReplaySteps& list, void (*shot)(const std::string& name))
{
    steps = &list;
    currentStep = 0;
    stepStarted = false;
    stepStart = 0;
    heldKey = -1;
    heldSince = 0;
    writeShot = shot;
    resetFighting();
}

int runReplaySteps(long long frame, std::string& failure)
{
    while (steps && currentStep < steps->list.size()) {
        const ReplayStep& step = steps->list[currentStep];
        if (!stepStarted) {
            stepStarted = true;
            stepStart = frame;
            failureHeading.clear();
            if (step.kind == STEP_GO || step.kind == STEP_REACH) beginWalk();
            if (step.kind == STEP_TOUCH) beginTouch();
            if (step.kind == STEP_FIGHT) beginFight(frame);
        }
        std::string why;
        const int state = advanceStep(step, frame, why);
        if (state == STEPS_FAILED) {
            holdKey(-1, frame);
            failure = stepMessage(step, why);
            return STEPS_FAILED;
        }
        if (state == STEPS_RUNNING) {
            if (hasGoal(step) && frame - stepStart >= step.within) {
                holdKey(-1, frame);
                failure = stepMessage(step, notReached(step));
                return STEPS_FAILED;
            }
            return STEPS_RUNNING;
        }
        holdKey(-1, frame);
        ++currentStep;
        stepStarted = false;
    }
    return STEPS_DONE;
}

std::string unfinishedReplayStep()
{
    if (!steps || currentStep >= steps->list.size()) return {};
    const ReplayStep& step = steps->list[currentStep];
    return "line " + std::to_string(step.line) + ": " + replayStepText(*steps, step);
}
