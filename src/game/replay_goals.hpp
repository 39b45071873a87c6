// A recording's goal steps: lines without a frame number that the replay turns into key presses
// one step after another (walk to a cell, touch an object, press a key until the story is back in
// the walking view, ...), and the key words that steps and frame lines share. Called by the
// replay runner (game/replay.cpp) as it reads a recording and after every presented frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/replay_fight.hpp"

enum ReplayStepKind {
    STEP_WAIT, STEP_PRESS, STEP_HOLD, STEP_FACE, STEP_GO, STEP_REACH, STEP_TOUCH, STEP_SHOT, STEP_PACE, STEP_PLAN, STEP_FIGHT
};
enum ReplayCondition { CONDITION_NONE, CONDITION_IDLE, CONDITION_FLAG, CONDITION_MAP, CONDITION_AT, CONDITION_TITLE, CONDITION_BATTLE };

// One goal step, a small plain record: a recording may hold many. Its line's text is kept in the
// steps' shared text (ReplaySteps), for messages and the shot's file name.
struct ReplayStep {
    int32_t line;        // the line of the recording, for messages
    uint32_t textAt;     // the line as written, trimmed: texts[textAt, textAt + textSize)
    uint16_t textSize;
    uint8_t kind;
    uint8_t condition;   // until COND; CONDITION_NONE for a step without one
    int8_t arrow;        // reach ... from SIDE: the arrow of the touching step (index of the
                         // way's DIRECTION_STEPS: up, down, left, right); -1 for any
    int32_t key;         // press, hold, face: the key code
    int32_t frames;      // wait, hold, pace: how many frames; plan: its first rule in the rules
    int32_t x, y;        // go: the cell; reach, touch: x is the object row; plan: x is the member,
                         // y the number of its rules
    int32_t conditionA, conditionB;  // flag N = V, map M, at X Y
    int32_t within;      // the frames a step with a goal may take
};

// A recording's goal steps in their order, the text of their lines one after another, and the
// rules of its plans, each plan's one after another.
struct ReplaySteps {
    std::vector<ReplayStep> list;
    std::string texts;
    std::vector<PlanRule> rules;
};

// The line of the step as written, trimmed.
std::string replayStepText(const ReplaySteps& steps, const ReplayStep& step);

// The file a shot step names, as its line writes it.
std::string replayShotName(const ReplaySteps& steps, const ReplayStep& step);

// The path (this system's spelling, relative to the game folder) of a screenshot a recording
// names: a plain relative ".bmp" name inside the game folder, outside the game's own folders
// "save" (the player's slots), "data" and "pics" (its pictures). False, with the reason, for any
// other name: one that leaves the folder (an absolute one, a drive, a ".." part, spelled with
// either slash), an empty or "." part, a control character.
bool spellShotName(const std::string& name, std::string& path, std::string& problem);

// The last frame a recording may name: more than six months at 60 frames a second.
constexpr long long MAX_REPLAY_FRAME = 1000000000;

// The most goal steps a recording may hold: far more than a walk through a whole story takes.
constexpr size_t MAX_REPLAY_STEPS = 100000;

// The frames a step with a goal may take when its line gives no `within`.
constexpr long long DEFAULT_STEP_FRAMES = 20000;

// A key word of a recording: a name of KEY_NAMES ("space", "f1"), one character standing for
// the key that types it ("1" is the key 1), or a key code of at least two digits ("08"). In a
// recording of format 1 a lone "8" or "9" is still the code (backspace, tab). -1 for any other word.
int replayKeyCode(const std::string& word, int formatVersion);

// The word the recorder writes for a key code: its name, its character when that reads back as
// the same key, else the code with at least two digits.
std::string replayKeyWord(int code);

// A decimal integer from low to high (an optional sign, then digits only); false for any other
// word, a number beyond them included.
bool parseReplayInteger(const std::string& word, long long low, long long high, long long& value);

// True when the line's first word starts a goal step.
bool isReplayStepWord(const std::string& word);

// The words that start a goal step, as a message lists them: "wait, press, ..., shot".
std::string replayStepWords();

// Parses one goal step line (already known to start with a step word) and appends it to steps.
// False with the reason, without the line's number, when the line is not a step of the format;
// steps are then as they were.
bool parseReplayStep(const std::string& line, int number, int formatVersion, ReplaySteps& steps, std::string& error);

// Pushes a key going down or up into SDL's queue, as a recorded key line does.
void pushReplayKey(int code, bool down);

// Sets the steps to run from the next presented frame on; `shot` writes a screenshot of the name
// a shot step gives. The steps are read where they are: they must outlive the run.
void startReplaySteps(const ReplaySteps& steps, void (*shot)(const std::string& name));

enum ReplayStepsState { STEPS_RUNNING, STEPS_DONE, STEPS_FAILED };

// After each presented frame: runs the steps as far as they go on this frame. STEPS_FAILED gives
// the failing step's message ("line 12: go 14 6: ...") in failure.
int runReplaySteps(long long frame, std::string& failure);

// The step not done yet, as "line N: TEXT"; empty when every step is done.
std::string unfinishedReplayStep();
