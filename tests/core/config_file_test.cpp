// "config.cfg" given to the game and to the checker alike: what the checker says of a broken file
// is what the game does with it, the window it opens and the tables of the additions.
#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "check/config_check.hpp"
#include "core/config_file.hpp"
#include "core/state.hpp"
#include "game/startup.hpp"
#include "support/game_fixture.hpp"
#include "support/process_runner.hpp"

namespace {

const char* const FAILED_MODE = "There was an error initilizing with SDL!";

std::string describe(const CheckFindings& findings)
{
    std::string text;
    for (const CheckFinding& f : findings.list)
        text += f.file + ":" + std::to_string(f.line) + ": " + (f.error ? "error: " : "warning: ") + f.text + "\n";
    return text;
}

bool endsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

void clearAdditionTables()
{
    for (const ConfigAddition& row : CONFIG_ADDITIONS) {
        if (row.switchOn) *row.switchOn = false;
        if (row.number) *row.number = 0;
    }
}

int32_t additionTable(const ConfigAddition& row)
{
    return row.switchOn ? (*row.switchOn ? 1 : 0) : *row.number;
}

}  // namespace

class ConfigAgreementTest : public GameTest {};

// Each file goes to the real executable (does it open its window?), to initDisplay where it does
// (which window, which tables) and to the checker; the checker's words must match what happened.
TEST_F(ConfigAgreementTest, TheCheckerSaysOfABrokenFileWhatTheGameDoesWithIt)
{
    const std::vector<std::string> files = {
        "xres, 320\nyres, 240\ndepth, 15\n",
        "xres, 320\nyres, 240\ndepth, 12\n",
        "xres, 320\nyres, 240\ndepth, 7\ndepth\n",
        "xres, 800\nyres, 600\nxres, 320\nyres\n",
        "xres, 20000\nyres, 100\n",
        "xres, 5000\nyres, 4000\nscale, 4\n",
        "xres, 5000\nyres, 4000\nscale, 5\n",
        "xres, -320\nyres, 240\n",
        "depth, 12\nsdl_doublebuf\n",
        "sdl_fullscreen, 1\nxres, 320\nyres, 240\n",
        "xres, 320\nyres, 240\nstandafterwin, 50.4\nraincolour, 300\n",
        "xres, 320\nyres, 240\nwaitrelease, 1.2\nbattlecues, on\nhideemptyitems, 0\n",
        "xres, 320\nyres, 240\ncontinue, 1\ncontinuefirst, 1\ncontinue\n",
        "xres, 320\nyres, 240\nraincolour, 12\nraincolour\n",
        "",
    };
    writeStartupFiles();
    std::filesystem::remove(gameDir + "/data/spr2x.bmp");
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        writeFile("config.cfg", file);
        CheckFindings findings;
        int32_t width = -1, height = -1;
        checkConfig(findings, width, height);
        const std::string told = describe(findings);
        const bool checkerSaysNoWindow = told.find("the game does not open its window") != std::string::npos;

        const ProcessResult run = runGameProcess(gameDir, "VALE_DEBUG=1");
        ASSERT_EQ(run.exitCode, 0) << run.output;
        const bool opened = run.output.find(FAILED_MODE) == std::string::npos;
        EXPECT_FALSE(checkerSaysNoWindow && opened) << told << run.output;
        if (!opened) {
            EXPECT_TRUE(findings.errors > 0 || checkerSaysNoWindow) << told << run.output;
            EXPECT_EQ(width, 0) << told;
            EXPECT_EQ(height, 0) << told;
            continue;
        }

        clearAdditionTables();
        // Each start-up opens the font again; the fixture closes only the last.
        if (gameFont) TTF_CloseFont(gameFont);
        gameFont = nullptr;
        initDisplay();
        ASSERT_NE(screenSurface, nullptr);
        // The checker judges the maps by the screen the game draws, or by none where SDL chose it.
        if (width != 0 || height != 0) {
            EXPECT_EQ(width, screenSurface->w) << told;
            EXPECT_EQ(height, screenSurface->h) << told;
        }
        for (const ConfigAddition& row : CONFIG_ADDITIONS) {
            const std::string word = std::string("\"") + row.word + "\"";
            for (const CheckFinding& f : findings.list) {
                if (f.text.compare(0, word.size() + 1, word + " ") != 0) continue;
                const size_t readAs = f.text.find("the game reads it as ");
                if (readAs != std::string::npos) {
                    EXPECT_EQ(std::to_string(additionTable(row)), f.text.substr(readAs + 21)) << f.text;
                } else if (endsWith(f.text, row.leftOff)) {
                    EXPECT_EQ(additionTable(row), 0) << f.text;
                }
            }
        }
        if (told.find("\"continuefirst\" without \"continue, 1\"") != std::string::npos) {
            EXPECT_TRUE(continueFirst);
            EXPECT_FALSE(continueListed);
        }
    }
}
