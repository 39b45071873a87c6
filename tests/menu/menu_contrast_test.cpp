// How well the menus' texts read: the contrast of every text against the mean of what lies behind
// it, measured on the screen's pixels with the shipped palette, font, sheets and village.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "content/content_reading.hpp"
#include "core/frame.hpp"
#include "core/files.hpp"
#include "core/input.hpp"
#include "core/inventory.hpp"
#include "core/state.hpp"
#include "core/text.hpp"
#include "menu/game_menu.hpp"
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

// Palette colour c as the screen shows it.
uint32_t paletteRgb(int c)
{
    auto component = [c](int k) { return static_cast<uint32_t>(palette[c][k] * 4) & 255; };
    return component(1) << 16 | component(2) << 8 | component(3);
}

// One text on the screen: its box and its contrast against the mean luminance of what lies
// behind it (the box's pixels that are neither a text colour nor the shadow's black).
struct ShownText {
    int left, top, right, bottom;
    double ratio;
};

// The texts in colour `colour` within the screen rectangle x1..x2, y1..y2: pixels of the colour
// closer than a letter's gap (10 across, 3 down) belong to one text. Tiny groups are no text.
std::vector<ShownText> textsIn(int colour, const std::vector<int>& textColours, int x1, int y1, int x2, int y2)
{
    std::vector<uint32_t> others = {0x000000};
    for (int c : textColours) others.push_back(paletteRgb(c));
    const uint32_t rgb = paletteRgb(colour);
    const int w = x2 - x1 + 1, h = y2 - y1 + 1;
    std::vector<char> lit(static_cast<size_t>(w) * h, 0), taken(lit.size(), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) lit[static_cast<size_t>(y) * w + x] = surfacePixel(screenSurface, x1 + x, y1 + y) == rgb;
    std::vector<ShownText> texts;
    for (int start = 0; start < w * h; ++start) {
        if (!lit[start] || taken[start]) continue;
        std::vector<int> stack = {start};
        taken[start] = 1;
        int count = 0, left = w, top = h, right = -1, bottom = -1;
        while (!stack.empty()) {
            const int at = stack.back();
            stack.pop_back();
            const int x = at % w, y = at / w;
            ++count;
            left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
            for (int dy = -3; dy <= 3; ++dy)
                for (int dx = -10; dx <= 10; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                    const int next = ny * w + nx;
                    if (lit[next] && !taken[next]) taken[next] = 1, stack.push_back(next);
                }
        }
        if (count < 20) continue;
        ShownText text{x1 + left - 2, y1 + top - 2, x1 + right + 2, y1 + bottom + 2, 0};
        double sum = 0;
        long long behind = 0;
        for (int y = text.top; y <= text.bottom; ++y)
            for (int x = text.left; x <= text.right; ++x) {
                const uint32_t c = surfacePixel(screenSurface, x, y);
                if (c == rgb || std::find(others.begin(), others.end(), c) != others.end()) continue;
                sum += luminance(c);
                ++behind;
            }
        if (behind == 0) continue;
        const double mean = sum / behind, lt = luminance(rgb);
        text.ratio = (std::max(lt, mean) + 0.05) / (std::min(lt, mean) + 0.05);
        texts.push_back(text);
    }
    return texts;
}

// Every text of the colour on the screen reads at WANTED or more, and there is at least one.
void expectReadable(int colour, const std::vector<int>& textColours, int x1, int y1, int x2, int y2)
{
    const std::vector<ShownText> texts = textsIn(colour, textColours, x1, y1, x2, y2);
    EXPECT_FALSE(texts.empty()) << "colour " << colour << " shows no text";
    for (const ShownText& t : texts)
        EXPECT_GE(t.ratio, WANTED) << "colour " << colour << ", the text at (" << t.left << ", " << t.top << ") to ("
                                   << t.right << ", " << t.bottom << ")";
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
        // The menu's panel: logical 30 to 290 across and 30 to 210 down.
        for (int colour : c.colours) expectReadable(colour, menuColours, 60, 60, 579, 419);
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
        for (int colour : c.colours) expectReadable(colour, {2, 19, 31}, 0, 0, 639, 479);
    }
}

}  // namespace
