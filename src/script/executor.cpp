// The executor of script lines: word rule, argument helpers, the command table in dispatch order.
// runScript hands it the line range of an entry; the developer console's own table points at the
// same handlers.
#include "script/executor.hpp"

#include "core/diagnostics.hpp"
#include "core/frame.hpp"
#include "core/state.hpp"
#include "core/text.hpp"
#include "render/map_view.hpp"
#include "render/weather.hpp"
#include "script/flags.hpp"
#include "script/party_commands.hpp"
#include "script/presentation_commands.hpp"
#include "script/world_commands.hpp"

namespace {

// Dispatch order: the first equal name runs. A word that is in no row (the entry's header and
// terminator, comment lines) does nothing.
const ScriptCommand SCRIPT_COMMANDS[] = {
    {"giveitem", commandGiveitem},
    {"night", commandNight},
    {"day", commandDay},
    {"startmenu", commandStartmenu},
    {"rain", commandRain},
    {"snow", commandSnow},
    {"norain", commandNorain},
    {"runbeside", commandRunbeside},
    {"objectshadows", commandObjectshadows},
    {"playersprite", commandPlayersprite},
    {"focus", commandFocus},
    {"fillall", commandFillall},
    {"setexperience", commandSetexperience},
    {"setpeople", commandSetpeople},
    {"special", commandSpecial},
    {"faceup", commandFaceup},
    {"facedown", commandFacedown},
    {"faceleft", commandFaceleft},
    {"faceright", commandFaceright},
    {"spriteundersprite", commandSpriteundersprite},
    {"paragraph", commandParagraph},
    {"txtsleep", commandTxtsleep},
    {"gradient", commandNothing},
    {"player", commandPlayer},
    {"script", commandScript},
    {"bool", commandBool},
    {"if", commandIf},
    {"enemy", commandEnemy},
    {"chgme", commandChgme},
    {"battle", commandBattle},
    {"pscrl", commandPscrl},
    {"stpal", commandNothing},
    {"fulsp", commandFulsp},
    {"allscreenfullpic", commandFulsp},
    {"objset", commandObjset},
    {"steps", commandSteps},
    {"dualmove", commandDualmove},
    {"move", commandMove},
    {"chfile", commandChfile},
    {"pvpx", commandPvpx},
    {"pvpy", commandPvpy},
    {"pminx", commandPminx},
    {"pminy", commandPminy},
    {"pmaxx", commandPmaxx},
    {"pmaxy", commandPmaxy},
    {"drawall", commandDrawall},
    {"sleep", commandNothing},
    {"music", commandMusic},
    {"pause", commandPause},
    {"knockouts", commandKnockouts},
    {"defeat", commandDefeat},
    {"musicloop", commandMusicloop},
    {"sound", commandSound},
    {"afterload", commandAfterload},
};

}  // namespace

CommandHandler findScriptCommand(const std::string& command)
{
    for (const ScriptCommand& entry : SCRIPT_COMMANDS)
        if (command == entry.name) return entry.handler;
    return nullptr;
}

void executeScriptLines(int32_t first, int32_t last, long long headerAt)
{
    Execution execution;
    execution.handle = openTextFile("script1");
    // Read from the header the search has just found, not counted again from the file's start.
    std::string current;
    if (seekFile(execution.handle, headerAt))
        current = readTextField(execution.handle);
    else
        for (int32_t i = 1; i <= first; ++i) current = readTextField(execution.handle);
    const std::string header = current;  // "entry N", named by the diagnostics

    // The read after the terminator is made too; its line is never used.
    for (long long n = first; n <= last; ++n) {
        const std::string word = toLowerAscii(wordOf(current, 1));
        CommandHandler handler = findScriptCommand(word);
        if (handler) handler(current, execution);
        // The header and the terminator are no commands; any other word that is none is a slip.
        if (!handler && n != first && n != last) debugPrint("Unknown script command \"" + word + "\" in " + header);
        // A lost battle stops every running entry before its defeat entry runs.
        if (execution.ended || abandonedForEntry != 0) break;
        current = readTextField(execution.handle);
    }
    closeFile(execution.handle);
}

std::string wordOf(const std::string& text, int32_t n)
{
    std::string s = trimBoth(text);
    if (n < 1) n = 1;
    int32_t p = 0;
    for (int32_t i = 1; i <= n; ++i) {
        p = findText(1, s, " ");
        if (p == 0) return s;
        if (i < n) s = trimBoth(midText(s, p, -1));
    }
    return trimBoth(leftText(s, p));
}

int32_t wordCount(const std::string& text)
{
    const std::string s = trimBoth(text);
    int32_t count = 0;
    for (size_t i = 0; i < s.size(); ++i)
        if (s[i] != ' ' && (i == 0 || s[i - 1] == ' ')) ++count;
    return count;
}

int32_t numberWord(const std::string& line, int32_t n)
{
    return roundToInt(parseNumber(wordOf(line, n)));
}

std::string restOfLine(const std::string& line)
{
    return midText(line, textLength(wordOf(line, 1)) + 1, -1);
}

void refreshView()
{
    updateVisibleRange();
    drawMap();
    drawObjects();
    applyWeather();
    presentFrame();
}
