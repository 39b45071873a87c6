// Start-up order and start values, "config.cfg" and the mode requested, and the exits.
#include <SDL.h>
#include <SDL_ttf.h>

#include <filesystem>
#include <string>
#include <vector>

#include "content/content_reading.hpp"
#include "core/diagnostics.hpp"
#include "core/state.hpp"
#include "core/window.hpp"
#include "game/shutdown.hpp"
#include "game/startup.hpp"
#include "render/image.hpp"
#include "script/flags.hpp"
#include "support/game_fixture.hpp"
#include "support/process_runner.hpp"

class StartupTest : public GameTest {};

TEST_F(StartupTest, StartGameSetsStartValuesOpensWindowAndEntersMainLoop)
{
    writeStartupFiles();
    writeFile("jrpg.pal", "1,2,3\n63,63,63\n");
    writeFile("config.cfg", "");
    platform.quitHandler = nullptr;
    stopAtFrame(1);
    EXPECT_THROW(startGame(), FrameLimitReached);

    char* title = nullptr;
    SDL_WM_GetCaption(&title, nullptr);
    ASSERT_NE(title, nullptr);
    EXPECT_STREQ(title, "Oath of the Vale");
    EXPECT_EQ(platform.lastModeRequest.width, 640);
    EXPECT_EQ(platform.lastModeRequest.height, 480);
    EXPECT_EQ(platform.lastModeRequest.depth, 32);
    EXPECT_EQ(platform.lastModeRequest.flags, 0x6004u);
    ASSERT_NE(screenSurface, nullptr);
    EXPECT_EQ(screenSurface->w, 640);
    EXPECT_EQ(screenSurface->h, 480);
    EXPECT_NE(gameFont, nullptr);
    EXPECT_NE(backSheet, nullptr);
    EXPECT_NE(spriteSheet, nullptr);
    // Both sheets are cut into their cells at load, before anything is drawn.
    EXPECT_EQ(sheetCells[1].cells.size(), static_cast<size_t>((backSheet->w + CELL_SIZE - 1) / CELL_SIZE));
    EXPECT_EQ(sheetCells[2].cells.size(), static_cast<size_t>((spriteSheet->w + CELL_SIZE - 1) / CELL_SIZE));
    EXPECT_EQ(videoReady, 1);
    EXPECT_EQ(framePeriodMs, 17);
    EXPECT_EQ(useJoystick, 1);
    EXPECT_EQ(objects[PLAYER_ROW].person, 1);
    EXPECT_EQ(palette[0][1], 1);
    EXPECT_EQ(palette[1][3], 63);
    EXPECT_FALSE(debugOutput);
    EXPECT_EQ(platform.quitHandler, &shutdownGame);

    const int fixedObjects[] = {1, 138, 139, 140};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(drawList[i].object, fixedObjects[i]);
        EXPECT_EQ(drawList[i].layer, 2);
    }
    EXPECT_EQ(cellPixel[0], 0);
    EXPECT_EQ(cellPixel[7], 280);
    EXPECT_EQ(cellPixel[200], 8000);
    for (int x = 0; x <= 170; ++x)
        for (int y = 0; y <= 170; ++y) ASSERT_EQ(mapGrid[x][y], 0);
}

struct ConfigCase {
    const char* file;  // nullptr: no config.cfg
    ModeRequest expected;
};

class ConfigTest : public GameTest, public ::testing::WithParamInterface<ConfigCase> {};

