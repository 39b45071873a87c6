// Checks of "battles1.jss" against the lookup rules of the attack blocks and their executor.
// Called by checkGameFolder (content_check).
#include "check/battle_check.hpp"

#include <cstdint>
#include <map>
#include <string>

#include "check/sound_check.hpp"
#include "core/text.hpp"
#include "script/executor.hpp"

namespace {

const char* const BATTLE_FILE = "battles1.jss";

// The words runBattleScript acts on; any other first word of a block line does nothing.
const char* const BLOCK_COMMANDS[] = {"aquiretarget",  "gethealtarget",    "healthis",       "hurtthis",
                                      "pause",         "linemove",         "flash",          "newscreensurface",
                                      "drainmana",     "prerequisite",     "spriteonplayer", "setsparespritenumber",
                                      "sparespritegoto", "sound"};

bool isBlockCommand(const std::string& word)
{
    for (const char* command : BLOCK_COMMANDS)
        if (word == command) return true;
    return false;
}

// More names than any party has: the checker looks this many up, one reading of the file each.
constexpr size_t NAMES_LOOKED_UP = 32;

// The suggestion of a cut line keeps this many characters; a longer one ends in "...".
constexpr size_t CUT_LINE_SHOWN = 120;

// A line of a block that commas cut: the game reads each piece as a line of its own.
struct CutLine {
    int32_t line = 0;        // 0: none open
    std::string first;       // the first piece, which runs without the words after the comma
    std::string joined;      // the pieces joined with blanks, as the author meant the line
    bool piecesDoNothing = false;  // a piece after a comma is no block command: it does nothing
};

void addPiece(CutLine& cut, const std::string& piece)
{
    if (cut.joined.size() > CUT_LINE_SHOWN) return;
    cut.joined += " " + piece;
    if (cut.joined.size() > CUT_LINE_SHOWN) cut.joined = cut.joined.substr(0, CUT_LINE_SHOWN) + "...";
}

// One error for the whole line, at its line. Pieces that are all block commands run one after the
// other, as separate lines would: nothing is lost, nothing to report.
void closeCutLine(CutLine& cut, CheckFindings& findings)
{
    if (cut.line != 0 && cut.piecesDoNothing)
        addError(findings, BATTLE_FILE, cut.line,
                 quoted(cut.first) + " is cut by a comma: the game reads each comma as the end of a line; write " +
                     quoted(cut.joined));
    cut = CutLine{};
}

// What the checker learnt of one section of the file.
struct SectionSeen {
    bool found = false;       // the file has a field equal to the name
    bool firstBlock = false;  // its section has an `attack 1` header
};

// Reads on from the field after the section's name (at nameLine) to the section's end; firstBlock
// tells whether it met block 1's header.
void checkSection(FieldReader& file, int32_t nameLine, const std::string& who, bool& firstBlock, CheckFindings& findings)
{
    firstBlock = false;
    const std::string sectionEnd = "end " + who;
    int32_t expected = 1;
    bool inBlock = false;
    bool nameNext = false;
    CutLine cut;
    std::string previous;  // the field before, trimmed
    int32_t previousLine = 0;
    bool ended = false;  // the section's end (or the next section's name) was found
    FieldAt field;
    while (nextField(file, field)) {
        const std::string piece = trimBoth(field.text);
        // A field on the line of the field before it follows a comma. The name after a block
        // header may stand on the header's line: the game takes it as the name all the same.
        const bool afterComma = inBlock && !nameNext && field.line == previousLine;
        if (field.line != cut.line) closeCutLine(cut, findings);
        if (afterComma) {
            if (cut.line == 0) {
                cut.line = field.line;
                cut.first = previous.substr(0, CUT_LINE_SHOWN);
                cut.joined = previous.substr(0, CUT_LINE_SHOWN + 1);
            }
            addPiece(cut, piece);
            const std::string word = toLowerAscii(wordOf(piece, 1));
            if (!isBlockCommand(word) && word != "end") cut.piecesDoNothing = true;
        }
        previous = piece;
        previousLine = field.line;
        const std::string line = toLowerAscii(piece);
        if (line == sectionEnd) {
            ended = true;
            break;
        }
        if (line.compare(0, 7, "attack ") == 0) {
            const std::string digits = line.substr(7);
            const int32_t n = roundToInt(parseNumber(digits));
            if (formatInt(n) != digits) {
                addError(findings, BATTLE_FILE, field.line, "block header " + quoted(field.text) + " is not attack and a number");
            } else if (n != expected) {
                addError(findings, BATTLE_FILE, field.line,
                         "block " + formatInt(n) + " of " + who + " should be block " + formatInt(expected) +
                             ": blocks are numbered 1, 2, ... without gaps, and the magic list stops at the first missing one");
                expected = n == INT32_MAX ? n : n + 1;
            } else {
                ++expected;
            }
            if (n == 1) firstBlock = true;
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
        if (line == who) {
            ended = true;
            break;
        }
        if (!isBlockCommand(word) && !afterComma)
            addError(findings, BATTLE_FILE, field.line, "unknown block command " + quoted(word) + " in a block of " + who);
        // The block reads its lines in lower case: the sound's name too.
        if (word == "sound" && !afterComma)
            checkSoundFile(findings, BATTLE_FILE, field.line, trimBoth(restOfLine(line)), "this block line (read in lower case)");
    }
    closeCutLine(cut, findings);
    if (ended) return;
    if (inBlock)
        addError(findings, BATTLE_FILE, nameLine, "the last block of " + who + " has no end before the end of the file");
    if (who != toLowerAscii(who))
        addWarning(findings, BATTLE_FILE, nameLine,
                   "the section of " + who + " never ends: " + quoted(sectionEnd) +
                       " only matches a name stored in lower case, so a missing block is looked for in later sections");
    else
        addWarning(findings, BATTLE_FILE, nameLine, "the section of " + who + " has no line " + quoted(sectionEnd));
}

// Looks for who's section (the first field equal to the name) and checks it. Reads the file once.
SectionSeen findAndCheckSection(const std::string& who, CheckFindings& findings)
{
    FieldReader file;
    CheckFindings again;  // checkBattleScript has reported the file
    openFieldReader(file, BATTLE_FILE, false, again);
    FieldAt field;
    SectionSeen seen;
    while (!seen.found && nextField(file, field)) seen.found = field.text == who;
    if (seen.found) checkSection(file, field.line, who, seen.firstBlock, findings);
    closeFieldReader(file);
    return seen;
}

// Members and enemies may share a section: each name is looked up and checked once.
struct SectionLookups {
    std::map<std::string, SectionSeen> seen;
    bool skipped = false;
};

// The section of who, looked up once; null past NAMES_LOOKED_UP names (warned about once, at line).
const SectionSeen* lookUpSection(SectionLookups& lookups, const std::string& who, int32_t line, CheckFindings& findings)
{
    auto known = lookups.seen.find(who);
    if (known != lookups.seen.end()) return &known->second;
    if (lookups.seen.size() >= NAMES_LOOKED_UP) {
        if (!lookups.skipped)
            addWarning(findings, "script1", line,
                       "more than " + std::to_string(NAMES_LOOKED_UP) +
                           " party names and enemy sections: this one and the later ones are not looked up in \"battles1.jss\"");
        lookups.skipped = true;
        return nullptr;
    }
    return &lookups.seen.emplace(who, findAndCheckSection(who, findings)).first->second;
}

}  // namespace

void checkBattleScript(const ScriptModel& script, CheckFindings& findings)
{
    FieldReader file;
    openFieldReader(file, BATTLE_FILE, false, findings);
    const int state = file.state;
    closeFieldReader(file);
    if (state == CHECKED_FILE_TOO_LARGE) return;
    SectionLookups lookups;
    for (const FieldAt& name : script.partyNames) {
        const std::string& who = name.text;
        // A place named "none" is empty: it never fights.
        if (who.empty() || toLowerAscii(who) == "none") continue;
        const SectionSeen* seen = lookUpSection(lookups, who, name.line, findings);
        if (seen && !seen->found)
            addError(findings, "script1", name.line,
                     "party member " + quoted(who) + " has no section in \"battles1.jss\": the magic list stays empty");
    }
    // An enemy's section: its name in lower case alone on a line, then its blocks from attack 1.
    for (const FieldAt& section : script.enemySections) {
        const SectionSeen* seen = lookUpSection(lookups, section.text, section.line, findings);
        if (!seen) continue;
        if (!seen->found)
            addError(findings, "script1", section.line,
                     "enemy section " + quoted(section.text) +
                         " is not in \"battles1.jss\" (its first line must be the name in lower case): the enemy makes plain attacks only");
        else if (!seen->firstBlock)
            addError(findings, "script1", section.line,
                     "enemy section " + quoted(section.text) +
                         " of \"battles1.jss\" has no attack 1: the enemy makes plain attacks only");
    }
    if (script.moreEnemySections)
        addWarning(findings, "script1", 1,
                   "\"script1\" names enemy sections more than a thousand times: the later ones are not looked up");
    if (script.morePartyNames)
        addWarning(findings, "script1", 1,
                   "\"script1\" names the party more than a thousand times: the later names are not looked up");
}
