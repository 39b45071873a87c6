// Tests of the image, sheet, palette and pixel primitives, read back from the screen's pixels.
#include <SDL.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "core/state.hpp"
#include "render/image.hpp"
#include "support/game_fixture.hpp"

namespace {

constexpr uint32_t GREY = 0x646464;  // 100, 100, 100

class ImageTest : public GameTest {
  protected:
    // A sheet whose pixel (x, y) has red x % 256, green y and blue 7, with a magenta square at
    // image x 120 to 129, y 0 to 9 (inside cell 3). Saved as a BMP under the game folder.
    void writeGradientSheet(const std::string& path, int width, int height)
    {
        SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, 32, 0xFF0000, 0xFF00, 0xFF, 0);
        ASSERT_NE(s, nullptr);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                SDL_Rect r{static_cast<Sint16>(x), static_cast<Sint16>(y), 1, 1};
                bool key = x >= 120 && x < 130 && y < 10;
                SDL_FillRect(s, &r, key ? SDL_MapRGB(s->format, 255, 0, 255) : SDL_MapRGB(s->format, x % 256, y, 7));
            }
        }
        ASSERT_EQ(SDL_SaveBMP(s, (gameDir + "/" + path).c_str()), 0);
        SDL_FreeSurface(s);
    }

    static uint32_t sheetPixel(int x, int y) { return (uint32_t(x % 256) << 16) | (uint32_t(y) << 8) | 7u; }
};

TEST_F(ImageTest, SheetCellsCopyFortyColumnsAtTheSheetsFullHeight)
{
    openScreen();
    writeGradientSheet("data/sheet.bmp", 200, 30);
    SDL_Surface* sheet = loadImage("data/sheet.bmp");
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->format->BitsPerPixel, screenSurface->format->BitsPerPixel);

    struct Case {
        int cell, x, y;
    };
    for (Case c : {Case{0, 10, 20}, Case{3, 300, 100}, Case{4, 500, 400}}) {
        SCOPED_TRACE(c.cell);
        clearScreen(GREY);
        drawSheetCell(c.x, c.y, c.cell, sheet);
        for (int j = 0; j < 30; ++j) {
            for (int i = 0; i < 40; ++i) {
                int ix = 40 * c.cell + i;
                bool key = ix >= 120 && ix < 130 && j < 10;
                ASSERT_EQ(screenPixel(c.x + i, c.y + j), key ? GREY : sheetPixel(ix, j)) << i << "," << j;
            }
        }
        EXPECT_EQ(screenPixel(c.x - 1, c.y), GREY);
        EXPECT_EQ(screenPixel(c.x + 40, c.y), GREY);
        EXPECT_EQ(screenPixel(c.x, c.y - 1), GREY);
        EXPECT_EQ(screenPixel(c.x, c.y + 30), GREY);
    }
    freeImage(sheet);
}

TEST_F(ImageTest, MagentaIsTheColourKeyOfEveryImage)
{
    openScreen();
    writeGradientSheet("data/pic.bmp", 160, 12);
    SDL_Surface* image = loadImage("data/pic.bmp");
    ASSERT_NE(image, nullptr);
    EXPECT_NE(image->flags & SDL_SRCCOLORKEY, 0u);
    EXPECT_EQ(image->format->colorkey, SDL_MapRGB(image->format, 255, 0, 255));
    clearScreen(GREY);
    blitImage(0, 0, image);
    EXPECT_EQ(screenPixel(125, 5), GREY);
    EXPECT_EQ(screenPixel(119, 5), sheetPixel(119, 5));
    EXPECT_EQ(screenPixel(125, 10), sheetPixel(125, 10));
    freeImage(image);
}

TEST_F(ImageTest, ImagePathIsOpenedAsGivenWithBackslashesAsFolders)
{
    openScreen();
    writeGradientSheet("data/pic.dat", 40, 4);
    SDL_Surface* image = loadImage(".\\data\\pic.dat");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->w, 40);
    EXPECT_EQ(image->h, 4);
    freeImage(image);
}

TEST_F(ImageTest, MissingSheetDrawsNothingAndSaysSoOnlyWithDiagnosticsOn)
{
    openScreen();
    clearScreen(GREY);
    testing::internal::CaptureStdout();
    drawSheetCell(0, 0, 0, nullptr);
    debugOutput = true;
    drawSheetCell(0, 0, 0, nullptr);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "That image doesn't exist!\n");
    EXPECT_EQ(screenPixel(0, 0), GREY);
}

