// The fixture every engine test uses: state at its start-up values, a temporary game folder as working directory,
// the virtual clock, an optional headless screen, and key events scheduled per presented frame.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

struct SDL_Surface;

// Thrown from the frame observer when a run passes its frame limit, so a test can stop a loop
// that never returns (the main loop) or one that runs too long.
struct FrameLimitReached {
    long long frame;
};

// Runs `run`, a game that ends its process, in a child of this process and in this test's game
// folder (a death test would run it in a folder of its own), and gives the child's exit code.
int exitCodeOf(const std::function<void()>& run);

// RGB of a pixel of any surface as 0xRRGGBB, whatever its pixel format.
uint32_t surfacePixel(SDL_Surface* surface, int x, int y);

class GameTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a file under the game folder; backslashes name folders, missing folders are made.
    // readFile and fileExists see the folder as the game's own reads do: after the autosaves on
    // their way have landed.
    void writeFile(const std::string& path, const std::string& contents);
    std::string readFile(const std::string& path);
    bool fileExists(const std::string& path);

    // Opens the headless video mode (640 x 480 x 32 by default) and marks video ready.
    void openScreen(int width = 640, int height = 480);
    // RGB of a screen pixel as 0xRRGGBB.
    uint32_t screenPixel(int x, int y);
    // Fills the whole screen with one RGB colour.
    void clearScreen(uint32_t rgb = 0);
    // Writes the files start-up needs: both sheets (small magenta-keyed BMPs), the TrueType font.
    void writeStartupFiles();
    // Writes a BMP of `cells` 40-pixel cells, each filled with its own colour (cell n: red n*8,
    // green 100, blue 200 - n*8), magenta where `transparentCell` is.
    void writeSheet(const std::string& path, int cells, int transparentCell = -1);

    // Writes a palette in which colour c has components (c % 64, c % 64, c % 64), except the few
    // colours the game names, and loads it.
    void useTestPalette();

    // Key events scheduled per presented frame: the event is pushed into SDL's queue right after
    // frame `frame` has been presented (frame 0: before the first).
    void pressKeyAt(long long frame, int key);
    void releaseKeyAt(long long frame, int key);
    // Press at frame, release `hold` frames later.
    void tapKeyAt(long long frame, int key, long long hold = 1);
    // Pushes a key event now.
    void pushKey(int key, bool down);
    // Ends the run with FrameLimitReached when this frame is presented.
    void stopAtFrame(long long frame);
    long long framesPresented() const;

    std::string gameDir;

  private:
    std::string previousDir;
};
