// Checks of "script1": the header and terminator rules of runScript, the executor's command
// table, and the tables each command's arguments index. Called by checkGameFolder.
#include "check/script_check.hpp"

#include <SDL.h>

#include "core/state.hpp"
#include "core/text.hpp"
#include "script/executor.hpp"

namespace {

const char* const SCRIPT_FILE = "script1";
const char* const PICTURE_FOLDER = ".\\pics\\";
const char* const MUSIC_FOLDER = ".\\music\\";

// The entry number of a header line, the exact text "entry " + formatInt(n).
bool headerNumber(const std::string& text, int32_t& number)
{
    if (text.compare(0, 6, "entry ") != 0) return false;
    const std::string digits = text.substr(6);
    number = roundToInt(parseNumber(digits));
    return formatInt(number) == digits;
}

// runScript's terminator: "entry" as the first word (case counts), or "end" alone in any case.
bool isTerminator(const std::string& text)
{
    return wordOf(text, 1) == "entry" || toLowerAscii(trimLeft(trimRight(text))) == "end";
}

// Index of the terminator of the entry whose header is at index header; lines.size() when none.
size_t terminatorOf(const std::vector<FieldAt>& lines, size_t header)
{
    for (size_t i = header + 1; i < lines.size(); ++i)
        if (isTerminator(lines[i].text)) return i;
    return lines.size();
}

struct LineContext {
    const ScriptModel& script;
    const std::set<int32_t>& mapNumbers;
    CheckFindings& findings;
    const FieldAt& line;
};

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

void flagArgument(LineContext& c, int32_t flag)
{
    if (flag < 0 || flag > LAST_FLAG)
        lineError(c, "flag " + formatInt(flag) + " is not a flag (0 to " + formatInt(LAST_FLAG) + ")");
}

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
    SDL_Surface* image = SDL_LoadBMP(reportName(path).c_str());
    if (!image || image->w <= 0 || image->h <= 0)
        lineError(c, "picture " + quoted(reportName(path)) + " is not a BMP the game can load: showing it ends the game");
    if (image) SDL_FreeSurface(image);
}

void checkTune(LineContext& c)
{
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
    } else if (command == "bool") {
        flagArgument(c, numberWord(text, 2));
    } else if (command == "if") {
        flagArgument(c, numberWord(text, 2));
        const int32_t expected = numberWord(text, 4);
        if (expected != 0 && expected != 1) lineWarning(c, "expected value " + formatInt(expected) + " never holds: use 0 or 1");
        const std::string action = toLowerAscii(trimLeft(trimRight(wordOf(text, 6))));
        if (action == "script")
            entryArgument(c, numberWord(text, 7), "if");
        else if (action != "end")
            lineWarning(c, "action " + quoted(action) + " does nothing: use script or end");
    } else if (command == "script" || command == "chgme") {
        entryArgument(c, numberWord(text, 2), command);
    } else if (command == "startmenu") {
        entryArgument(c, 1, "startmenu's new game");
    } else if (command == "chfile") {
        const int32_t map = roundToInt(parseNumber(trimLeft(trimRight(wordOf(text, 2)))));
        if (!c.mapNumbers.count(map)) lineError(c, "map " + formatInt(map) + " is not in \"maps.txt\"");
    } else if (command == "fulsp" || command == "allscreenfullpic") {
        checkPicture(c);
    } else if (command == "music") {
        checkTune(c);
    }
}

void checkEntryLines(const ScriptModel& script, const std::set<int32_t>& mapNumbers, size_t header, size_t terminator,
                     CheckFindings& findings)
{
    const std::vector<FieldAt>& lines = script.file.fields;
    for (size_t i = header + 1; i <= terminator && i < lines.size(); ++i) {
        LineContext c{script, mapNumbers, findings, lines[i]};
        if (lines[i].line == lines[i - 1].line) {
            lineError(c, "a comma cuts this line: the text after it runs as a line of its own (write ^ for a comma)");
            continue;
        }
        if (i == terminator) continue;
        const std::string command = toLowerAscii(wordOf(lines[i].text, 1));
        if (!findScriptCommand(command)) {
            lineError(c, "unknown command word " + quoted(command));
            continue;
        }
        checkCommandArguments(c, command);
    }
}

}  // namespace

