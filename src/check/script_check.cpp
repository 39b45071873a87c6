// Checks of "script1": the header and terminator rules of runScript, the executor's command
// table, and the tables each command's arguments index. Called by checkGameFolder.
#include "check/script_check.hpp"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdint>

#include "check/sound_check.hpp"
#include "core/state.hpp"
#include "core/text.hpp"
#include "menu/save_file.hpp"
#include "script/executor.hpp"
#include "script/flags.hpp"
#include "script/script_file.hpp"

namespace {

// Builds a model of "script1" in two readings, then walks the file a third time to check the lines
// of each entry. readScriptModel comes first: it leaves script.headers sorted by number with one
// header per number, which the binary searches in findEntryHeader and noteEntryNamed rely on.
// checkScript passes each line of an open entry to checkEntryLine, which hands known commands to
// checkCommandArguments. Arguments that run an entry go through checkEntryIsRun, which also sets
// the named mark in the shared model. checkEntriesAreNamed reads those marks, so it belongs after
// everything that can set them.
const char* const SCRIPT_FILE = "script1";
const char* const PICTURE_FOLDER = ".\\pics\\";
const char* const MUSIC_FOLDER = ".\\music\\";

// The entry number of a header line, the exact text "entry " + formatInt(n).
bool headerNumber(const std::string& text, int32_t& number)
{
    // compare clamps its range to the text, so a field shorter than six characters is simply
    // unequal, and substr(6) below cannot start past the end.
    if (text.compare(0, 6, "entry ") != 0) return false;
    const std::string digits = text.substr(6);
    number = roundToInt(parseNumber(digits));
    // Formatting the number again and comparing rejects any other spelling. "entry 7" gives 7 and
    // "7", a match; "entry 07" also gives 7, but "7" differs from "07", so it is no header. The
    // number is written even when the result is false, so callers must test the result first.
    return formatInt(number) == digits;
}

// A word the game reads whole as a number: a sign, digits with at most one point, an exponent;
// or &H, &O or &B and digits.
bool isNumberWord(const std::string& word)
{
    size_t i = 0;
    // The size test demands at least one character after the prefix. A bare "&H" falls through to
    // the decimal scan, finds no digit there and is rejected.
    if (word.size() > 2 && word[0] == '&' && std::string("HhOoBb").find(word[1]) != std::string::npos) {
        for (i = 2; i < word.size(); ++i)
            if (!std::isxdigit(static_cast<unsigned char>(word[i]))) return false;
        return true;
    }
    if (i < word.size() && (word[i] == '+' || word[i] == '-')) ++i;
    // The two flags let the point stand anywhere but only once: "5." and ".5" pass, "." fails for
    // want of a digit, and "1.2.3" stops at its second point and fails the final length test.
    bool digits = false, point = false;
    for (; i < word.size(); ++i) {
        const char ch = word[i];
        if (std::isdigit(static_cast<unsigned char>(ch))) {
            digits = true;
        } else if (ch == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!digits) return false;
    if (i < word.size() && (word[i] == 'e' || word[i] == 'E')) {
        ++i;
        if (i < word.size() && (word[i] == '+' || word[i] == '-')) ++i;
        // An exponent needs a digit of its own, so "1e" and "1e+" are rejected here, while "1e5"
        // runs through to the end of the word.
        if (i == word.size()) return false;
        for (; i < word.size(); ++i)
            if (!std::isdigit(static_cast<unsigned char>(word[i]))) return false;
    }
    return i == word.size();
}

// More `player` lines than any party has: the checker keeps this many of them.
constexpr size_t PARTY_NAMES_KEPT = 1000;
// The same for the sections that `enemy` lines name.
constexpr size_t ENEMY_SECTIONS_KEPT = 1000;

struct LineContext {
    ScriptModel& script;
    const std::set<int32_t>& mapNumbers;
    int32_t spriteCells;
    CheckFindings& findings;
    const FieldAt& line;
};

// The last flag that a save keeps: the flags of the words it writes.
int32_t lastSavedFlag()
{
    int32_t n = LAST_FLAG;
    while (n > 0 && flagWord(n) > LAST_SAVED_FLAG_WORD) --n;
    return n;
}

void lineError(LineContext& c, const std::string& text)
{
    addError(c.findings, SCRIPT_FILE, c.line.line, text);
}

void lineWarning(LineContext& c, const std::string& text)
{
    addWarning(c.findings, SCRIPT_FILE, c.line.line, text);
}

void objectArgument(LineContext& c, int32_t word, const std::string& what)
{
    const int32_t row = numberWord(c.line.text, word);
    if (!objects.contains(row))
        lineError(c, what + " " + formatInt(row) + " is not an object row (" + formatInt(objects.first) + " to " +
                         formatInt(objects.last) + ")");
}

void memberArgument(LineContext& c, int32_t member)
{
    if (!party.contains(member))
        lineError(c, "party member " + formatInt(member) + " is not a party row (" + formatInt(party.first) +
                         " to " + formatInt(party.last) + ")");
}

// False (after an error) for a number that is no flag; a flag past those a save keeps is warned
// about: the game keeps it while it runs, but a game saved and loaded later has it clear.
bool flagArgument(LineContext& c, int32_t flag)
{
    if (flag < 0 || flag > LAST_FLAG) {
        lineError(c, "flag " + formatInt(flag) + " is not a flag (0 to " + formatInt(LAST_FLAG) + ")");
        return false;
    }
    const int32_t lastSaved = lastSavedFlag();
    if (flag > lastSaved)
        lineWarning(c, "flag " + formatInt(flag) + " is past the flags a save keeps (0 to " + formatInt(lastSaved) +
                           "): a game saved and loaded again has it clear; use a flag from that range");
    return true;
}

// Besides reporting an entry that cannot run, this marks it as named. Each command that runs an
// entry has to come through here, or the entry it names could be warned about as one that nothing
// runs.
void entryArgument(LineContext& c, int32_t entry, const std::string& command)
{
    checkEntryIsRun(c.script, entry, SCRIPT_FILE, c.line.line, command, c.findings);
}

void checkPicture(LineContext& c)
{
    const std::string path = PICTURE_FOLDER + wordOf(c.line.text, 2);
    if (!gameFileExists(path)) {
        lineError(c, "picture " + quoted(reportName(path)) + " does not exist: showing it ends the game");
        return;
    }
    // SDL_LoadBMP returns null when it cannot read the file. A surface that did load but has no
    // width or height gets the same error, and it still has to be freed below.
    SDL_Surface* image = SDL_LoadBMP(reportName(path).c_str());
    if (!image || image->w <= 0 || image->h <= 0)
        lineError(c, "picture " + quoted(reportName(path)) + " is not a BMP the game can load: showing it ends the game");
    if (image) SDL_FreeSurface(image);
}

// `startmenu PICTURE`: a backdrop that does not load is left out and the menu shows without it.
void checkBackdrop(LineContext& c)
{
    const std::string path = PICTURE_FOLDER + wordOf(c.line.text, 2);
    // A missing file leaves the image null, so a missing backdrop and an unreadable one share the
    // one error below.
    SDL_Surface* image = gameFileExists(path) ? SDL_LoadBMP(reportName(path).c_str()) : nullptr;
    if (!image || image->w <= 0 || image->h <= 0)
        lineError(c, "backdrop " + quoted(reportName(path)) +
                         " does not exist or is not a BMP the game can load: the title menu shows without it");
    if (image) SDL_FreeSurface(image);
}

void checkTune(LineContext& c)
{
    // The name is the rest of the line, not one word as for pictures, so a tune's file name may
    // contain blanks.
    const std::string path = MUSIC_FOLDER + trimLeft(trimRight(restOfLine(c.line.text)));
    if (!gameFileExists(path)) lineError(c, "tune " + quoted(reportName(path)) + " does not exist: the music stays silent");
}

void checkSetpeople(LineContext& c)
{
    static const struct {
        const char* word;
        int direction;
    } DIRECTIONS[] = {{"up", PERSON_UP},
                      {"down", PERSON_DOWN},
                      {"left", PERSON_LEFT},
                      {"right", PERSON_RIGHT},
                      {"special", PERSON_SPECIAL}};
    const std::string& text = c.line.text;
    const int32_t row = numberWord(text, 2);
    const std::string word = trimLeft(trimRight(wordOf(text, 3)));
    const int32_t frame = numberWord(text, 4);
    // The direction is settled first, because the frame lookup depends on it. A known direction
    // ends the search after its row and frame are checked; an unknown one is reported alone,
    // without a second error about the frame.
    for (const auto& d : DIRECTIONS) {
        if (word != d.word) continue;
        if (!personFrame(row, d.direction, frame))
            lineError(c, "people row " + formatInt(row) + " frame " + formatInt(frame) +
                             " is outside the people table (rows 1 to 10, frames 1 to 3)");
        return;
    }
    lineError(c, "direction " + quoted(word) + " is none of up, down, left, right, special (letter case counts)");
}

void checkCommandArguments(LineContext& c, const std::string& command)
{
    const std::string& text = c.line.text;
    if (command == "faceup" || command == "facedown" || command == "faceleft" || command == "faceright" ||
        command == "special" || command == "move") {
        objectArgument(c, 2, "object");
    } else if (command == "spriteundersprite" || command == "dualmove") {
        objectArgument(c, 2, "object");
        objectArgument(c, 3, "object");
    } else if (command == "objset") {
        const int32_t row = numberWord(text, 2), field = numberWord(text, 3);
        if (!objects.contains(row))
            objectArgument(c, 2, "object");
        else if (!objectField(row, field))
            lineError(c, "field " + formatInt(field) + " is not an object field (1 to 10)");
        else if (field == 6 && numberWord(text, 4) != 0)
            entryArgument(c, numberWord(text, 4), "objset");
        // The sprite field: 0 takes the object away, any other number must be a cell of the sheet.
        else if (field == 3 && numberWord(text, 4) != 0 && c.spriteCells > 0 &&
                 !spriteIsOnSheet(numberWord(text, 4), false, c.spriteCells))
            lineError(c, "objset gives object " + formatInt(row) + " " +
                             spriteOffSheetText(numberWord(text, 4), false, c.spriteCells) +
                             ": the game draws nothing for it");
    } else if (command == "setpeople") {
        checkSetpeople(c);
    } else if (command == "runbeside") {
        const int32_t member = numberWord(text, 2);
        memberArgument(c, member);
        if (party.contains(member)) memberArgument(c, member - 1);
    } else if (command == "playersprite") {
        memberArgument(c, numberWord(text, 2));
        objectArgument(c, 3, "object");
    } else if (command == "setexperience" || command == "player") {
        memberArgument(c, numberWord(text, 2));
    } else if (command == "enemy") {
        const int32_t slot = numberWord(text, 2);
        if (!enemies.contains(slot))
            lineError(c, "enemy slot " + formatInt(slot) + " is not a slot (" + formatInt(enemies.first) + " to " +
                             formatInt(enemies.last) + ")");
        objectArgument(c, 4, "figure row");
        if (wordCount(text) >= 12) {
            const std::string worth = wordOf(text, 12);
            if (!isNumberWord(worth))
                lineError(c, "experience " + quoted(worth) + " is not a number: the enemy is worth 0");
            else if (parseNumber(worth) < 0)
                lineWarning(c, "experience " + worth + " is below 0: the enemy is worth 0");
        }
        // The section itself is looked up in "battles1.jss" by the battle file's check.
        const std::string section = wordOf(text, 13);
        if (wordCount(text) >= 13 && section.size() > static_cast<size_t>(ENEMY_SECTION_LENGTH))
            lineError(c, "section " + quoted(section) + " is longer than " + formatInt(ENEMY_SECTION_LENGTH) +
                             " characters: the game keeps its first " + formatInt(ENEMY_SECTION_LENGTH) +
                             ", and no section of \"battles1.jss\" is looked for under the whole name");
    } else if (command == "knockouts") {
        const std::string word = toLowerAscii(wordOf(text, 2));
        if (wordCount(text) < 2)
            lineError(c, "knockouts needs on or off: the rule stays as it was");
        else if (word != "on" && word != "off")
            lineError(c, "knockouts " + quoted(word) + " is neither on nor off: the rule stays as it was");
    } else if (command == "defeat") {
        const int32_t entry = numberWord(text, 2);
        if (wordCount(text) < 2)
            lineError(c, "defeat needs an entry (0 for none)");
        else if (entry != 0)
            entryArgument(c, entry, "defeat");
    } else if (command == "bool") {
        flagArgument(c, numberWord(text, 2));
    } else if (command == "if") {
        const int32_t flag = numberWord(text, 2);
        const bool isFlag = flagArgument(c, flag);
        const int32_t expected = numberWord(text, 4);
        if (expected != 0 && expected != 1) lineWarning(c, "expected value " + formatInt(expected) + " never holds: use 0 or 1");
        // The console may set any flag, but a player never types at it: only the script's own
        // lines set flags.
        else if (isFlag && !c.script.setFlags.count(flag))
            lineWarning(c, "no line of an entry sets flag " + formatInt(flag) + " (bool " + formatInt(flag) +
                               " = 1): this if always finds it clear, so it " +
                               (expected == 1 ? "never holds" : "always holds"));
        const std::string action = toLowerAscii(trimLeft(trimRight(wordOf(text, 6))));
        if (action == "script")
            entryArgument(c, numberWord(text, 7), "if");
        else if (action != "end")
            lineError(c, "action " + quoted(action) + " is neither script nor end: this if does nothing, whatever flag " +
                             formatInt(numberWord(text, 2)) + " holds");
    } else if (command == "script" || command == "chgme") {
        entryArgument(c, numberWord(text, 2), command);
    } else if (command == "paragraph") {
        if (c.line.quoted)
            lineError(c, "a double quote in this text: the game drops it and cuts the text at the next one, which "
                         "never shows (write ' instead)");
    } else if (command == "startmenu") {
        entryArgument(c, 1, "startmenu's new game");
        if (wordCount(text) >= 2) checkBackdrop(c);
    } else if (command == "chfile") {
        const int32_t map = roundToInt(parseNumber(trimLeft(trimRight(wordOf(text, 2)))));
        if (!c.mapNumbers.count(map)) lineError(c, "map " + formatInt(map) + " is not in \"maps.txt\"");
    } else if (command == "fulsp" || command == "allscreenfullpic") {
        checkPicture(c);
    } else if (command == "music") {
        checkTune(c);
    } else if (command == "musicloop") {
        checkTune(c);
    } else if (command == "sound") {
        checkSoundFile(c.findings, SCRIPT_FILE, c.line.line, trimLeft(trimRight(restOfLine(text))), "this line");
    } else if (command == "pause") {
        // `pause N key`: a key ends the wait early. Any other third word is read as nothing.
        const std::string word = toLowerAscii(wordOf(text, 3));
        if (wordCount(text) >= 3 && word != "key")
            lineWarning(c, "pause's third word " + quoted(word) + " is not key: the wait is the whole time");
    } else if (command == "afterload") {
        // 0 (or no number) runs nothing after a load.
        const int32_t entry = numberWord(text, 2);
        if (entry != 0) entryArgument(c, entry, "afterload");
    }
}

// The lines after a first header that the game runs as its entry: each header and each
// terminator ends the entry open before it, and a header opens its own.
struct EntryWalk {
    const EntryHeader* open = nullptr;  // the entry whose lines are being read, first headers only
    long long index = -1;               // the field's number
    bool noEndSaid = false;             // the open entry's missing end has been reported
};

// One line of an entry, after its header up to and including its terminator; previousLine is the
// line of the field before it.
void checkEntryLine(ScriptModel& script, const std::set<int32_t>& mapNumbers, int32_t spriteCells,
                    const FieldAt& field, int32_t previousLine, bool terminator, EntryWalk& walk,
                    CheckFindings& findings)
{
    LineContext c{script, mapNumbers, spriteCells, findings, field};
    if (field.line == previousLine) {
        lineError(c, "a comma cuts this line: the text after it runs as a line of its own (write ^ for a comma)");
        return;
    }
    if (terminator) return;
    const std::string command = toLowerAscii(wordOf(field.text, 1));
    if (!findScriptCommand(command)) {
        const EntryHeader& open = *walk.open;
        // Notes after an entry whose end is missing read as its lines up to the next header: one
        // error says so, at the first of them, rather than one for each word of the notes.
        if (open.terminatorIsEnd) {
            lineError(c, "unknown command word " + quoted(command));
        } else if (!walk.noEndSaid) {
            walk.noEndSaid = true;
            const std::string until =
                open.terminated ? "line " + formatInt(open.terminatorLine) : std::string("the end of the file");
            lineError(c, "unknown command word " + quoted(command) + ": entry " + formatInt(open.number) + " (line " +
                             formatInt(open.line) + ") has no end before this line, so the game runs this line and those "
                             "after it until " + until + " as part of entry " + formatInt(open.number) +
                             "; end the entry with a line \"end\"");
        }
        return;
    }
    checkCommandArguments(c, command);
}

}  // namespace

ScriptModel readScriptModel(CheckFindings& findings)
{
    ScriptModel script;
    FieldReader file;
    FieldAt field;

    // First reading: every header with its terminator; the first of each number wins.
    openFieldReader(file, SCRIPT_FILE, false, findings);
    script.state = file.state;
    std::vector<EntryHeader> all;
    size_t open = SIZE_MAX;
    for (long long index = 0; nextField(file, field); ++index) {
        if (open != SIZE_MAX && isTerminator(field.text)) {
            all[open].terminated = true;
            all[open].terminatorLine = field.line;
            all[open].terminatorEndAfter = field.endAfter;
            all[open].terminatorIsEnd = wordOf(field.text, 1) != "entry";
            open = SIZE_MAX;
        }
        int32_t number = 0;
        if (!headerNumber(field.text, number)) continue;
        EntryHeader header;
        header.number = number;
        header.line = field.line;
        header.index = index;
        header.endAfter = field.endAfter;
        all.push_back(header);
        open = all.size() - 1;
    }
    closeFieldReader(file);
    std::stable_sort(all.begin(), all.end(), [](const EntryHeader& a, const EntryHeader& b) { return a.number < b.number; });
    for (const EntryHeader& header : all)
        if (script.headers.empty() || script.headers.back().number != header.number) script.headers.push_back(header);
    all.clear();
    all.shrink_to_fit();
    if (script.state != CHECKED_FILE_OPEN) return script;

    // Second reading: rows that lines may move or re-place (a collision search must not take
    // their place in the object file for a wall) and the names the party is given.
    struct NameAt {
        int32_t entry;
        FieldAt name;
    };
    std::vector<NameAt> names;
    CheckFindings again;  // the first reading has reported the file
    openFieldReader(file, SCRIPT_FILE, false, again);
    EntryWalk walk;
    for (walk.index = 0; nextField(file, field); ++walk.index) {
        if (walk.open && isTerminator(field.text)) walk.open = nullptr;
        int32_t number = 0;
        if (headerNumber(field.text, number)) {
            const EntryHeader* header = findEntryHeader(script, number);
            walk.open = header && header->index == walk.index ? header : nullptr;
            continue;
        }
        if (!walk.open) continue;
        const std::string& text = field.text;
        const std::string command = toLowerAscii(wordOf(text, 1));
        // objset of a position field or of the sprite (0 takes the object away).
        const bool placing = command == "objset" && numberWord(text, 3) >= 1 && numberWord(text, 3) <= 5;
        auto moved = [&](int32_t row) {
            if (objects.contains(row)) script.movedRows.insert(row);
        };
        if (command == "move" || command == "spriteundersprite" || placing) moved(numberWord(text, 2));
        if (command == "dualmove") {
            moved(numberWord(text, 2));
            moved(numberWord(text, 3));
        }
        if (command == "bool" && numberWord(text, 4) != 0) script.setFlags.insert(numberWord(text, 2));
        if (command == "enemy" && wordCount(text) >= 13) {
            // Stored as the command stores it: lower-cased; "none" names no section.
            const std::string section = toLowerAscii(wordOf(text, 13));
            if (section == "none" || section.size() > static_cast<size_t>(ENEMY_SECTION_LENGTH)) continue;
            if (script.enemySections.size() >= ENEMY_SECTIONS_KEPT) {
                script.moreEnemySections = true;
                continue;
            }
            FieldAt name = field;
            name.text = section;
            script.enemySections.push_back(name);
        }
        if (command == "player") {
            if (names.size() >= PARTY_NAMES_KEPT) {
                script.morePartyNames = true;
                continue;
            }
            FixedText<MEMBER_NAME_LENGTH> stored{};
            setFixedText(stored, wordOf(text, 3));
            FieldAt name = field;
            name.text = trimLeft(trimRight(fixedTextValue(stored)));
            names.push_back({walk.open->number, name});
        }
    }
    closeFieldReader(file);
    // In the order of the entries, as the game would meet them entry by entry.
    std::stable_sort(names.begin(), names.end(), [](const NameAt& a, const NameAt& b) { return a.entry < b.entry; });
    for (const NameAt& n : names) script.partyNames.push_back(n.name);
    return script;
}

const EntryHeader* findEntryHeader(const ScriptModel& script, int32_t number)
{
    // lower_bound gives the first header whose number is not below the one wanted, which may be a
    // larger number or the end; both are ruled out before the pointer is returned. The pointer
    // stays valid while script.headers is unchanged.
    auto found = std::lower_bound(script.headers.begin(), script.headers.end(), number,
                                  [](const EntryHeader& h, int32_t n) { return h.number < n; });
    return found != script.headers.end() && found->number == number ? &*found : nullptr;
}

void noteEntryNamed(ScriptModel& script, int32_t entry)
{
    // The search is repeated here because findEntryHeader returns a const header and the mark has
    // to be written. A number with no header is ignored.
    auto found = std::lower_bound(script.headers.begin(), script.headers.end(), entry,
                                  [](const EntryHeader& h, int32_t n) { return h.number < n; });
    if (found != script.headers.end() && found->number == entry) found->named = true;
}

void checkEntryIsRun(ScriptModel& script, int32_t entry, const std::string& file, int32_t line,
                     const std::string& runBy, CheckFindings& findings)
{
    // Marking comes before the tests, so an entry that is named but cannot be found by the game
    // gets the error below and not also a warning that nothing names it.
    noteEntryNamed(script, entry);
    // A script that is not read has had its own error.
    if (script.state == CHECKED_FILE_TOO_LARGE) return;
    // When the script is missing, the header list is empty, so each entry asked for is reported as
    // not defined.
    const EntryHeader* header = findEntryHeader(script, entry);
    if (!header) {
        addError(findings, file, line, runBy + " runs entry " + formatInt(entry) + ", which \"script1\" does not define");
        return;
    }
    if (header->endAfter)
        addError(findings, file, line,
                 runBy + " runs entry " + formatInt(entry) + ", whose header is the last line of \"script1\" and is never found");
}

void checkScript(ScriptModel& script, const std::set<int32_t>& mapNumbers, int32_t spriteCells,
                 CheckFindings& findings)
{
    if (script.state == CHECKED_FILE_TOO_LARGE) return;
    if (script.state != CHECKED_FILE_OPEN) {
        addError(findings, SCRIPT_FILE, 1, "\"script1\" is missing: no entry runs");
        return;
    }
    FieldReader file;
    CheckFindings again;  // readScriptModel has reported the file
    openFieldReader(file, SCRIPT_FILE, false, again);
    FieldAt field;
    int32_t previousLine = 0;
    EntryWalk walk;
    for (walk.index = 0; nextField(file, field); ++walk.index) {
        if (walk.open) {
            const bool terminator = isTerminator(field.text);
            checkEntryLine(script, mapNumbers, spriteCells, field, previousLine, terminator, walk, findings);
            if (terminator) walk.open = nullptr;
        }
        previousLine = field.line;
        int32_t number = 0;
        if (!headerNumber(field.text, number)) continue;
        const EntryHeader* first = findEntryHeader(script, number);
        if (!first || first->index != walk.index) {
            addWarning(findings, SCRIPT_FILE, field.line,
                       "entry " + formatInt(number) + " is defined twice: the one at line " +
                           formatInt(first ? first->line : 0) + " wins and this one never runs");
            continue;
        }
        if (!first->terminated) {
            addError(findings, SCRIPT_FILE, field.line,
                     "entry " + formatInt(number) + " has no terminator (end) before the end of the file: running it ends the game");
        } else if (first->terminatorEndAfter) {
            addError(findings, SCRIPT_FILE, first->terminatorLine,
                     "the terminator of entry " + formatInt(number) +
                         " is the last thing in the file: running the entry ends the game (add a line after it)");
        }
        walk.open = first;
        walk.noEndSaid = false;
    }
    closeFieldReader(file);
    checkEntryIsRun(script, 0, SCRIPT_FILE, 1, "the start of the game", findings);
}

void checkEntriesAreNamed(const ScriptModel& script, CheckFindings& findings)
{
    // An object file that was not read may name any entry.
    if (script.state != CHECKED_FILE_OPEN || script.runnersUnread) return;
    // Named means that some checked line or object refers to the entry, not that play reaches it:
    // an entry 5 whose own line is "script 5" gets no warning.
    for (const EntryHeader& header : script.headers)
        if (!header.named)
            addWarning(findings, SCRIPT_FILE, header.line,
                       "entry " + formatInt(header.number) +
                           " is never run: no object, trigger or line of an entry names it");
}