TEST_F(ImageTest, BlitBeyondTheScreenEdgeDrawsNothingEvenWhereTheSixteenBitPositionWraps)
{
    openScreen();
    writeGradientSheet("data/pic.bmp", 40, 4);
    SDL_Surface* image = loadImage("data/pic.bmp");
    ASSERT_NE(image, nullptr);

    clearScreen(GREY);
    blitImage(10, 10, image);
    EXPECT_EQ(screenPixel(10, 10), sheetPixel(0, 0));

    // 65546 and 65536 + 490 are far beyond the screen; stored in 16 bits they would read 10.
    clearScreen(GREY);
    blitImage(65546, 10, image);
    blitImage(10, 65536 + 10, image);
    EXPECT_EQ(screenPixel(10, 10), GREY);

    // A negative position is SDL's to clip: the visible part is drawn.
    blitImage(-20, 0, image);
    EXPECT_EQ(screenPixel(0, 0), sheetPixel(20, 0));
    EXPECT_EQ(screenPixel(19, 3), sheetPixel(39, 3));
    EXPECT_EQ(screenPixel(20, 0), GREY);

    // At exactly the screen width the blit is made (and clipped away); nothing else changes.
    blitImage(640, 480, image);
    EXPECT_EQ(screenPixel(639, 479), GREY);
    freeImage(image);
}

