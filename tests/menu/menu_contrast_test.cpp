// How well the menus' texts read: the contrast of every text colour against the pixels around
// its letters, measured on the screen with the shipped palette, font, sheets and village.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "content/content_reading.hpp"
#include "core/frame.hpp"
#include "core/input.hpp"
#include "core/state.hpp"
#include "core/text.hpp"
#include "menu/game_menu.hpp"
#include "menu/inventory.hpp"
#include "menu/save_file.hpp"
#include "menu/title_menu.hpp"
#include "render/image.hpp"
#include "render/map_view.hpp"
#include "script/script_file.hpp"
#include "support/game_fixture.hpp"

namespace {

constexpr double WANTED = 4.5;  // the least contrast a text may have
constexpr int R = KEY_RIGHT, U = KEY_UP, D = KEY_DOWN, SPACE = KEY_SPACE;

double linear(uint32_t component)
{
    const double c = component / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Relative luminance of 0xRRGGBB.
double luminance(uint32_t rgb)
{
    return 0.2126 * linear((rgb >> 16) & 255) + 0.7152 * linear((rgb >> 8) & 255) + 0.0722 * linear(rgb & 255);
}

double contrast(uint32_t a, uint32_t b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Palette colour c as the screen shows it.
uint32_t paletteRgb(int c)
{
    auto component = [c](int k) { return static_cast<uint32_t>(palette[c][k] * 4) & 255; };
    return component(1) << 16 | component(2) << 8 | component(3);
}

struct Reading {
    long long pixels = 0;  // pixels of the text colour found
    double low = 0;        // the contrast that 95 in 100 of the pixels around them reach or pass
};

// The contrast of text colour `colour` within the screen rectangle x1..x2, y1..y2: every pixel
// within two of a pixel in that colour that is neither a text colour nor the shadow's black lies
// behind the text. Each letter's surroundings count, so a text over a bright patch of the world
// reads low even when the panel's average is dark.
Reading readContrast(int colour, const std::vector<int>& textColours, int x1, int y1, int x2, int y2)
{
    std::vector<uint32_t> texts = {0x000000};
    for (int c : textColours) texts.push_back(paletteRgb(c));
    const uint32_t rgb = paletteRgb(colour);
    Reading reading;
    std::vector<double> ratios;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) {
            if (surfacePixel(screenSurface, x, y) != rgb) continue;
            ++reading.pixels;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx) {
                    const int sx = x + dx, sy = y + dy;
                    if (sx < 0 || sy < 0 || sx >= screenSurface->w || sy >= screenSurface->h) continue;
                    const uint32_t behind = surfacePixel(screenSurface, sx, sy);
                    if (std::find(texts.begin(), texts.end(), behind) == texts.end())
                        ratios.push_back(contrast(rgb, behind));
                }
        }
    if (ratios.empty()) return reading;
    std::sort(ratios.begin(), ratios.end());
    reading.low = ratios[ratios.size() / 20];
    return reading;
}

class MenuContrastTest : public GameTest {
  protected:
    void SetUp() override
    {
        GameTest::SetUp();
        namespace fs = std::filesystem;
        for (const char* file : {"jrpg.pal", "data/chars.spr", "data/back2x.bmp", "data/spr2x.bmp", "maps.txt"})
            fs::copy_file(content::gameDir + "/" + file, gameDir + "/" + file, fs::copy_options::overwrite_existing);
        fs::copy(content::gameDir + "/maps", gameDir + "/maps", fs::copy_options::recursive);
        openScreen();
        loadPalette();
        loadFontGlyphs();
        backSheet = loadImage("data/back2x.bmp");
        spriteSheet = loadImage("data/spr2x.bmp");
        setFrameRate(60);
        // The village as entry 0 opens it, with the hero and his party of the shipped game.
        writeFile("script1", "entry 3\npminx 0\npminy 40\npmaxx 560\npmaxy 520\nchfile 1\nend\n\n");
        people[1].words[0] = 4;
        objects[PLAYER_ROW].person = 1;
        runScript(3);
        updateVisibleRange();
        PartyMember& hero = party[1];
        setFixedText(hero.name, "rowan");
        hero.hp = hero.maxHp = 225;
        hero.mp = hero.maxMp = 29;
        hero.experience = 4770;
        hero.level = 3;
        setFixedText(party[2].name, "none");
        setFixedText(party[3].name, "none");
        giveItem("potion", 1);
        giveItem("tonic", 11);
        ASSERT_TRUE(saveGame(0));  // "Save 1" shows its preview
    }

