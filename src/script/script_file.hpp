// Script entries of "script1": lookup and running. Called by start-up, activation, triggers,
// the title menu, the `script` and `if` commands and the developer console.
#pragma once

#include <cstdint>
#include <string>

// Entries running inside one another beyond this depth are not run. Each running entry holds a
// file handle and a stack of nested loops; an entry that runs itself would otherwise exhaust both.
constexpr int32_t MAX_SCRIPT_DEPTH = 32;

// Entries that one outermost run (an activation, a trigger, the start) may start in all, itself
// included. An entry that runs itself twice would otherwise make 2^32 runs, each with its autosave.
constexpr int32_t MAX_SCRIPT_RUNS = 1000;

// True for a line that ends an entry: "entry" as its first word (case counts: `Entry 4` is a body
// line), or "end" in any case with nothing else on the line. The checker reads entries by it too.
bool isTerminator(const std::string& line);

// Autosaves to slot 9, finds the entry and executes it to its end. An entry without a header runs
// nothing; a header without a terminator before the end of the file ends the game. When a battle
// is lost with a defeat entry named, every running entry stops and the outermost run then runs
// the defeat entry; entries asked for while they stop do not run.
void runScript(int32_t entry);

// Runs a lost battle's defeat entry, and those of battles lost in it, without the autosave of
// every other run: used when no entry is running (a battle typed at the console).
void runDefeatEntry(int32_t entry);
