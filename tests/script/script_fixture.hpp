// A fixture for script tests: the game fixture plus a script file written from text and the
// console history read back in order.
#pragma once

#include <string>
#include <vector>

#include "core/state.hpp"
#include "script/script_file.hpp"
#include "support/game_fixture.hpp"

class ScriptTest : public GameTest {
  protected:
    void writeScript(const std::string& text) { writeFile("script1", text); }

    // Runs the lines as the whole body of an entry (the file goes on after its terminator).
    void runLines(const std::string& body, int entry = 1)
    {
        writeScript("entry " + std::to_string(entry) + "\n" + body + "\nend\n\n");
        runScript(entry);
    }

    // The non-empty history rows, oldest first.
    std::vector<std::string> history()
    {
        std::vector<std::string> rows;
        for (int row = 5; row <= 9; ++row)
            if (!consoleHistory[row].empty()) rows.push_back(consoleHistory[row]);
        return rows;
    }

    void clearHistory()
    {
        for (std::string& row : consoleHistory) row.clear();
    }

    int openHandles()
    {
        int n = 0;
        for (const OpenFile& f : openFiles) n += f.kind != FILE_CLOSED;
        return n;
    }
};
