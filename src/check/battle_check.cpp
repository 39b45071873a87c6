// Checks of "battles1.jss" against the lookup rules of the attack blocks and their executor.
#include "check/battle_check.hpp"

#include <set>

#include "core/text.hpp"
#include "script/executor.hpp"

namespace {

const char* const BATTLE_FILE = "battles1.jss";

// The words runBattleScript acts on; any other first word of a block line does nothing.
const char* const BLOCK_COMMANDS[] = {"aquiretarget",  "gethealtarget",    "healthis",       "hurtthis",
                                      "pause",         "linemove",         "flash",          "newscreensurface",
                                      "drainmana",     "prerequisite",     "spriteonplayer", "setsparespritenumber",
                                      "sparespritegoto"};

bool isBlockCommand(const std::string& word)
{
    for (const char* command : BLOCK_COMMANDS)
        if (word == command) return true;
    return false;
}

std::string trimmed(const std::string& text)
{
    return trimLeft(trimRight(text));
}

void checkSection(const FieldsOfFile& file, size_t nameAt, const std::string& who, CheckFindings& findings)
{
    const std::vector<FieldAt>& f = file.fields;
    const std::string sectionEnd = "end " + who;
    int32_t expected = 1;
    bool inBlock = false;
    bool nameNext = false;
    for (size_t i = nameAt + 1; i < f.size(); ++i) {
        const std::string line = toLowerAscii(trimmed(f[i].text));
        if (line == sectionEnd) return;
        if (line.compare(0, 7, "attack ") == 0) {
            const std::string digits = line.substr(7);
            const int32_t n = roundToInt(parseNumber(digits));
            if (formatInt(n) != digits) {
                addError(findings, BATTLE_FILE, f[i].line, "block header " + quoted(f[i].text) + " is not attack and a number");
            } else if (n != expected) {
                addError(findings, BATTLE_FILE, f[i].line,
                         "block " + formatInt(n) + " of " + who + " should be block " + formatInt(expected) +
                             ": blocks are numbered 1, 2, ... without gaps, and the magic list stops at the first missing one");
                expected = n + 1;
            } else {
                ++expected;
            }
            inBlock = true;
            nameNext = true;
            continue;
        }
        if (!inBlock) continue;
        if (nameNext) {
            nameNext = false;
            continue;
        }
        const std::string word = wordOf(line, 1);
        if (word == "end") {
            inBlock = false;
            continue;
        }
        if (line == who) return;
        if (!isBlockCommand(word))
            addError(findings, BATTLE_FILE, f[i].line, "unknown block command " + quoted(word) + " in a block of " + who);
    }
    if (inBlock)
        addError(findings, BATTLE_FILE, f[nameAt].line,
                 "the last block of " + who + " has no end before the end of the file");
    if (who != toLowerAscii(who))
        addWarning(findings, BATTLE_FILE, f[nameAt].line,
                   "the section of " + who + " never ends: " + quoted(sectionEnd) +
                       " only matches a name stored in lower case, so a missing block is looked for in later sections");
    else
        addWarning(findings, BATTLE_FILE, f[nameAt].line, "the section of " + who + " has no line " + quoted(sectionEnd));
}

}  // namespace

void checkBattleScript(const ScriptModel& script, CheckFindings& findings)
{
    const FieldsOfFile file = readFieldsWithLines(BATTLE_FILE, false);
    std::set<std::string> checked;
    for (const FieldAt& name : script.partyNames) {
        const std::string& who = name.text;
        // A place named "none" is empty: it never fights.
        if (who.empty() || toLowerAscii(who) == "none") continue;
        size_t at = file.fields.size();
        for (size_t i = 0; i < file.fields.size(); ++i)
            if (file.fields[i].text == who) {
                at = i;
                break;
            }
        if (at == file.fields.size()) {
            addError(findings, "script1", name.line,
                     "party member " + quoted(who) + " has no section in \"battles1.jss\": the magic list stays empty");
            continue;
        }
        if (checked.insert(who).second) checkSection(file, at, who, findings);
    }
}
