// Finding an entry of "script1": the header and terminator rules, the autosave before every run,
// and the bound on entries running entries. Called wherever content runs a script.
#include "script/script_file.hpp"

#include <string>

#include "core/diagnostics.hpp"
#include "core/files.hpp"
#include "core/game_end.hpp"
#include "core/state.hpp"
#include "core/text.hpp"
#include "menu/save_file.hpp"
#include "script/executor.hpp"

namespace {

// Finds the entry and executes it: runScript without the hand-over to a defeat entry. A defeat
// entry runs without the autosave: the slot keeps the moment before the entry whose battle was
// lost, which is where a player who continues wants to be, not the knocked-out party.
void runEntry(int32_t entry, bool autosave)
{
    // Past the budget of one outermost run, further entries are dropped, autosave and all.
    if (scriptDepth == 0) scriptRuns = 0;
    if (scriptRuns >= MAX_SCRIPT_RUNS) {
        if (scriptRuns++ == MAX_SCRIPT_RUNS)
            debugPrint("Script runs past " + formatInt(MAX_SCRIPT_RUNS) + " dropped from entry " + formatInt(entry));
        return;
    }
    ++scriptRuns;
    // Once this session's first autosave of play has landed, "Continue" offers this session's
    // game; the autosaves of start-up's entry 0 before the player has chosen leave it on the last
    // session's.
    if (autosave) autosaveGame(!startupBeforeChoice);
    // A nested run beyond the bound is dropped after its autosave, as if the entry did not exist:
    // the entries already running go on with their next lines.
    if (scriptDepth >= MAX_SCRIPT_DEPTH) return;

    FileHandle file = openTextFile("script1");
    const std::string key = "entry " + formatInt(entry);

    // The end test follows each read, so a header that is the file's last line is never found.
    std::string current;
    int32_t count = 0;
    long long headerAt = 0;
    while (current != key) {
        headerAt = filePosition(file);
        readTextField(file, current);
        if (atEndOfFile(file)) {
            closeFile(file);
            debugPrint("Script entry " + formatInt(entry) + " not found in \"script1\"");
            return;
        }
        ++count;
    }

    // The empty start value is no terminator, so the header itself never ends its entry. A
    // terminator that leaves the file at its end counts as missing: the game ends.
    const int32_t first = count;
    int32_t last = first;
    current.clear();
    while (!isTerminator(current)) {
        readTextField(file, current);
        if (atEndOfFile(file)) {
            closeFile(file);
            debugPrint("Script entry " + formatInt(entry) + " has no terminator before the end of \"script1\"");
            endGame(END_SCRIPT_UNTERMINATED, 0);
        }
        ++last;
    }
    closeFile(file);

    ++entriesExecuted;
    ++scriptDepth;
    executeScriptLines(first, last, headerAt);
    --scriptDepth;
}

// Once the outermost entry has stopped, the defeat entry runs as an outermost run of its own,
// and again for each battle lost in it: a loop, so that lost battles do not nest.
void runDefeatEntries()
{
    while (scriptDepth == 0 && abandonedForEntry != 0) {
        const int32_t defeat = abandonedForEntry;
        abandonedForEntry = 0;
        runEntry(defeat, false);
    }
}

}  // namespace

bool isTerminator(const std::string& line)
{
    return wordOf(line, 1) == "entry" || toLowerAscii(trimBoth(line)) == "end";
}

void runScript(int32_t entry)
{
    // While the entries stop for a lost battle's defeat entry, none starts.
    if (abandonedForEntry != 0) return;
    runEntry(entry, true);
    runDefeatEntries();
}

void runDefeatEntry(int32_t entry)
{
    if (abandonedForEntry != 0 || entry == 0) return;
    abandonedForEntry = entry;
    runDefeatEntries();
}
