// The developer console's loop, its line editor and its history rows. The walking view's key
// actions and the battle's animation key step open it; scripts leave trace lines in the history.
#include "console/console.hpp"

#include "console/console_commands.hpp"
#include "core/console_history.hpp"
#include "core/frame.hpp"
#include "core/input.hpp"
#include "core/state.hpp"
#include "core/text.hpp"
#include "render/text.hpp"
#include "script/executor.hpp"

namespace {

constexpr int32_t CONSOLE_INPUT_ROW = 13;
constexpr int32_t FIRST_HISTORY_ROW = 14;  // shows the newest history row, 9; row 18 shows row 5
constexpr int32_t TYPED_LINE_ROW = 10;     // the line just typed, before it joins the history

const std::string BACKQUOTE_TEXT = "`";
const std::string ESCAPE_TEXT(1, static_cast<char>(KEY_ESCAPE));
const std::string RETURN_TEXT(1, static_cast<char>(KEY_RETURN));
const std::string BACKSPACE_TEXT(1, static_cast<char>(KEY_BACKSPACE));

void drawConsoleRow(int32_t row, const std::string& text)
{
    std::string shown = text;
    int32_t colour = 1;
    drawTextLine(row, shown, colour);
}

void drawHistoryRows()
{
    for (int32_t i = 0; i <= 4; ++i) drawConsoleRow(FIRST_HISTORY_ROW + i, consoleHistory[9 - i]);
}

}  // namespace

std::string readConsoleLine()
{
    std::string buffer;
    for (;;) {
        // Keys arrive without shift as the low eight bits of their code: left shift (304) types
        // "0", and an arrow a control character that shows as a blank. Every press is typed, in
        // the order the keys went down, however quickly they come: the editor takes presses, not
        // the lowest key held, which would drop a key pressed and let go between two passes or
        // pressed while a lower one was still down.
        const std::string key = readTypedKeyText();
        if (key == BACKQUOTE_TEXT || key == ESCAPE_TEXT) return "exit";
        if (key == RETURN_TEXT) return buffer;
        if (key == BACKSPACE_TEXT) {
            if (!buffer.empty()) buffer.pop_back();
            continue;
        }
        buffer += key;
        redrawWithPanel();
        drawConsoleRow(CONSOLE_INPUT_ROW, buffer + "_");
        drawHistoryRows();
        presentFrame();
    }
}

void runDeveloperConsole()
{
    // The press of backquote that opened the console is not typed, held however long, nor any
    // key pressed before it; keys pressed after it in the same frame are the first typed.
    beginTypedInput(KEY_BACKQUOTE);
    redrawWithPanel();
    presentFrame();
    drawHistoryRows();

    // The console's own paragraph lines and runbeside follower, fresh at every opening.
    Execution console;
    console.atConsole = true;
    for (;;) {
        addConsoleMessage("");
        std::string line = readConsoleLine();

        // The line joins the history as typed; it runs lower-cased, arguments and all.
        consoleHistory[TYPED_LINE_ROW] = line;
        for (int32_t row = 5; row <= 9; ++row) consoleHistory[row] = consoleHistory[row + 1];
        line = toLowerAscii(trimLeft(trimRight(line)));

        const CommandHandler handler = findConsoleCommand(wordOf(line, 1));
        if (handler)
            handler(line, console);
        else if (!line.empty())
            addConsoleMessage("Unknown Command -- " + line);
        // A lost battle with a defeat entry closes the console with the entries it stops.
        if (console.ended || abandonedForEntry != 0) return;
        drawHistoryRows();
    }
}
