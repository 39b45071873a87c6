// Recording a game's input and playing it back. `oath --record FILE` plays as usual and writes
// every input event with the number of the frame it came in; `oath --replay FILE` plays such a
// file back headless (SDL's dummy drivers, the virtual clock, the recorded seed) as fast as the
// processor allows, and can write screenshots at chosen frames and the final state as a save.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/replay_goals.hpp"

struct ReplayShot {
    long long frame;
    std::string path;
};

struct ReplayOptions {
    std::string inputPath;
    std::vector<ReplayShot> shots;  // --shot: any path, a plain file or none
    std::string finalSavePath;      // empty: no save is written at the end
};

enum ReplayEventKind { REPLAY_KEY, REPLAY_BUTTON, REPLAY_MOTION };

// One input event of a recording, a small plain record: a recording may hold millions.
struct ReplayEvent {
    int32_t frame;
    int16_t a, b;  // key code or button; motion dx, dy
    uint8_t kind;
    bool down;
};

// A recording as read: its events in frame order, its goal steps and its end; and, while it is
// read, where the reading stands.
struct Recording {
    std::vector<ReplayEvent> events;
    ReplaySteps steps;
    long long endFrame = 0;
    bool endGiven = false;   // the recording has an "end" line
    bool seedGiven = false;
    int32_t seed = 0;
    int formatVersion = 2;   // 1 for a recording headed "oath replay 1"
    bool headerSeen = false;
    int lineNumber = 0;      // the lines taken so far
    std::string pending;     // the line read so far, up to its line break
};

// Reads the next bytes of a recording's text into it, line by line. False, with the reason as
// "line 3: ...", at the first line that is not the format's or is longer than a line may be, or
// once the recording holds more goal steps than MAX_REPLAY_STEPS.
bool readRecordingBytes(Recording& recording, const char* bytes, size_t size, std::string& error);

// After the last bytes: takes a last line without its line break and sets the end frame of a
// recording without an end line. False, with the reason, for a text with no header line.
bool finishRecording(Recording& recording, std::string& error);

// Pushes into SDL's queue the recording's events from index next on whose frame is at most
// frame, as a replay does after each presented frame, and moves next past them.
void pushRecordedEvents(const Recording& recording, size_t& next, long long frame);

// Parses the command line after the program's name. Returns 0 and fills the options, or prints
// the reason on standard error and returns 2.
int parseReplayArguments(int argc, char** argv, ReplayOptions& options);

// Starts the game with its input written to path, one whole line at a time. Returns 2 when the
// file cannot be made, is something other than a plain file (a link, a named pipe, a device: the
// opening never waits), or its first lines cannot be written. A write that fails later (a full
// disk) is said on standard error, leaves the file ending at its last whole line, and ends the
// game with code 1. The game plays on the player's own slots.
int recordGame(const std::string& path);

// Plays the file back on a private copy of the game folder's slots, which is removed at the end:
// the player's slots are never written. Ends the game at its end with exit code 0 (1 when a
// screenshot or the final state could not be written); 2 for a file that cannot be read or is
// not a recording (not a plain file, larger than its bound, a frame out of range, a step that is
// not the format's, more steps than MAX_REPLAY_STEPS, a screenshot that may not be written where
// it is named); 3, said on standard error and without a final state, when the game ends
// before the end; 4, with the failing step's message on standard error and without a final
// state, when a goal step fails.
int replayGame(const ReplayOptions& options);