TEST_P(ConfigTest, RequestsTheConfiguredMode)
{
    const ConfigCase& c = GetParam();
    writeStartupFiles();
    if (c.file) writeFile("config.cfg", c.file);
    initDisplay();
    EXPECT_EQ(platform.lastModeRequest.width, c.expected.width);
    EXPECT_EQ(platform.lastModeRequest.height, c.expected.height);
    EXPECT_EQ(platform.lastModeRequest.depth, c.expected.depth);
    EXPECT_EQ(platform.lastModeRequest.flags, c.expected.flags);
    ASSERT_NE(screenSurface, nullptr);
    EXPECT_EQ(screenSurface->w, c.expected.width);
    EXPECT_EQ(videoReady, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConfigTest,
    ::testing::Values(
        ConfigCase{nullptr, {640, 480, 32, 0x6004}},
        ConfigCase{"xres, 800\nyres, 600\n", {800, 600, 0, 0x6004}},
        ConfigCase{"XRES,  1024  \nyres, 768\ndepth, 16\nSDL_FullScreen\n", {1024, 768, 16, 0x80006004u}},
        ConfigCase{"depth, 16\nsdl_doublebuf\n", {640, 480, 32, 0x6004}},
        ConfigCase{"  SDL_HWSURFACE\nxres,640\nyres,480\n", {640, 480, 0, 0x6005}},
        // The field reader drops blanks before a field; a tab after the key stays and spoils it.
        ConfigCase{"\tsdl_hwsurface\nxres,640\nyres,480\n", {640, 480, 0, 0x6005}},
        ConfigCase{"sdl_hwsurface\t\nxres,640\nyres,480\n", {640, 480, 0, 0x6004}},
        ConfigCase{"xres,320\nxres,800\nyres,600\nsdl_hwaccel\nsdl_hwsurface\nsdl_swsurface\nsdl_hwaccel\n",
                   {800, 600, 0, 0x6105}},
        ConfigCase{"sdl_hwpalette,xres,640,yres,480,depth,32\n", {640, 480, 32, 0x20006004u}},
        // The dummy driver keeps no 15-bit screen: SDL is asked for 16 bits instead.
        ConfigCase{"xres, 320\nyres, 240\ndepth, 15\n", {320, 240, 16, 0x6004}}));

// "waitrelease" and "continue" are on only with the value 1; their value field is theirs, so the
// keys after them are read as ever.
TEST_F(StartupTest, WaitreleaseAndContinueAreOnOnlyWhenSetToOne)
{
    struct Case {
        const char* file;
        bool waitRelease, continueListed;
        int width;
    };
    const Case cases[] = {
        {"", false, false, 640},
        {"waitrelease, 1\n", true, false, 640},
        {"  Continue , 1\nWAITRELEASE,1\nxres, 800\nyres, 600\n", true, true, 800},
        {"waitrelease, 2\ncontinue, yes\n", false, false, 640},
        {"waitrelease, 1\nwaitrelease, 0\n", false, false, 640},
        {"continue\n", false, false, 640},
    };
    writeStartupFiles();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        spaceWaitsForRelease = false;
        continueListed = false;
        writeFile("config.cfg", c.file);
        initDisplay();
        EXPECT_EQ(spaceWaitsForRelease, c.waitRelease);
        EXPECT_EQ(continueListed, c.continueListed);
        EXPECT_EQ(platform.lastModeRequest.width, c.width);
        if (gameFont) TTF_CloseFont(gameFont);
        gameFont = nullptr;
    }
}

// "continuefirst", "savesalike" and "exitanswers" are on only with 1; "standafterwin, N" keeps a
// percent 1 to 100 and anything else leaves knocked-out members down (0).
TEST_F(StartupTest, TheMenuWordsAndStandafterwinAreReadWithTheirLimits)
{
    struct Case {
        const char* file;
        bool first, alike, answers;
        int32_t percent;
    };
    const Case cases[] = {
        {"", false, false, false, 0},
        {"continuefirst, 1\nsavesalike, 1\nexitanswers, 1\nstandafterwin, 25\n", true, true, true, 25},
        {"ContinueFirst , 2\nsavesalike, 0\nexitanswers, yes\nstandafterwin, 100\n", false, false, false, 100},
        {"standafterwin, 101\n", false, false, false, 0},
        {"standafterwin, 0\n", false, false, false, 0},
        {"standafterwin, 1\n", false, false, false, 1},
        {"standafterwin\n", false, false, false, 0},
    };
    writeStartupFiles();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        continueFirst = savesAlike = exitAnswersShown = false;
        standAfterWinPercent = 0;
        writeFile("config.cfg", c.file);
        initDisplay();
        EXPECT_EQ(continueFirst, c.first);
        EXPECT_EQ(savesAlike, c.alike);
        EXPECT_EQ(exitAnswersShown, c.answers);
        EXPECT_EQ(standAfterWinPercent, c.percent);
        if (gameFont) TTF_CloseFont(gameFont);
        gameFont = nullptr;
    }
}

