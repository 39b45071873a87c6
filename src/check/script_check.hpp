// The checker's reading of "script1": entries, the lines that run entries, the lines of each
// command and their arguments. Called by content_check; map_check asks it about entries.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "check/check_report.hpp"

// One header of "script1" as runScript finds it, with its terminator (the next line that is one).
struct EntryHeader {
    int32_t number = 0;
    int32_t line = 0;
    long long index = 0;            // the field's number in the file, from 0
    bool endAfter = false;          // the header is the file's last field: runScript never finds it
    bool terminated = false;        // a terminator follows it
    int32_t terminatorLine = 0;
    bool terminatorEndAfter = false;  // that terminator is the file's last field
    bool terminatorIsEnd = false;   // that terminator is an `end` line, not the next header
    bool named = false;             // the start, a line of an entry or an object runs it
};

struct ScriptModel {
    int state = CHECKED_FILE_MISSING;       // of "script1"
    std::vector<EntryHeader> headers;       // the first header of each entry number, by number
    std::set<int32_t> movedRows;            // object rows (of the objects table) some line moves or re-places
    std::vector<FieldAt> partyNames;        // `player` lines: the name as stored, and its line
    bool morePartyNames = false;            // more `player` lines than partyNames keeps
    std::vector<FieldAt> enemySections;     // `enemy` lines' sections of attack blocks, as stored, and their line
    bool moreEnemySections = false;         // more of them than enemySections keeps
    bool runnersUnread = false;             // an object file was not read: its entries are unknown
    std::set<int32_t> setFlags;             // flags that a `bool F = V` line of an entry sets (V not 0)
};

// Reads "script1" twice, keeping its headers and what the other checks ask about, not its lines.
ScriptModel readScriptModel(CheckFindings& findings);

// The first header of entry number, or null.
const EntryHeader* findEntryHeader(const ScriptModel& script, int32_t number);

// Marks the entry as one that something runs (the warning about entries nothing runs skips it).
void noteEntryNamed(ScriptModel& script, int32_t entry);

// The entry as runScript finds it: false (with an error at file:line) when running it would run
// nothing or end the game. Marks the entry as named.
void checkEntryIsRun(ScriptModel& script, int32_t entry, const std::string& file, int32_t line,
                     const std::string& runBy, CheckFindings& findings);

// Every entry's lines: headers, terminators, commands, arguments, pictures and tunes, read once
// more from the file. mapNumbers are the maps of "maps.txt"; spriteCells the sprite sheet's cells
// (0 when it does not load: sprites are then not checked).
void checkScript(ScriptModel& script, const std::set<int32_t>& mapNumbers, int32_t spriteCells,
                 CheckFindings& findings);

// A warning at the header of each entry that nothing names: neither the start of the game, nor a
// line of an entry, nor an object of a map. Called when the scripts and maps have been checked.
void checkEntriesAreNamed(const ScriptModel& script, CheckFindings& findings);
