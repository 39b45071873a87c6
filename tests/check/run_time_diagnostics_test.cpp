// The lines that VALE_DEBUG's diagnostics write for failures the game otherwise passes over in
// silence: unknown command words, missing entries, missing maps and map files, tunes, the audio device.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "core/state.hpp"
#include "game/startup.hpp"
#include "script/script_file.hpp"
#include "sound/music.hpp"
#include "support/game_fixture.hpp"
#include "world/map_file.hpp"

namespace {

// Tests here write small script or map files, run a call through printedBy and compare the
// captured standard output with the exact expected text. Two cases set the switch differently: the
// one where the game exits raises debugOutput in its own child process, and the start-up one sets
// VALE_DEBUG as well.
class RunTimeDiagnosticsTest : public GameTest {
  protected:
    // What the call writes to standard output with diagnostics on (or off).
    template <typename Call>
    std::string printedBy(Call call, bool on = true)
    {
        // The switch is lowered again after the call so it cannot leak into later tests. The call
        // must keep its exceptions to itself, because one that escaped would skip both the reset
        // and the end of the capture.
        debugOutput = on;
        testing::internal::CaptureStdout();
        call();
        debugOutput = false;
        return testing::internal::GetCapturedStdout();
    }
};

TEST_F(RunTimeDiagnosticsTest, UnknownCommandWordIsNamedWithItsEntry)
{
    writeFile("script1", "entry 4\nbool 3 = 1\nBoool 4 = 1\nnote: the guard waits\nend\nmore notes\n");
    const std::string out = printedBy([] { runScript(4); });
    // The word is reported in lower case, so Boool comes out as boool, and only the first word of
    // the note line is named. The text after end gives no third line because the entry stops
    // there.
    EXPECT_EQ(out, "Unknown script command \"boool\" in entry 4\nUnknown script command \"note:\" in entry 4\n");
    EXPECT_EQ(flagWords[0] & (1 << 3), 1 << 3) << "the lines around them still run";
}

TEST_F(RunTimeDiagnosticsTest, KnownCommandsHeaderAndTerminatorPrintNothing)
{
    // The upper-case END must still close the entry; reading past it would report "more" as an
    // unknown word.
    writeFile("script1", "entry 4\nbool 3 = 1\nEND\nmore notes\n");
    EXPECT_EQ(printedBy([] { runScript(4); }), "");
}

TEST_F(RunTimeDiagnosticsTest, MissingEntryIsNamed)
{
    writeFile("script1", "entry 4\nbool 3 = 1\nend\nmore notes\n");
    EXPECT_EQ(printedBy([] { runScript(7); }), "Script entry 7 not found in \"script1\"\n");
    EXPECT_EQ(printedBy([] { runScript(7); }, false), "") << "silent without diagnostics";
}

TEST_F(RunTimeDiagnosticsTest, EntryWithoutTerminatorIsNamedBeforeTheGameEnds)
{
    writeFile("script1", "entry 4\nbool 3 = 1\n");
    // runScript ends the process here, so printedBy could never collect its output. EXPECT_EXIT
    // runs the block in a child process and checks both the exit code and the text.
    EXPECT_EXIT(
        {
            dup2(2, 1);  // the line goes to standard output; the death test reads standard error
            debugOutput = true;
            runScript(4);
        },
        ::testing::ExitedWithCode(0), "Script entry 4 has no terminator before the end of \"script1\"");
}

TEST_F(RunTimeDiagnosticsTest, MapMissingFromIndexIsNamed)
{
    writeFile("maps.txt", "case 1\nlastrow 2\nlastcol 2\nmaps/one\n");
    EXPECT_EQ(printedBy([] { loadMap(3); }), "Map 3 is not in \"maps.txt\"\n");
    EXPECT_EQ(currentMap, 3);
}

TEST_F(RunTimeDiagnosticsTest, MissingMapFilesAreNamed)
{
    writeFile("maps.txt", "case 1\nlastrow 2\nlastcol 2\nmaps/one\ncase 2\nlastrow 2\nlastcol 2\nmaps/two\n");
    // Each map has just one file of its pair, so each load must name the other one.
    writeFile("maps/one.txt", "1,1,1\n1,1,1\n");
    writeFile("maps/two.obf", "0\n");
    EXPECT_EQ(printedBy([] { loadMap(1); }), "Map file maps/one.obf is missing\n");
    EXPECT_EQ(printedBy([] { loadMap(2); }), "Map file maps/two.txt is missing\n");
}

TEST_F(RunTimeDiagnosticsTest, MissingTuneIsNamedWhenTheDeviceIsOpen)
{
    ASSERT_EQ(openMusicDevice(), -1) << "the dummy audio driver opens";
    writeFile("script1", "entry 4\nmusic gone.mid\nend\nmore notes\n");
    EXPECT_EQ(printedBy([] { runScript(4); }), "Tune .\\music\\gone.mid is missing or cannot be played\n");
}

TEST_F(RunTimeDiagnosticsTest, AudioDeviceThatCannotOpenIsNamedOnce)
{
    // The value is copied because setenv may invalidate the pointer from getenv. An empty optional
    // records that the variable was unset, so it is unset again afterwards.
    const char* previous = std::getenv("SDL_AUDIODRIVER");
    const std::optional<std::string> saved = previous ? std::optional<std::string>(previous) : std::nullopt;
    setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    // Start-up opens the device, and says so when it cannot.
    writeStartupFiles();
    platform.quitHandler = nullptr;
    stopAtFrame(1);
    setenv("VALE_DEBUG", "1", 1);  // start-up takes the switch from the environment
    const std::string out = printedBy([] {
        try {
            startGame();
        } catch (const FrameLimitReached&) {
        }
    });
    unsetenv("VALE_DEBUG");
    writeFile("script1", "entry 4\nmusic gone.mid\nend\nmore notes\n");
    const std::string tune = printedBy([] { runScript(4); });
    // The driver is restored only after the script has run, so the tune is also tried without a
    // device.
    if (saved)
        setenv("SDL_AUDIODRIVER", saved->c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");

    EXPECT_NE(out.find("The audio device could not be opened: the music stays silent\n"), std::string::npos) << out;
    EXPECT_EQ(tune, "") << "every tune fails without a device: the device's line has said it";
}

}  // namespace