// "raincolour, N" keeps a palette colour 1 to 255 for the rain, anything else leaves it black
// (0); "hideemptyitems" is on only with 1. Their value fields are theirs: the keys after them
// are read as ever.
// "battlewait" and "battlecues" are on only with 1, each with its own value field.
TEST_F(StartupTest, BattlewaitAndBattlecuesAreOnOnlyWithOne)
{
    struct Case {
        const char* file;
        bool waits, cues;
    };
    const Case cases[] = {
        {"", false, false},
        {"battlewait, 1\n", true, false},
        {" BattleCues , 1\nbattlewait, 2\n", false, true},
        {"battlewait, 1\nbattlecues, 1\nbattlewait, 0\n", false, true},
        {"battlecues\n", false, false},
    };
    writeStartupFiles();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        battleWaits = battleCues = false;
        writeFile("config.cfg", c.file);
        initDisplay();
        EXPECT_EQ(battleWaits, c.waits);
        EXPECT_EQ(battleCues, c.cues);
        if (gameFont) TTF_CloseFont(gameFont);
        gameFont = nullptr;
    }
}

TEST_F(StartupTest, RaincolourAndHideemptyitemsAreReadWithTheirLimits)
{
    struct Case {
        const char* file;
        int32_t rain;
        bool hidden;
        int width;
    };
    const Case cases[] = {
        {"", 0, false, 640},
        {"raincolour, 103\n", 103, false, 640},
        {"  RainColour , 1\nhideemptyitems, 1\nxres, 800\nyres, 600\n", 1, true, 800},
        {"raincolour, 255\n", 255, false, 640},
        {"raincolour, 256\nhideemptyitems, 2\n", 0, false, 640},
        {"raincolour, 0\n", 0, false, 640},
        {"raincolour, -1\n", 0, false, 640},
        {"raincolour, blue\n", 0, false, 640},
        {"raincolour\n", 0, false, 640},
    };
    writeStartupFiles();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        rainColour = 0;
        emptyItemsHidden = false;
        writeFile("config.cfg", c.file);
        initDisplay();
        EXPECT_EQ(rainColour, c.rain);
        EXPECT_EQ(emptyItemsHidden, c.hidden);
        EXPECT_EQ(platform.lastModeRequest.width, c.width);
        if (gameFont) TTF_CloseFont(gameFont);
        gameFont = nullptr;
    }
}

TEST_F(StartupTest, ShutdownGameEndsTheProcessWithCodeZero)
{
    EXPECT_EXIT(shutdownGame(), ::testing::ExitedWithCode(0), "");
}

TEST_F(StartupTest, DebugLinesAreOffUnlessSwitchedOn)
{
    ::testing::internal::CaptureStdout();
    debugPrint("hidden");
    debugOutput = true;
    debugPrint("shown");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "shown\n");
}

// The real executable in a folder of its own: exits and the one line on standard output.
class StartupProcessTest : public GameTest {
  protected:
    ProcessResult run(const std::string& environment = "") { return runGameProcess(gameDir, environment); }
};

TEST_F(StartupProcessTest, MissingSpriteSheetPrintsItsLineAndExitsWithZero)
{
    writeStartupFiles();
    std::filesystem::remove(gameDir + "/data/spr2x.bmp");
    ProcessResult r = run();
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.output, "data/spr2x.bmp.bmp failed to load!\n");
}

TEST_F(StartupProcessTest, MissingFontEndsQuietlyOrWithItsDebugLine)
{
    writeStartupFiles();
    std::filesystem::remove(gameDir + "/data/vera.ttf");
    ProcessResult quiet = run();
    EXPECT_EQ(quiet.exitCode, 0);
    EXPECT_EQ(quiet.output, "");
    ProcessResult told = run("VALE_DEBUG=1");
    EXPECT_EQ(told.exitCode, 0);
    EXPECT_NE(told.output.find("Font failed to load\n"), std::string::npos) << told.output;
}

