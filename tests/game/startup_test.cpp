// Start-up order and start values, "config.cfg" and the mode requested, and the exits.
#include <SDL.h>

#include <filesystem>

#include "core/diagnostics.hpp"
#include "core/state.hpp"
#include "game/shutdown.hpp"
#include "game/startup.hpp"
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
        ConfigCase{"sdl_hwpalette,xres,640,yres,480,depth,32\n", {640, 480, 32, 0x20006004u}}));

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
