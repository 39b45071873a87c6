// The script executor: one execution's state, the word rule, the command table and its dispatch.
// runScript calls executeScriptLines; the developer console reuses the word rule and the handlers.
#pragma once

#include <cstdint>
#include <string>

#include "core/files.hpp"

// The state of one execution of script lines (or of one opening of the console). Owned by the
// call that runs the lines; a nested entry gets its own, so the outer one is never touched.
struct Execution {
    FileHandle handle = 0;
    std::string dialogueLines[5];  // top row of the dialogue box first
    int32_t followerRow = 0;
    // Set by `if ... end` (and the console's `exit`): the lines stop at once; at the console the
    // console closes.
    bool ended = false;
    // The lines are typed at the developer console: the few handlers whose console form differs
    // (norain, the camera commands, move, pause, chfile, script) take their console branch.
    bool atConsole = false;
};

// One command: the whole line as written (the command word included) and the execution it runs in.
using CommandHandler = void (*)(const std::string& line, Execution& execution);

struct ScriptCommand {
    const char* name;
    CommandHandler handler;
};

// The handler of a lower-case command word; null when the word names no script command.
CommandHandler findScriptCommand(const std::string& command);

// Runs script lines first to last (both included) of "script1" through its own file handle,
// reading from byte headerAt, where runScript found line first (the entry's header).
// Called only by runScript, which found the range.
void executeScriptLines(int32_t first, int32_t last, long long headerAt);

// Word n (from 1) of text, split at spaces: runs of spaces are one separator, a word past the
// last gives the last word, n below 1 gives the first; only an empty text gives an empty word.
std::string wordOf(const std::string& text, int32_t n);

// How many words text has by the rule of wordOf: 0 for a text of spaces only.
int32_t wordCount(const std::string& text);

// roundToInt(parseNumber(wordOf(line, n))): the numeric argument in word n.
int32_t numberWord(const std::string& line, int32_t n);

// The line from the character right after its command word (the separating blanks included).
std::string restOfLine(const std::string& line);

// The redraw after a change: visible range, map, objects, weather, then one presented frame.
void refreshView();