TEST_F(StartupProcessTest, FailedModeReportsTheRequestAndExitsWithZero)
{
    writeStartupFiles();
    writeFile("config.cfg", "xres, wide\nyres, 480\n");
    ProcessResult r = run("VALE_DEBUG=1");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.output,
              "There was an error initilizing with SDL!\n"
              "Parameters\n"
              "Resolution: 0 x 480\n"
              "Depth:0\n"
              "Screen Options: 24580 <- this is supposed to be a number\n"
              "\n"
              "Press any key to continue\n");
}

TEST_F(StartupProcessTest, AModeTooLargeForSdlTakesTheFailedModePath)
{
    writeStartupFiles();
    writeFile("config.cfg", "xres, 99999999999\nyres, 99999999999\n");
    ProcessResult r = run("VALE_DEBUG=1");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.output.find("Resolution: 2147483647 x 2147483647\n"), std::string::npos) << r.output;
    writeFile("config.cfg", "xres, -640\nyres, 480\n");
    r = run("VALE_DEBUG=1");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.output.find("Resolution: -640 x 480\n"), std::string::npos) << r.output;
}

TEST_F(StartupProcessTest, WidthWithoutHeightGetsNoDefault)
{
    writeStartupFiles();
    writeFile("config.cfg", "xres, 800\n");
    ProcessResult r = run("VALE_DEBUG=1");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.output.find("Resolution: 800 x 0\n"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("There was no configuration file!"), std::string::npos) << r.output;
}

// The default mode's debug line tells a missing file from one that gives no size.
TEST_F(StartupProcessTest, TheDefaultModeSaysWhetherTheFileIsMissingOrGivesNoSize)
{
    struct Case {
        const char* file;  // nullptr: no config.cfg
        const char* said;
    };
    const Case cases[] = {
        {nullptr, "There was no configuration file! Using default resolution!\n"},
        {"depth, 16\nsdl_doublebuf\n", "The configuration file gives neither width nor height! Using default resolution!\n"},
        {"", "The configuration file gives neither width nor height! Using default resolution!\n"},
    };
    writeStartupFiles();
    std::filesystem::remove(gameDir + "/data/spr2x.bmp");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file ? c.file : "no file");
        std::filesystem::remove(gameDir + "/config.cfg");
        if (c.file) writeFile("config.cfg", c.file);
        ProcessResult r = run("VALE_DEBUG=1");
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.output, std::string(c.said) + "Video driver: dummy\ndata/spr2x.bmp.bmp failed to load!\n");
    }
}

// Depths that are not a whole number of bytes: asked for one, SDL's dummy driver (every replay's)
// gives a screen whose format claims more bytes a pixel than its buffer holds, and writes past it
// inside SDL itself, where the sanitizers do not see it (the test command runs these cases in a
// build without them, and under valgrind). Each depth either draws a frame, the background filled
// and the picture enlarged into the window, or takes the failed-mode path; a write past the screen
// ends the child with another code.
struct DepthCase {
    int32_t depth;
    int32_t scale;
    bool draws;
};

class ScreenDepthTest : public GameTest, public ::testing::WithParamInterface<DepthCase> {};

constexpr int FRAME_DRAWN = 7;
constexpr int FRAME_WRONG = 8;

bool isBackgroundRed(uint32_t rgb)
{
    return (rgb >> 16) >= 0xE0 && ((rgb >> 8) & 0xFF) < 0x20 && (rgb & 0xFF) < 0x20;
}

TEST_P(ScreenDepthTest, OddDepthDrawsOrTakesTheFailedModePathWithoutWritingPastTheScreen)
{
    const DepthCase& c = GetParam();
    writeStartupFiles();
    std::string pal;
    for (int colour = 0; colour < 256; ++colour) pal += colour == BACKGROUND_COLOUR ? "63,0,0\n" : "0,0,0\n";
    writeFile("jrpg.pal", pal);
    writeFile("config.cfg", "xres, 320\nyres, 240\ndepth, " + std::to_string(c.depth) + "\nscale, " +
                                std::to_string(c.scale) + "\n");
    const int code = exitCodeOf([this] {
        platform.quitHandler = nullptr;
        stopAtFrame(2);
        try {
            startGame();
        } catch (const FrameLimitReached&) {
        }
        fillBackground();
        showInWindow();
        bool drawn = isBackgroundRed(surfacePixel(screenSurface, 100, 100));
        if (platform.windowSurface) drawn = drawn && isBackgroundRed(surfacePixel(platform.windowSurface, 300, 300));
        _exit(drawn ? FRAME_DRAWN : FRAME_WRONG);
    });
    EXPECT_EQ(code, c.draws ? FRAME_DRAWN : 0) << "depth " << c.depth << ", scale " << c.scale;
}

