// Story flags (15 to a word of flagWords) and the commands that set, test and branch on them,
// run nested entries and re-point the activated object. Called through the script's and the
// developer console's command tables.
#include "script/flags.hpp"

#include "core/console_history.hpp"
#include "core/state.hpp"
#include "core/text.hpp"
#include "script/script_file.hpp"

namespace {

bool isFlag(int32_t n)
{
    return n >= 0 && n <= LAST_FLAG;
}

int32_t flagBit(int32_t n)
{
    return n % FLAGS_PER_WORD;
}

}  // namespace

// The word is the rounded quotient, not the truncated one: word k holds flags 15k - 7 to 15k + 7,
// and bits 8 to 14 of word 0 hold none. Saves depend on this layout.
int32_t flagWord(int32_t n)
{
    return roundToInt(n / static_cast<double>(FLAGS_PER_WORD));
}

void setFlag(int32_t n, int32_t value)
{
    if (!isFlag(n)) return;
    const int32_t mask = 1 << flagBit(n);
    int32_t& word = flagWords[flagWord(n)];
    if (value != 0)
        word |= mask;
    else
        word &= 32767 ^ mask;
}

int32_t testFlag(int32_t n)
{
    if (!isFlag(n)) return 0;
    return (flagWords[flagWord(n)] & (1 << flagBit(n))) != 0 ? -1 : 0;
}

void commandBool(const std::string& line, Execution&)
{
    setFlag(numberWord(line, 2), numberWord(line, 4));
}

void commandIf(const std::string& line, Execution& execution)
{
    const int32_t n = numberWord(line, 2);
    if (!isFlag(n)) return;
    const int32_t expected = numberWord(line, 4);
    const std::string action = toLowerAscii(trimLeft(trimRight(wordOf(line, 6))));
    const int32_t entry = numberWord(line, 7);

    // The magnitude is compared: `if 9 = -1 ...` never holds.
    const bool holds = -testFlag(n) == expected;
    if (holds && action == "script") {
        runScript(entry);
        addConsoleMessage("Script" + formatInt(entry));
    }
    if (holds && action == "end") {
        execution.ended = true;
        return;
    }
    addConsoleMessage("IF encounter:" + formatInt(flagWord(n)) + formatInt(flagBit(n)) + formatInt(testFlag(n)));
}

void commandScript(const std::string& line, Execution& execution)
{
    if (!execution.atConsole) {
        runScript(numberWord(line, 2));
        return;
    }
    // The console reads the entry from the line's 7th character on, and reports when it is done.
    const int32_t entry = roundToInt(parseNumber(restOfLine(line)));
    runScript(entry);
    addConsoleMessage("Finished script" + formatInt(entry));
}

void commandChgme(const std::string& line, Execution&)
{
    if (!objects.contains(scriptObject)) return;
    const int32_t entry = numberWord(line, 2);
    addConsoleMessage("Change me :" + formatInt(scriptObject) + restOfLine(line));
    objects[scriptObject].scriptEntry = entry;
    addConsoleMessage("Result:" + formatInt(objects[scriptObject].scriptEntry));
}

void commandAfterload(const std::string& line, Execution&)
{
    afterLoadEntry = numberWord(line, 2);
}
