// The player's window features: F12 writes the presented picture to a numbered BMP, "scale" shows
// the picture enlarged by whole numbers, and neither F12 nor Alt+Enter reaches the game's keys.
#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/frame.hpp"
#include "core/input.hpp"
#include "core/state.hpp"
#include "core/window.hpp"
#include "game/startup.hpp"
#include "render/image.hpp"
#include "support/game_fixture.hpp"

namespace {

// Follows key events and config.cfg settings through to the picture that is shown or saved. The
// tests open a screen, present it and check the window, the files written or the keys the game
// sees. They share the globals screenSurface and platform.windowSurface, which are separate
// surfaces while the picture is enlarged and must be released and cleared before the next display
// is opened.
class WindowTest : public GameTest {
  protected:
    void TearDown() override
    {
        // The enlarged window's own picture is not SDL's to free.
        if (platform.windowSurface && screenSurface != platform.windowSurface) SDL_FreeSurface(screenSurface);
        screenSurface = platform.windowSurface = nullptr;
        GameTest::TearDown();
    }

    // A picture every pixel of which differs from its neighbours.
    void drawPattern()
    {
        for (int y = 0; y < screenSurface->h; ++y)
            for (int x = 0; x < screenSurface->w; ++x) {
                SDL_Rect dot{static_cast<Sint16>(x), static_cast<Sint16>(y), 1, 1};
                SDL_FillRect(screenSurface, &dot, SDL_MapRGB(screenSurface->format, x * 7, y * 5, (x + y) * 3));
            }
    }

    // The modifier travels in the event itself, so Alt+Enter needs no Alt press of its own.
    // SDL_PushEvent copies the event, so a local is enough.
    void pushKeyWith(SDLKey key, bool down, SDLMod mod)
    {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.sym = key;
        event.key.keysym.mod = mod;
        SDL_PushEvent(&event);
    }
};

TEST_F(WindowTest, F12WritesThePresentedPictureToTheNextFreeNumber)
{
    openScreen(160, 120);
    drawPattern();
    // Number 1 is occupied, though not by a picture, so the shot must go to shot0002.bmp and leave
    // this text unchanged.
    writeFile("screenshots/shot0001.bmp", "taken");
    pushKeyWith(SDLK_F12, true, KMOD_NONE);
    EXPECT_EQ(pollInput(SDLK_F12), 0) << "F12 is the player's, not the game's";
    EXPECT_TRUE(platform.screenshotRequested);
    presentFrame();
    EXPECT_FALSE(platform.screenshotRequested);
    EXPECT_EQ(readFile("screenshots/shot0001.bmp"), "taken");

    SDL_Surface* shot = SDL_LoadBMP((gameDir + "/screenshots/shot0002.bmp").c_str());
    ASSERT_NE(shot, nullptr);
    ASSERT_EQ(shot->w, 160);
    ASSERT_EQ(shot->h, 120);
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x) ASSERT_EQ(surfacePixel(shot, x, y), screenPixel(x, y)) << x << "," << y;
    SDL_FreeSurface(shot);

    // Only one shot per press; the release is the player's too.
    pushKeyWith(SDLK_F12, false, KMOD_NONE);
    presentFrame();
    EXPECT_FALSE(fileExists("screenshots/shot0003.bmp"));
}

TEST_F(WindowTest, AScreenshotIsNeverWrittenThroughALink)
{
    openScreen(40, 30);
    std::filesystem::create_directories(gameDir + "/elsewhere");
    std::filesystem::create_directory_symlink(gameDir + "/elsewhere", gameDir + "/screenshots");
    EXPECT_EQ(writeScreenshot(), "");
    EXPECT_TRUE(std::filesystem::is_empty(gameDir + "/elsewhere"));

    // This removes the link and not the folder it points to, which the second half still needs.
    std::filesystem::remove(gameDir + "/screenshots");
    std::filesystem::create_directories(gameDir + "/screenshots");
    // The link dangles, since target.bmp does not exist. A check that followed links would take
    // number 1 for free and create the file in elsewhere.
    std::filesystem::create_symlink(gameDir + "/elsewhere/target.bmp", gameDir + "/screenshots/shot0001.bmp");
    EXPECT_EQ(writeScreenshot(), "screenshots/shot0002.bmp");
    EXPECT_FALSE(std::filesystem::exists(gameDir + "/elsewhere/target.bmp"));
}

TEST_F(WindowTest, AltEnterTogglesFullscreenWithoutReachingTheGame)
{
    openScreen(80, 60);
    pushKeyWith(SDLK_RETURN, true, KMOD_LALT);
    EXPECT_EQ(pollInput(SDLK_RETURN), 0);
    // Enter goes up and comes down again without Alt, so the two presses differ only in their
    // modifier: pollInput answers 0 to the first and -1 to the second.
    pushKeyWith(SDLK_RETURN, false, KMOD_NONE);
    pushKeyWith(SDLK_RETURN, true, KMOD_NONE);
    EXPECT_EQ(pollInput(SDLK_RETURN), -1) << "Enter alone is the game's";
    EXPECT_EQ(screenSurface->w, 80);
}

struct ScaleCase {
    const char* config;
    int pictureWidth, pictureHeight, windowWidth, windowHeight;
};

TEST_F(WindowTest, ScaleShowsThePictureEnlargedByWholeNumbers)
{
    writeStartupFiles();
    // Scales 1 to 4 multiply the window's size, as in 160 x 3 = 480; 5 and -2 must leave it at the
    // picture's own size.
    const ScaleCase cases[] = {
        {"xres,160\nyres,100\ndepth,32\nscale,3\n", 160, 100, 480, 300},
        {"xres,160\nyres,100\ndepth,16\nscale,2\n", 160, 100, 320, 200},
        {"xres,160\nyres,100\ndepth,32\nscale,4\n", 160, 100, 640, 400},
        {"xres,160\nyres,100\ndepth,32\nscale,1\n", 160, 100, 160, 100},
        {"xres,160\nyres,100\ndepth,32\nscale,5\n", 160, 100, 160, 100},
        {"xres,160\nyres,100\ndepth,32\nscale,-2\n", 160, 100, 160, 100},
    };
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(c.config);
        writeFile("config.cfg", c.config);
        initDisplay();
        ASSERT_NE(screenSurface, nullptr);
        int32_t w = 0, h = 0;
        getScreenSize(w, h);
        EXPECT_EQ(w, c.pictureWidth);
        EXPECT_EQ(h, c.pictureHeight);
        SDL_Surface* window = SDL_GetVideoSurface();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->w, c.windowWidth);
        EXPECT_EQ(window->h, c.windowHeight);

        drawPattern();
        presentFrame();
        // Taken from the expected sizes and not from config.cfg, so the case with scale 5 compares
        // one to one (160 / 160 = 1). With 480 / 160 = 3, window columns 0 to 2 show picture
        // column 0.
        const int scale = c.windowWidth / c.pictureWidth;
        for (int y = 0; y < window->h; ++y)
            for (int x = 0; x < window->w; ++x)
                ASSERT_EQ(surfacePixel(window, x, y), screenPixel(x / scale, y / scale)) << x << "," << y;

        // The next case opens the display afresh, so this one is taken down completely. The font
        // is closed before TTF_Quit, and the cleared pointers keep TearDown from freeing the last
        // picture again.
        if (platform.windowSurface && screenSurface != platform.windowSurface) SDL_FreeSurface(screenSurface);
        screenSurface = platform.windowSurface = nullptr;
        if (gameFont) TTF_CloseFont(gameFont);
        gameFont = nullptr;
        TTF_Quit();
        SDL_Quit();
    }
}

}  // namespace