INSTANTIATE_TEST_SUITE_P(
    Depths, ScreenDepthTest,
    ::testing::Values(DepthCase{8, 1, true}, DepthCase{15, 1, true}, DepthCase{16, 1, true}, DepthCase{17, 1, false},
                      DepthCase{23, 1, false}, DepthCase{24, 1, true}, DepthCase{31, 1, false},
                      DepthCase{32, 1, true}, DepthCase{0, 1, true}, DepthCase{9, 1, false}, DepthCase{33, 1, false},
                      DepthCase{-16, 1, false}, DepthCase{15, 2, true}, DepthCase{16, 2, true},
                      DepthCase{24, 2, true}, DepthCase{8, 3, true}));

// Depth 15 at the sizes that broke SDL's heap: the real executable asks the dummy driver for 16
// bits, says so, and goes on with its start to the missing sprite sheet.
TEST_F(StartupProcessTest, DepthFifteenIsAskedAsSixteenOfADriverWithoutFifteenBitScreens)
{
    writeStartupFiles();
    const char* const sizes[][2] = {{"320", "240"}, {"325", "240"}, {"101", "80"}, {"640", "480"}, {"1", "1"}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::string(size[0]) + " x " + size[1]);
        writeFile("config.cfg", std::string("xres, ") + size[0] + "\nyres, " + size[1] + "\ndepth, 15\n");
        std::filesystem::remove(gameDir + "/data/spr2x.bmp");
        ProcessResult r = run("VALE_DEBUG=1");
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.output, "Depth 15 is asked for as 16: the dummy driver keeps no 15-bit screen\n"
                            "Video driver: dummy\ndata/spr2x.bmp.bmp failed to load!\n");
    }
}


TEST_F(StartupProcessTest, ARefusedDepthSaysSoBeforeTheFailedModeLines)
{
    writeStartupFiles();
    writeFile("config.cfg", "xres, 320\nyres, 240\ndepth, 23\n");
    ProcessResult r = run("VALE_DEBUG=1");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.output.find("Depth 23 is not one the game draws: 0, 8, 15, 16, 24 or 32\n"
                            "There was an error initilizing with SDL!\n"),
              std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("Depth:23\n"), std::string::npos) << r.output;
}

// The video driver: the one the player names, X11 where a display is set, and never one that
// shows no window (SDL's text and console drivers) chosen by SDL itself. A start that goes on
// stops at the missing sprite sheet, after the driver's line.
struct DriverCase {
    const char* environment;
    const char* expected;  // a line the start prints
};

class VideoDriverTest : public StartupProcessTest, public ::testing::WithParamInterface<DriverCase> {};

TEST_P(VideoDriverTest, StartsOnAWindowDriverOrNamesWhatIsMissing)
{
    const DriverCase& c = GetParam();
    writeStartupFiles();
    std::filesystem::remove(gameDir + "/data/spr2x.bmp");
    writeFile("config.cfg", "xres, 320\nyres, 240\n");
    ProcessResult r = run(std::string("VALE_DEBUG=1 ") + c.environment);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find(c.expected), std::string::npos) << r.output;
}

INSTANTIATE_TEST_SUITE_P(
    Drivers, VideoDriverTest,
    ::testing::Values(
        // The player's driver wins over the display.
        DriverCase{"DISPLAY=:64999", "Video driver: dummy\ndata/spr2x.bmp.bmp failed to load!\n"},
        // A display that never answers: X11 only, asked again, then the failed-mode path naming it.
        DriverCase{"SDL_VIDEODRIVER= DISPLAY=:64999",
                   "Could not open the display :64999: No available video device\n"
                   "There was an error initilizing with SDL!\n"},
        // No display and no driver named: whatever SDL finds is a text or console driver, refused.
        DriverCase{"SDL_VIDEODRIVER= DISPLAY=", "No display is set (DISPLAY)"}));