    // Runs the menu with the keys tapped four frames apart and stops it a few frames later: the
    // screen then holds the frame last shown.
    void showMenu(const std::vector<int>& keys)
    {
        const long long base = framesPresented() + 1;
        for (size_t i = 0; i < keys.size(); ++i) tapKeyAt(base + 4 * static_cast<long long>(i), keys[i], 2);
        stopAtFrame(base + 4 * static_cast<long long>(keys.size()) + 6);
        EXPECT_THROW(gameMenu(), FrameLimitReached);
        stopAtFrame(framesPresented() + 100000);
    }
};

TEST_F(MenuContrastTest, EveryTextOfTheInGameMenuReadsOnTheWorldBehindItsPanel)
{
    const std::vector<int> menuColours = {1, 2, 19, 24, 25, 31};
    struct Case {
        const char* column;
        std::vector<int> keys;
        std::vector<int> colours;  // the colours this column shows: the chosen header (1) and the others (24) first
    };
    const Case cases[] = {
        {"Stats", {}, {1, 24, 2, 31}},
        {"Items", {R}, {1, 24, 2, 19}},
        {"Magic", {R, R}, {1, 24, 2, 31}},
        {"Save with the preview of Save 1", {R, R, R}, {1, 24, 31, 25}},
        {"Exit", {R, R, R, R, U}, {1, 24, 2, 31}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        showMenu(c.keys);
        for (int colour : c.colours) {
            // The menu's panel: logical 30 to 290 across and 30 to 210 down.
            const Reading reading = readContrast(colour, menuColours, 60, 60, 579, 419);
            EXPECT_GT(reading.pixels, 50) << "colour " << colour;
            EXPECT_GE(reading.low, WANTED) << "colour " << colour;
        }
    }
}

// The title menu over a backdrop: its texts stand on the panel drawn for them.
TEST_F(MenuContrastTest, TheTitleMenuTextsReadOnTheirPanel)
{
    SDL_Surface* picture = SDL_CreateRGBSurface(SDL_SWSURFACE, 640, 480, 24, 0xFF0000, 0x00FF00, 0x0000FF, 0);
    ASSERT_NE(picture, nullptr);
    SDL_FillRect(picture, nullptr, 0xE0D0B0);  // a bright dawn sky: the panel has to carry the texts
    std::filesystem::create_directories(gameDir + "/pics");
    ASSERT_EQ(SDL_SaveBMP(picture, (gameDir + "/pics/menu.bmp").c_str()), 0);
    SDL_FreeSurface(picture);
    struct Case {
        const char* screen;
        std::vector<int> keys;
        std::vector<int> colours;
    };
    const Case cases[] = {
        {"main list", {}, {2, 19}},
        {"load list", {D, SPACE}, {2, 19}},
        {"controls", {D, D, SPACE}, {31}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        const long long base = framesPresented() + 1;
        for (size_t i = 0; i < c.keys.size(); ++i) tapKeyAt(base + 4 * static_cast<long long>(i), c.keys[i], 2);
        stopAtFrame(base + 4 * static_cast<long long>(c.keys.size()) + 6);
        EXPECT_THROW(titleMenu(".\\pics\\menu.bmp"), FrameLimitReached);
        stopAtFrame(framesPresented() + 100000);
        for (int colour : c.colours) {
            const Reading reading = readContrast(colour, {2, 19, 31}, 0, 0, 639, 479);
            EXPECT_GT(reading.pixels, 50) << "colour " << colour;
            EXPECT_GE(reading.low, WANTED) << "colour " << colour;
        }
    }
}

}  // namespace
