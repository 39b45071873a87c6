// The checker's reading of "script1": entries, the lines that run entries, the lines of each
// command and their arguments. Called by content_check; map_check asks it about entries.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "check/check_report.hpp"

struct ScriptModel {
    FieldsOfFile file;                       // one field is one script line
    std::map<int32_t, size_t> headers;       // entry number -> index of its first header
    std::set<int32_t> movedRows;             // object rows some line moves or re-places
    std::vector<FieldAt> partyNames;         // `player` lines: the name as stored, and its line
};

ScriptModel readScriptModel();

// The entry as runScript finds it: false (with an error at file:line) when running it would run
// nothing or end the game.
void checkEntryIsRun(const ScriptModel& script, int32_t entry, const std::string& file, int32_t line,
                     const std::string& runBy, CheckFindings& findings);

// Every entry's lines: headers, terminators, commands, arguments, pictures and tunes.
// mapNumbers are the maps of "maps.txt".
void checkScript(const ScriptModel& script, const std::set<int32_t>& mapNumbers, CheckFindings& findings);