// Play from a chosen place, on the shipped game: entry 0 sets up the party and the tunes, then
// the flags are set and the hero stands on the chosen cell of the chosen map, the camera kept
// inside that map.
class StartHereTest : public GameTest {
  protected:
    void SetUp() override
    {
        GameTest::SetUp();
        content::copyBuiltGame(gameDir);
    }

    int parse(std::vector<std::string> words)
    {
        words.insert(words.begin(), {"oath", "--start"});
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        return parseStartArguments(static_cast<int>(argv.size()), argv.data());
    }
};

TEST_F(StartHereTest, TheHeroStartsOnTheChosenCellAfterEntryZeroWithTheFlagsSet)
{
    ASSERT_EQ(parse({"2", "5", "9", "--flag", "9=1", "--flag", "3=1"}), 0);
    platform.quitHandler = nullptr;
    stopAtFrame(600);
    EXPECT_THROW(startGame(), FrameLimitReached);

    EXPECT_EQ(currentMap, 2);
    EXPECT_EQ(objects[PLAYER_ROW].cellX, 5);
    EXPECT_EQ(objects[PLAYER_ROW].cellY, 9);
    EXPECT_EQ(objects[PLAYER_ROW].offsetX, 0);
    EXPECT_EQ(objects[PLAYER_ROW].offsetY, 0);
    EXPECT_EQ(testFlag(9), -1);
    EXPECT_EQ(testFlag(3), -1);
    EXPECT_EQ(testFlag(4), 0);
    // Entry 0 ran: the hero's party is set up.
    EXPECT_STREQ(party[1].name.bytes, "rowan");
    // The wood is 22 columns and 16 rows: the camera reaches its right and bottom edges only.
    EXPECT_EQ(maxpx, -(22 * CELL_SIZE - 640));
    EXPECT_EQ(maxpy, -(17 * CELL_SIZE - 480));
    EXPECT_EQ(minimumpy, -CELL_SIZE);
    EXPECT_EQ(focusObject, PLAYER_ROW);
}

// The map is named as `--preview` names it: its base name, the base name's last part, or its number.
TEST_F(StartHereTest, TheMapIsNamedAsThePreviewNamesIt)
{
    for (const char* name : {"wood", "maps/wood", "2"}) {
        SCOPED_TRACE(name);
        platform.startGiven = false;
        ASSERT_EQ(parse({name, "5", "9"}), 0);
        EXPECT_TRUE(platform.startGiven);
        EXPECT_EQ(platform.startMap, 2);
        EXPECT_EQ(platform.startX, 5);
        EXPECT_EQ(platform.startY, 9);
    }
}

TEST_F(StartHereTest, PlacesAndFlagsThatDoNotExistAreRefusedBeforeTheGameStarts)
{
    struct Case {
        std::vector<std::string> words;
        const char* said;
    };
    const Case cases[] = {
        {{"9", "1", "1"}, "map 9 is not in \"maps.txt\""},
        {{"cellar", "1", "1"}, "no map \"cellar\" in maps.txt (give its base name, as \"village\", or its number)"},
        {{"2", "22", "5"}, "cell (22, 5) is outside map 2, whose cells run from (0, 1) to (21, 16)"},
        {{"2", "5", "0"}, "cell (5, 0) is outside map 2"},
        {{"2", "5"}, "usage: oath --start MAP X Y"},
        {{"2", "5", "x"}, "x is not a whole number"},
        {{"2", "5", "5", "--flag"}, "--flag N=V"},
        {{"2", "5", "5", "--flag", "9"}, "--flag N=V"},
        {{"2", "5", "5", "--flag", "9=2"}, "--flag N=V"},
        {{"2", "5", "5", "--flag", "99999=1"}, "--flag N=V"},
        {{"2", "5", "5", "--seed", "4"}, "--flag N=V"},
    };
    for (const Case& c : cases) {
        std::string words;
        for (const std::string& word : c.words) words += word + " ";
        testing::internal::CaptureStderr();
        const int code = parse(c.words);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(code, 2) << words;
        EXPECT_NE(said.find(c.said), std::string::npos) << words << ": " << said;
        EXPECT_FALSE(platform.startGiven) << words;
    }
}
