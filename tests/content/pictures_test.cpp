// Tests of the full-screen pictures: the ones in the built game folder, and the tool that draws
// them (tools/make_picture.cpp) run on small sources of its own.
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <set>

#include "content/content_reading.hpp"
#include "support/game_fixture.hpp"

using namespace content;

namespace {

constexpr int WIDTH = 640, HEIGHT = 480;

// The tools are built beside the game folder.
const std::string pictureTool = gameDir + "/../tools/make_picture";

}  // namespace

TEST(ContentPictures, EveryPictureFillsTheScreenAndNothingOfItIsSeeThrough)
{
    namespace fs = std::filesystem;
    int pictures = 0;
    for (const auto& file : fs::directory_iterator(gameDir + "/pics")) {
        if (file.path().extension() != ".bmp") continue;
        ++pictures;
        SCOPED_TRACE(file.path().filename().string());
        Sheet picture{SDL_LoadBMP(file.path().c_str())};
        ASSERT_NE(picture.image, nullptr) << SDL_GetError();
        EXPECT_EQ(picture.image->w, WIDTH);
        EXPECT_EQ(picture.image->h, HEIGHT);
        std::set<uint32_t> colours;
        int magenta = 0;
        for (int y = 0; y < picture.image->h; y += 2)
            for (int x = 0; x < picture.image->w; x += 2) {
                const uint32_t c = picture.rgb(x, y);
                colours.insert(c);
                magenta += c == MAGENTA;
            }
        // the game keys magenta out of every picture it shows: the map would show through
        EXPECT_EQ(magenta, 0);
        EXPECT_GE(colours.size(), 3u) << "the picture is blank";
    }
    EXPECT_GE(pictures, 3) << "the title card, Hilda's letter and the oath kept";
}

class PictureTool : public GameTest {
  protected:
    // Runs the tool on `source` (written to picture.txt) with the game's legend, glyph file and
    // sprite sheet; returns its exit code. Its error output lands in `errors`.
    int draw(const std::string& source, const std::string& colours = "")
    {
        writeFile("picture.txt", source);
        const std::string legend = colours.empty() ? sourceDir + "/content/art/colours.txt" : gameDir + "/colours.txt";
        if (!colours.empty()) writeFile("colours.txt", colours);
        const std::string command = "ASAN_OPTIONS=detect_leaks=0 '" + pictureTool + "' '" + legend + "' '" + content::gameDir +
                                    "/data/chars.spr' picture.txt out/picture.bmp 'sprites=" + content::gameDir +
                                    "/data/spr2x.bmp' 2> errors.txt";
        const int status = std::system(command.c_str());
        errors = readFile("errors.txt");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string errors;
};

TEST_F(PictureTool, DrawsBoxesBordersTheGameFontAndSheetCellsWhereTheSourceSays)
{
    ASSERT_EQ(draw("# a test card\n"
                   "fill k\n"
                   "box 10 20 30 5 w\n"
                   "border 0 0 640 480 2 R\n"
                   "text 100 200 2 y Ab\n"
                   "cell sprites 12 300 100 1\n"),
              0)
        << errors;
    Sheet picture{SDL_LoadBMP((gameDir + "/out/picture.bmp").c_str())};
    ASSERT_NE(picture.image, nullptr);
    ASSERT_EQ(picture.image->w, WIDTH);
    ASSERT_EQ(picture.image->h, HEIGHT);
    constexpr uint32_t OUTLINE = 0x1E1826, WHITE = 0xF6F2E6, RED = 0xB23632, GOLD = 0xF8D862;

    EXPECT_EQ(picture.rgb(10, 20), WHITE);
    EXPECT_EQ(picture.rgb(39, 24), WHITE);
    EXPECT_EQ(picture.rgb(40, 24), OUTLINE);
    EXPECT_EQ(picture.rgb(10, 25), OUTLINE);
    EXPECT_EQ(picture.rgb(0, 0), RED);
    EXPECT_EQ(picture.rgb(1, 479), RED);
    EXPECT_EQ(picture.rgb(639, 240), RED);
    EXPECT_EQ(picture.rgb(2, 2), OUTLINE);

    // The glyphs of the game's font file, each font pixel 2 x 2, 7 font pixels apart; lower
    // case is drawn with the capitals.
    bool clean = false;
    const std::vector<int> glyphs = readIntegers(content::gameDir + "/data/chars.spr", clean);
    ASSERT_EQ(glyphs.size(), 354u);
    int lit = 0;
    for (const auto& [letter, left] : {std::pair{'A', 100}, std::pair{'B', 114}})
        for (int column = 0; column < 6; ++column)
            for (int row = 0; row < 9; ++row) {
                const bool drawn = glyphs[(letter - 32) * 6 + column] & (1 << row);
                lit += drawn;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx)
                        ASSERT_EQ(picture.rgb(left + 2 * column + dx, 200 + 2 * row + dy), drawn ? GOLD : OUTLINE)
                            << letter << " column " << column << " row " << row;
            }
    EXPECT_GT(lit, 20);