TEST_F(ImageTest, ScreenSizeIsZeroWithoutAScreen)
{
    int32_t w = -1, h = -1;
    getScreenSize(w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    openScreen(800, 600);
    getScreenSize(w, h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
}

TEST_F(ImageTest, ImageThatCannotLoadPrintsItsLineAndEndsTheGame)
{
    openScreen();
    // The line goes to standard output; it is sent to the error stream here so that the whole of
    // what the ending game writes can be matched.
    auto loadWithOutputOnStderr = [](const char* path) {
        std::fflush(stdout);
        dup2(STDERR_FILENO, STDOUT_FILENO);
        loadImage(path);
    };
    EXPECT_EXIT(loadWithOutputOnStderr("data/back2x.bmp"), ::testing::ExitedWithCode(0),
                "^data/back2x\\.bmp\\.bmp failed to load!\n$");
    EXPECT_EXIT(loadWithOutputOnStderr(".\\pics\\title"), ::testing::ExitedWithCode(0),
                "^\\.\\\\pics\\\\title\\.bmp failed to load!\n$");
    // A file that exists but is no BMP fails the same way.
    writeFile("data/broken.bmp", "BM not really a bitmap");
    EXPECT_EXIT(loadWithOutputOnStderr("data/broken.bmp"), ::testing::ExitedWithCode(0),
                "^data/broken\\.bmp\\.bmp failed to load!\n$");
    // A header whose height is -2147483648 (or 0) gives SDL a surface without pixels, and one
    // past 16384 pixels a side would take gigabytes to convert and draw: such an image has
    // failed to load too. The 8-bit ones carry their palette and every pixel.
    const struct {
        int32_t width, height;
        int bits;
    } bad[] = {{400, INT32_MIN, 24}, {400, 0, 24}, {16385, 1, 8}, {1, 16385, 8}};
    for (const auto& b : bad) {
        std::string header = "BM";
        auto put = [&header](uint32_t v, int bytes) {
            for (int i = 0; i < bytes; ++i) header += static_cast<char>((v >> (8 * i)) & 255);
        };
        const uint32_t paletteBytes = b.bits == 8 ? 1024 : 0;
        const uint32_t rowBytes = b.bits == 8 ? (static_cast<uint32_t>(b.width) + 3) / 4 * 4 : 0;
        const uint32_t pixelBytes = b.height > 0 ? rowBytes * static_cast<uint32_t>(b.height) : 0;
        put(54 + paletteBytes + pixelBytes, 4), put(0, 4), put(54 + paletteBytes, 4);
        put(40, 4), put(static_cast<uint32_t>(b.width), 4), put(static_cast<uint32_t>(b.height), 4), put(1, 2),
            put(static_cast<uint32_t>(b.bits), 2);
        for (int i = 0; i < 6; ++i) put(0, 4);
        header += std::string(paletteBytes + pixelBytes, '\x01');
        writeFile("pics/bad.bmp", header);
        EXPECT_EXIT(loadWithOutputOnStderr(".\\pics\\bad.bmp"), ::testing::ExitedWithCode(0),
                    "^\\.\\\\pics\\\\bad\\.bmp\\.bmp failed to load!\n$")
            << b.width << " x " << b.height;
    }
    // The largest height loads (SDL itself takes no width of 16384 or more).
    {
        std::string header = "BM";
        auto put = [&header](uint32_t v, int bytes) {
            for (int i = 0; i < bytes; ++i) header += static_cast<char>((v >> (8 * i)) & 255);
        };
        put(54 + 1024 + 4 * 16384, 4), put(0, 4), put(54 + 1024, 4);
        put(40, 4), put(1, 4), put(16384, 4), put(1, 2), put(8, 2);
        for (int i = 0; i < 6; ++i) put(0, 4);
        header += std::string(1024 + 4 * 16384, '\x01');
        writeFile("pics/tall.bmp", header);
        SDL_Surface* tall = loadImage("pics/tall.bmp");
        ASSERT_NE(tall, nullptr);
        EXPECT_EQ(tall->h, 16384);
        freeImage(tall);
    }
    // A named pipe in place of a picture fails at once instead of blocking the game.
    ASSERT_EQ(mkfifo((gameDir + "/pics/pipe.bmp").c_str(), 0644), 0);
    EXPECT_EXIT(loadWithOutputOnStderr("pics/pipe.bmp"), ::testing::ExitedWithCode(0),
                "^pics/pipe\\.bmp\\.bmp failed to load!\n$");
}

TEST_F(ImageTest, PlotPixelFillsOneTwoByTwoBlockInThePaletteColour)
{
    openScreen();
    std::string pal;
    for (int c = 0; c < 256; ++c) {
        if (c == 5) pal += "63,64,1\n";        // 63 -> 252, 64 wraps to 0, 1 -> 4
        else if (c == 0) pal += "40,40,40\n";  // colour 0 is never drawn, whatever it holds
        else if (c == 255) pal += "10,20,30\n";
        else pal += "1,1,1\n";
    }
    writeFile("jrpg.pal", pal);
    loadPalette();
    EXPECT_EQ(palette[5][1], 63);
    EXPECT_EQ(palette[5][2], 64);
    EXPECT_EQ(palette[255][3], 30);

    struct Case {
        int32_t colour;
        uint32_t expected;
    };
    for (Case c : {Case{5, 0xFC0004}, Case{255, 0x285078}, Case{-1, 0x000000}, Case{0, GREY}, Case{-2, GREY},
                   Case{256, GREY}}) {
        SCOPED_TRACE(c.colour);
        clearScreen(GREY);
        plotPixel(10, 20, c.colour);
        for (int dy = 0; dy < 2; ++dy)
            for (int dx = 0; dx < 2; ++dx) EXPECT_EQ(screenPixel(20 + dx, 40 + dy), c.expected);
        EXPECT_EQ(screenPixel(19, 40), GREY);
        EXPECT_EQ(screenPixel(22, 40), GREY);
        EXPECT_EQ(screenPixel(20, 39), GREY);
        EXPECT_EQ(screenPixel(20, 42), GREY);
    }

    // Off the screen SDL clips; a position beyond SDL's 16-bit range is not wrapped back onto it.
    clearScreen(GREY);
    plotPixel(-1, -1, 5);
    plotPixel(320, 240, 5);
    plotPixel(32768 + 5, 5, 5);
    plotPixel(5, 32768 + 5, 5);
    EXPECT_EQ(screenPixel(0, 0), GREY);
    EXPECT_EQ(screenPixel(10, 10), GREY);
    EXPECT_EQ(screenPixel(639, 479), GREY);
}

TEST_F(ImageTest, MissingOrShortPaletteAndFontFilesLeaveZeros)
{
    palette[7][2] = 9;
    fontGlyphs[3][40] = 9;
    writeFile("jrpg.pal", "1,2,3\n4 5 6\n7\n");
    loadPalette();
    EXPECT_EQ(palette[0][1], 1);
    EXPECT_EQ(palette[1][3], 6);
    EXPECT_EQ(palette[2][1], 7);
    EXPECT_EQ(palette[2][2], 0);
    EXPECT_EQ(palette[7][2], 0);
    loadFontGlyphs();  // no font file at all
    EXPECT_EQ(fontGlyphs[3][40], 0);

    // Code 32 column 1 comes first, then column 2; code 33 starts at the seventh number.
    writeFile(".\\data\\chars.spr", "11,12,13,14,15,16,21,22\n");
    loadFontGlyphs();
    EXPECT_EQ(fontGlyphs[1][32], 11);
    EXPECT_EQ(fontGlyphs[6][32], 16);
    EXPECT_EQ(fontGlyphs[1][33], 21);
    EXPECT_EQ(fontGlyphs[2][33], 22);
    EXPECT_EQ(fontGlyphs[3][33], 0);
}

TEST_F(ImageTest, BackgroundCoversAllButColumnAndRowZero)
{
    openScreen();
    useTestPalette();
    clearScreen(0xFFFFFF);
    fillBackground();
    EXPECT_EQ(screenPixel(0, 0), 0xFFFFFFu);
    EXPECT_EQ(screenPixel(1, 300), 0xFFFFFFu);
    EXPECT_EQ(screenPixel(300, 1), 0xFFFFFFu);
    EXPECT_EQ(screenPixel(2, 2), 0x000000u);
    EXPECT_EQ(screenPixel(2, 300), 0x000000u);
    EXPECT_EQ(screenPixel(639, 479), 0x000000u);
}

TEST_F(ImageTest, TranslucentPanelHalvesTheBrightnessOfItsRectangle)
{
    openScreen();
    auto half = [](uint32_t rgb) {
        for (int shift : {0, 8, 16}) {
            int v = (rgb >> shift) & 255;
            if (v < 99 || v > 101) return false;
        }
        return true;
    };

    // The dialogue panel's corners: a 640 x 160 surface at screen (1, 320).
    clearScreen(0xC8C8C8);
    drawTranslucentPanel(1, 320, 160, 240);
    EXPECT_TRUE(half(screenPixel(1, 320)));
    EXPECT_TRUE(half(screenPixel(639, 479)));
    EXPECT_TRUE(half(screenPixel(320, 400)));
    EXPECT_EQ(screenPixel(0, 400), 0xC8C8C8u);
    EXPECT_EQ(screenPixel(1, 319), 0xC8C8C8u);

    // A small one: width 2 x 10 + 2 = 22 from x 19, height 6 from y 10.
    clearScreen(0xC8C8C8);
    drawTranslucentPanel(10, 20, 5, 8);
    EXPECT_TRUE(half(screenPixel(19, 10)));
    EXPECT_TRUE(half(screenPixel(40, 15)));
    EXPECT_EQ(screenPixel(18, 10), 0xC8C8C8u);
    EXPECT_EQ(screenPixel(41, 10), 0xC8C8C8u);
    EXPECT_EQ(screenPixel(19, 9), 0xC8C8C8u);
    EXPECT_EQ(screenPixel(19, 16), 0xC8C8C8u);

    // Reversed corners are no panel at all.
    clearScreen(0xC8C8C8);
    drawTranslucentPanel(20, 10, 5, 8);
    drawTranslucentPanel(10, 20, 8, 5);
    drawTranslucentPanel(10, 10, 5, 8);
    EXPECT_EQ(screenPixel(19, 10), 0xC8C8C8u);
    EXPECT_EQ(screenPixel(39, 15), 0xC8C8C8u);
}

TEST_F(ImageTest, BarFillsItsShareOfTheLengthInTheFullColour)
{
    openScreen();
    useTestPalette();
    const uint32_t green = 0x00A800, blue = 0x5454FC;

    struct Case {
        int32_t length, maximum, current, filled;
    };
    for (Case c : {Case{90, 150, 75, 45}, Case{90, 150, 0, 0}, Case{90, 0, 75, 0}, Case{90, 150, 300, 90},
                   Case{90, 150, -30, 0}, Case{10, 4, 1, 2}, Case{10, 4, 3, 8}, Case{0, 10, 10, 0}}) {
        SCOPED_TRACE(testing::Message() << c.length << " " << c.maximum << " " << c.current);
        clearScreen(GREY);
        drawBar(20, 30, c.length, c.maximum, c.current, 9, 2);
        int full = 0;
        for (int px = 20; px < 20 + c.length; ++px) {
            uint32_t top = screenPixel(2 * px, 60);
            for (int py = 30; py <= 34; ++py) ASSERT_EQ(screenPixel(2 * px + 1, 2 * py + 1), top) << px << "," << py;
            EXPECT_EQ(screenPixel(2 * px, 2 * 35), GREY);
            EXPECT_EQ(screenPixel(2 * px, 2 * 29 + 1), GREY);
            if (top == green) {
                EXPECT_EQ(full, px - 20) << "the full part starts the bar";
                ++full;
            } else {
                EXPECT_EQ(top, blue);
            }
        }
        EXPECT_EQ(full, c.filled);
        EXPECT_EQ(screenPixel(2 * 19, 60), GREY);
        EXPECT_EQ(screenPixel(2 * (20 + c.length), 60), GREY);
    }

    // A bar running off the screen on both sides is drawn where it is visible.
    clearScreen(GREY);
    drawBar(-100, 0, 1000000000, 1000000000, 250, 9, 2);
    EXPECT_EQ(screenPixel(0, 0), green);
    EXPECT_EQ(screenPixel(299, 8), green);
    EXPECT_EQ(screenPixel(300, 8), blue);
    EXPECT_EQ(screenPixel(639, 8), blue);
}

}  // namespace