ScriptModel readScriptModel()
{
    ScriptModel script;
    script.file = readFieldsWithLines(SCRIPT_FILE, false);
    const std::vector<FieldAt>& lines = script.file.fields;
    for (size_t i = 0; i < lines.size(); ++i) {
        int32_t number = 0;
        if (headerNumber(lines[i].text, number) && !script.headers.count(number)) script.headers[number] = i;
    }
    // Rows that lines may move or re-place: a collision search must not take their place in the
    // object file for a wall.
    for (const auto& [number, header] : script.headers) {
        const size_t terminator = terminatorOf(lines, header);
        for (size_t i = header + 1; i < terminator; ++i) {
            const std::string& text = lines[i].text;
            const std::string command = toLowerAscii(wordOf(text, 1));
            // objset of a position field or of the sprite (0 takes the object away).
            const bool placing = command == "objset" && numberWord(text, 3) >= 1 && numberWord(text, 3) <= 5;
            if (command == "move" || command == "spriteundersprite" || placing) script.movedRows.insert(numberWord(text, 2));
            if (command == "dualmove") {
                script.movedRows.insert(numberWord(text, 2));
                script.movedRows.insert(numberWord(text, 3));
            }
            if (command == "player") {
                FixedText<MEMBER_NAME_LENGTH> stored{};
                setFixedText(stored, wordOf(text, 3));
                FieldAt name = lines[i];
                name.text = trimLeft(trimRight(fixedTextValue(stored)));
                script.partyNames.push_back(name);
            }
        }
    }
    return script;
}

void checkEntryIsRun(const ScriptModel& script, int32_t entry, const std::string& file, int32_t line,
                     const std::string& runBy, CheckFindings& findings)
{
    auto found = script.headers.find(entry);
    if (found == script.headers.end()) {
        addError(findings, file, line, runBy + " runs entry " + formatInt(entry) + ", which \"script1\" does not define");
        return;
    }
    if (script.file.fields[found->second].endAfter)
        addError(findings, file, line,
                 runBy + " runs entry " + formatInt(entry) + ", whose header is the last line of \"script1\" and is never found");
}

void checkScript(const ScriptModel& script, const std::set<int32_t>& mapNumbers, CheckFindings& findings)
{
    if (!script.file.opened) {
        addError(findings, SCRIPT_FILE, 1, "\"script1\" is missing: no entry runs");
        return;
    }
    const std::vector<FieldAt>& lines = script.file.fields;
    for (size_t i = 0; i < lines.size(); ++i) {
        int32_t number = 0;
        if (!headerNumber(lines[i].text, number)) continue;
        const size_t first = script.headers.at(number);
        if (first != i) {
            addWarning(findings, SCRIPT_FILE, lines[i].line,
                       "entry " + formatInt(number) + " is defined twice: the one at line " +
                           formatInt(lines[first].line) + " wins and this one never runs");
            continue;
        }
        const size_t terminator = terminatorOf(lines, i);
        if (terminator >= lines.size()) {
            addError(findings, SCRIPT_FILE, lines[i].line,
                     "entry " + formatInt(number) + " has no terminator (end) before the end of the file: running it ends the game");
        } else if (lines[terminator].endAfter) {
            addError(findings, SCRIPT_FILE, lines[terminator].line,
                     "the terminator of entry " + formatInt(number) +
                         " is the last thing in the file: running the entry ends the game (add a line after it)");
        }
        checkEntryLines(script, mapNumbers, i, terminator, findings);
    }
    checkEntryIsRun(script, 0, SCRIPT_FILE, 1, "the start of the game", findings);
}