// The recording's format, one line each, frames counted as presentFrame counts them:
//   oath replay 2
//   seed N               the generator's seed at start-up
//   F key down|up KEY    a key pressed or released after frame F
//   F button down|up N   a mouse button
//   F motion DX DY       a mouse movement
//   end F                the game ended after frame F
// Lines starting with '#' and blank lines are notes.
//
// A KEY is a name ("space", "return", "escape", "backspace", "tab", "up", "down", "left",
// "right", "delete", "insert", "home", "end", "pageup", "pagedown", "enter" (the keypad's),
// "lshift", "rshift", "lctrl", "rctrl", "lalt", "ralt", "capslock", "f1" to "f12"); or one
// character, the key that types it ("a", "`", "1": a digit is the digit's key); or an SDL key code
// of at least two digits ("08" is backspace, "275" the right arrow). The recorder writes a name,
// else the character, else the code. A recording headed "oath replay 1" (written before keys had
// names) reads the same, except that a lone "8" or "9" there is the code: backspace or tab.
//
// Goal steps are the lines that start with no frame number. They run one after another, the first
// after the first presented frame; each pushes key events as the key lines do (frame lines go on
// at their own frames meanwhile) and ends when its goal is met, and the next starts on that frame:
//   wait N               N frames pass.
//   press KEY            the key goes down, is held 2 frames and goes up; the step ends one frame
//                        later, so that the game sees it up (two presses of a key are two).
//   hold KEY N           the key is held N frames and goes up; the step ends one frame later.
//   face up|down|left|right   the arrow for one pass: the hero turns and steps 2 pixels, or is
//                        blocked and so touches what is in front of him. Ends on the frame after
//                        that pass.
//   go X Y               the hero (object row 1) walks to cell X, Y of the map with the arrow keys,
//                        on the shortest way the game's own collision allows: tiles above the last
//                        walkable one and solid objects block, and he turns only on lines every half
//                        cell. He steps on no trigger but those he would overlap standing on the goal
//                        cell (a door there): the step is done when he is at the cell (his pixel
//                        position within 2 pixels of (40 X, 40 Y) on both axes, as a walker stops
//                        2 pixels short of a wall above or to the left of him) and has stopped, or
//                        when his last step has set such a trigger off (one that changes the map
//                        ends the step at once). When walkers
//                        close every way he waits for them, and when he stops making progress he
//                        finds the way again.
//   reach ROW            the hero walks until he touches object ROW (rows -100 to 140) of the map,
//                        so that space would run its entry: to a place beside it from which one
//                        straight step touches it, then that step (an arrow for one pass). The way
//                        is found again when the object moves. A trigger, an empty row or a
//                        follower cannot be touched: the step fails.
//   reach ROW from left|right|above|below
//                        as reach ROW, but the straight step that touches the object comes from
//                        that side: from the left with the right arrow, from the right with the
//                        left arrow, from above with the down arrow, from below with the up arrow.
//                        Brushing it on the way does not count. No way to that side fails as
//                        reach does.
//   touch ROW from every side
//                        for each side in turn (below, left, right, above), as a player checks
//                        that something answers: the hero walks to a place from which one
//                        straight step with the side's arrow walks into object ROW (touches it,
//                        or is stopped with it straight ahead and at most 2 pixels between
//                        them), makes that step, presses space (as press space) and, while the
//                        walking view is not back, presses it every 10 frames (as press space
//                        until idle). The side has answered when a script entry ran from that
//                        press until the walking view was back. A side with no way is noted on
//                        standard output, "line 9: touch 40: no way to touch it from the left",
//                        and the next side is tried. A side walked into that does not answer
//                        fails the step: "line 9: touch 40 from below: the hero walked straight
//                        into it and space ran nothing". The step is done when at least one side
//                        could be walked into and all such sides answered; with none it fails:
//                        "line 9: touch 40 from every side: no way to touch it from any side".
//                        The sides are all tried on the map the step began on: when an entry
//                        takes the hero to another map (a door), the step is done with the sides
//                        touched so far, and a note names the others: "line 9: touch 40: the map
//                        changed to map 3; not tried from the left, from the right, from above".
//   pace F               from this step on, every key a fight step presses comes after F frames
//                        (1 to 100000) without a key, counted from the frame the game took the key
//                        before off the queue (and from a fight step's first frame, and the frame a
//                        member's turn was seen). Without a pace step, 10.
//   plan M RULE [else RULE]...
//                        member M's (party row 1 to 3) choices in the fights that follow, until the
//                        next plan for him. RULE is "attack", "defend", "magic NAME" (a block of
//                        his in "battles1.jss", by the name the Magic list shows, case-blind) or
//                        "item NAME" (a row of the inventory, by its name, case-blind), each
//                        optionally followed by "if below P" (1 to 100): the rule applies only
//                        while some present, standing member has fewer hit points than P percent
//                        of his maximum. On his turn the first rule that applies and can be used is
//                        taken: a block in his Magic list now (countUsableAttacks) whose cost
//                        (attackCost) his magic points meet, and, for a heal under "battlecues, 1",
//                        with the neediest member not full (the picker would refuse him); an item
//                        with a count above 0. No plan, or no rule that does: he attacks.
//   fight                plays until the walking view is back after a battle ran. Outside a
//                        battle space every pace frames (what opens the fight, the words before
//                        and after it); in a battle no key while no command is open. On a
//                        member's turn (selectedMember ready, his command column shown), each key
//                        after the pace: up or down until selectedCommand is the plan's command,
//                        space; in the Magic list the downs to the block and space; in the Item
//                        list the downs to the item's row (as the list opens and moves with
//                        "hideemptyitems") and space; in a target picker the keys to the target and
//                        space. A strike (Attack, a block whose first target line is
//                        "aquiretarget") takes the picker's start, the first enemy still in the
//                        fight; a heal (a block whose first target line is "gethealtarget", an item
//                        whose use opens a member picker) goes to neediestMember: the picker starts
//                        on him with "battlecues, 1" (an item's, on the neediest for what it
//                        gives), and by the base rule the ups from row 1 by the picker's own skips.
//                        A command whose space the game did not take (pressed during an animation)
//                        is given again. The end of every battle is noted on standard output as it
//                        shows (before a victory's awards): "line 7: fight: won in 1516 frames;
//                        rowan 197/225 HP 17/29 MP, wren 0/225 HP 20/29 MP" (the present members,
//                        names as the party table holds them; "lost" for a lost one). A lost battle
//                        fails the step: "line 7: fight: the fight was lost; rowan 0/225 HP ...".
//   fight until COND     as fight, until COND holds (read on every frame, the first included): a
//                        lost battle is noted and does not fail it ("fight until title").
//   STEP until COND      for "press KEY until COND" (the key pressed as above every 10 frames until
//                        COND holds, at least once; the condition is first read on the frame after
//                        the first press) and "wait until COND" (read from the step's first frame).
//   shot FILE.bmp        a screenshot of the frame just presented, as --shot writes it. FILE is a
//                        relative name in the game folder (either slash), ending in ".bmp", with no
//                        "..", "." or empty part and not in the game's own folders "save", "data"
//                        or "pics"; no folder on the way is a link, and what stands at the name is
//                        a plain file or nothing. Any other name is refused with the line.
// Every picture is written whole to a new name beside its target and renamed over it: a full
// disk leaves the old file or none. --shot names any path, but only a plain file or nothing.
// Conditions:
//   title                the title menu is open (from its first frame until it hands over to a
//                        new game or a load).
//   battle               a battle is running (from its first frame to its end).
//   idle                 the walking view: no script entry running, no battle (they run inside
//                        entries), no menu or console open (the walking pass after one closes
//                        counts from the next frame).
//   flag N = V           flag N reads V, as `if` reads it: 1 when set, 0 when clear.
//   map M                the current map is M.
//   at X Y               the hero is at cell X, Y, as for go.
// "within F" after a go, a reach, a touch, a fight or an until makes the step fail when its goal is not
// met F frames after it began (a touch: all its sides); without it the bound is 20000 frames. go,
// reach and touch move the hero only on frames of the walking view; while a script runs (a door,
// a talk), his keys stay up. A go whose
// map changes under him is done when a trigger stood on its goal cell (he went through the door)
// or he stands at the goal; otherwise it fails, and so does a reach. A go or reach that finds no
// way even with every walker out of it (or none among the first 100000 places it looks at) fails
// at once: "line 12: go 14 6: the hero at (3, 4) on map 1 has no path to (14, 6)" (the hero's
// nearest cell). A step that times out says what was seen: "line 30: wait until flag 5 = 1: not
// reached in 20000 frames (flag 5 is 0)". A failing step ends the replay with exit code 4, its
// message on standard error after "oath: FILE: ".
// With steps, the replay ends once the last step is done and one frame after the last frame line;
// an "end F" line still ends it at F, and a step not done by then fails.