    // Sprite 13 (cell 12, the closed chest) as it is in the sheet; its magenta stays see-through.
    Sheet sprites{SDL_LoadBMP((content::gameDir + "/data/spr2x.bmp").c_str())};
    ASSERT_NE(sprites.image, nullptr);
    int shown = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            const uint32_t cell = sprites.rgb(12 * 40 + x, y);
            shown += cell != MAGENTA;
            ASSERT_EQ(picture.rgb(300 + x, 100 + y), cell == MAGENTA ? OUTLINE : cell) << x << "," << y;
        }
    EXPECT_GT(shown, 200);
}

TEST_F(PictureTool, NeverWritesMagentaAndCutsOffWhatLeavesThePicture)
{
    ASSERT_EQ(draw("fill m\nbox 600 440 100 100 b\ntext -20 -4 3 b HELLO\n", "m 255 0 255 magenta\nb 0 0 255 blue\n"),
              0)
        << errors;
    SDL_Surface* picture = SDL_LoadBMP((gameDir + "/out/picture.bmp").c_str());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(surfacePixel(picture, 320, 240), 0xFE00FFu) << "the nearest colour stands in for magenta";
    EXPECT_EQ(surfacePixel(picture, 639, 479), 0x0000FFu);
    EXPECT_EQ(surfacePixel(picture, 599, 479), 0xFE00FFu);
    SDL_FreeSurface(picture);
}

struct BrokenSource {
    const char* source;
    int line;  // the line the tool names
};

TEST_F(PictureTool, StopsOnABrokenSourceNamingItsLineAndWritesNothing)
{
    const BrokenSource cases[] = {
        {"fill k\nspray 1 2 w\n", 2},                 // no such statement
        {"fill Q\n", 1},                              // no such colour in the legend
        {"# nothing\nbox 1 2 3 w\n", 2},              // a word short
        {"text 0 0 2 w {curly}\n", 1},                // the font stops at Z
        {"text 0 0 0 w zero scale\n", 1},             // a scale of 0
        {"fill k\n\ncell tiles 36 0 0 1\n", 3},       // no sheet named tiles on the command line
        {"cell sprites 5000 0 0 1\n", 1},             // past the sheet's last cell
        {"box 0 0 640 480 k\nborder 0 0 10 10 0 w\n", 2},  // a border 0 pixels thick
        {"# only a note\n", 0},                       // draws nothing at all
    };
    for (const BrokenSource& c : cases) {
        SCOPED_TRACE(c.source);
        std::filesystem::remove_all(gameDir + "/out");
        const int code = draw(c.source);
        EXPECT_EQ(code, 1);
        const std::string where = c.line > 0 ? "picture.txt:" + std::to_string(c.line) + ": " : "picture.txt: ";
        EXPECT_EQ(errors.rfind(where, 0), 0u) << errors;
        EXPECT_FALSE(fileExists("out/picture.bmp"));
    }
}
