// Tests of the files the content tools write into the game folder: the palette, the bitmap font,
// the two sheets, the TrueType font and the empty folders; read as files and through the game.
#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <set>

#include "content/content_reading.hpp"
#include "core/state.hpp"
#include "render/image.hpp"
#include "support/game_fixture.hpp"

using namespace content;

namespace {

using Rgb = std::array<int, 3>;

constexpr int CURSOR_SPRITE_CELL = 46;  // sprite 47

std::vector<int> paletteNumbers()
{
    bool clean = false;
    std::vector<int> values = readIntegers(gameDir + "/jrpg.pal", clean);
    EXPECT_TRUE(clean) << "jrpg.pal holds something that is not a plain integer";
    return values;
}

Rgb colourOf(const std::vector<int>& values, int colour)
{
    return {values[3 * colour], values[3 * colour + 1], values[3 * colour + 2]};
}

std::vector<int> glyphNumbers()
{
    bool clean = false;
    std::vector<int> values = readIntegers(gameDir + "/data/chars.spr", clean);
    EXPECT_TRUE(clean) << "chars.spr holds something that is not a plain integer";
    return values;
}

// Column masks 1 to 6 of a character, as the file lists them (codes 32 to 90, six each).
std::array<int, 6> glyphOf(const std::vector<int>& values, char c)
{
    std::array<int, 6> g{};
    for (int k = 0; k < 6; ++k) g[k] = values[(c - 32) * 6 + k];
    return g;
}

}  // namespace

TEST(ContentPalette, HoldsSevenHundredSixtyEightComponentsOnTheSixtyFourScale)
{
    const std::vector<int> values = paletteNumbers();
    ASSERT_EQ(values.size(), 768u);
    for (int v : values) {
        EXPECT_GE(v, 0);
        EXPECT_LE(v, 63);
    }
}

TEST(ContentPalette, TheColoursTheGameNamesAreWhatItsTextsExpect)
{
    const std::vector<int> values = paletteNumbers();
    ASSERT_EQ(values.size(), 768u);
    EXPECT_EQ(colourOf(values, 16), (Rgb{0, 0, 0}));     // background and text shadow
    EXPECT_EQ(colourOf(values, 31), (Rgb{63, 63, 63}));  // text
    // The text colours are light tints that read on the dark panels.
    EXPECT_EQ(colourOf(values, 1), (Rgb{63, 60, 32}));   // the chosen header, the save previews
    EXPECT_EQ(colourOf(values, 2), (Rgb{24, 63, 24}));   // names, hit points
    EXPECT_EQ(colourOf(values, 9), (Rgb{40, 52, 63}));   // the chosen command
    for (int grey : {19, 24, 25}) EXPECT_EQ(colourOf(values, grey), (Rgb{48, 48, 48})) << "colour " << grey;
    EXPECT_EQ(colourOf(values, 0), (Rgb{0, 0, 0}));
    EXPECT_EQ(colourOf(values, 15), (Rgb{63, 63, 63}));
    EXPECT_EQ(colourOf(values, 6), (Rgb{42, 21, 0}));  // brown, not dark yellow
}

TEST(ContentPalette, SixteenToThirtyOneIsAGreyRampFromBlackToWhite)
{
    const std::vector<int> values = paletteNumbers();
    ASSERT_EQ(values.size(), 768u);
    // The greys the menus write in (19, 24, 25) are lifted out of the ramp to a light grey.
    const auto textGrey = [](int c) { return c == 19 || c == 24 || c == 25; };
    int previous = 16;
    for (int c = 16; c <= 31; ++c) {
        const Rgb rgb = colourOf(values, c);
        EXPECT_EQ(rgb[0], rgb[1]) << "colour " << c;
        EXPECT_EQ(rgb[1], rgb[2]) << "colour " << c;
        if (textGrey(c)) continue;
        if (c > 16) {
            EXPECT_GT(rgb[0], colourOf(values, previous)[0]) << "colour " << c;
        }
        previous = c;
    }
    // the menus' greys are light, yet apart from the white of the chosen line
    EXPECT_GT(colourOf(values, 19)[0], 40);
    EXPECT_LT(colourOf(values, 25)[0], 63);
}

TEST(ContentPalette, HueBlocksRunBlueMagentaRedYellowGreenCyanAndEndInBlack)
{
    const std::vector<int> values = paletteNumbers();
    ASSERT_EQ(values.size(), 768u);
    const struct {
        int colour;
        Rgb rgb;
    } cases[] = {
        {32, {0, 0, 63}},  {36, {63, 0, 63}}, {40, {63, 0, 0}},   {44, {63, 63, 0}},
        {48, {0, 63, 0}},  {52, {0, 63, 63}}, {104, {0, 0, 28}},  {112, {28, 0, 0}},
        {176, {0, 0, 16}}, {184, {16, 0, 0}}, {248, {0, 0, 0}},   {255, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(colourOf(values, c.colour), c.rgb) << "colour " << c.colour;
    }
    // the paler rows of a block lift the lowest component but keep the hue's brightest one
    const Rgb paleBlue = colourOf(values, 56);
    EXPECT_EQ(paleBlue[2], 63);
    EXPECT_GT(paleBlue[0], 0);
    EXPECT_EQ(paleBlue[0], paleBlue[1]);
}

TEST_F(GameTest, ContentPaletteLoadsThroughTheGame)
{
    std::filesystem::copy_file(content::gameDir + "/jrpg.pal", "jrpg.pal",
                               std::filesystem::copy_options::overwrite_existing);
    loadPalette();
    EXPECT_EQ(palette[31][1], 63);
    EXPECT_EQ(palette[31][3], 63);
    EXPECT_EQ(palette[9][3], 63);
    EXPECT_EQ(palette[2][2], 63);
    EXPECT_EQ(palette[255][1], 0);
}

TEST(ContentFont, HoldsSixNineRowColumnsForEveryCharacterFromSpaceToZ)
{
    const std::vector<int> values = glyphNumbers();
    ASSERT_EQ(values.size(), 354u);
    for (int v : values) {
        EXPECT_GE(v, 0);
        EXPECT_LT(v, 1 << 9);
    }
}

TEST(ContentFont, EveryCharacterButSpaceIsDrawnAndNoTwoShareAGlyph)
{
    const std::vector<int> values = glyphNumbers();
    ASSERT_EQ(values.size(), 354u);
    EXPECT_EQ(glyphOf(values, ' '), (std::array<int, 6>{}));
    std::set<std::array<int, 6>> seen;
    for (char c = '!'; c <= 'Z'; ++c) {
        const std::array<int, 6> g = glyphOf(values, c);
        EXPECT_NE(g, (std::array<int, 6>{})) << "no pixel in '" << c << "'";
        EXPECT_TRUE(seen.insert(g).second) << "'" << c << "' looks like another character";
    }
}

TEST(ContentFont, LettersAndDigitsKeepTheirLastColumnBlankAndStandOnRowsOneToSeven)
{
    const std::vector<int> values = glyphNumbers();
    ASSERT_EQ(values.size(), 354u);
    const std::string text = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (char c : text) {
        const std::array<int, 6> g = glyphOf(values, c);
        EXPECT_EQ(g[5], 0) << "'" << c << "' fills the gap column";
        for (int column = 0; column < 6; ++column)
            EXPECT_EQ(g[column] & ((1 << 0) | (1 << 8)), 0) << "'" << c << "' leaves rows 1 to 7";
    }
}

TEST(ContentFont, BitZeroIsTheTopRowAndColumnOneComesFirst)
{
    const std::vector<int> values = glyphNumbers();
    ASSERT_EQ(values.size(), 354u);
    // I: a full middle stem with serifs on rows 1 and 7
    EXPECT_EQ(glyphOf(values, 'I'), (std::array<int, 6>{0, 130, 254, 130, 0, 0}));
    // -: one bar on row 4 across the five drawn columns
    EXPECT_EQ(glyphOf(values, '-'), (std::array<int, 6>{16, 16, 16, 16, 16, 0}));
    // L: the stem in column 1, the foot along row 7
    EXPECT_EQ(glyphOf(values, 'L'), (std::array<int, 6>{254, 128, 128, 128, 128, 0}));
}

TEST_F(GameTest, ContentFontLoadsThroughTheGame)
{
    writeFile(".\\data\\chars.spr", readWhole(content::gameDir + "/data/chars.spr"));
    loadFontGlyphs();
    EXPECT_EQ(fontGlyphs[3]['I'], 254);
    EXPECT_EQ(fontGlyphs[1]['L'], 254);
    EXPECT_EQ(fontGlyphs[6]['Z'], 0);
    EXPECT_EQ(fontGlyphs[1][' '], 0);
}

TEST(ContentSheets, AreOneRowOfFortyPixelCells)
{
    for (const char* name : {"back2x.bmp", "spr2x.bmp"}) {
        Sheet sheet{SDL_LoadBMP((gameDir + "/data/" + name).c_str())};
        ASSERT_NE(sheet.image, nullptr) << name << ": " << SDL_GetError();
        EXPECT_EQ(sheet.image->h, 40) << name;
        EXPECT_EQ(sheet.image->w % 40, 0) << name;
        EXPECT_LE(sheet.cellCount(), 820) << name << ": cells past 819 cannot be addressed";
    }
}

TEST(ContentSheets, EveryTileTheLegendNamesIsDrawnEdgeToEdge)
{
    Sheet tiles{SDL_LoadBMP((gameDir + "/data/back2x.bmp").c_str())};
    ASSERT_NE(tiles.image, nullptr) << SDL_GetError();
    const std::map<char, int> legend = tileLegend();
    std::set<int> codes;
    for (const auto& [ch, code] : legend) codes.insert(code);
    for (int code = 0; code <= 7; ++code) {
        EXPECT_TRUE(codes.count(code)) << "no walkable tile " << code;
    }
    int solid = 0;
    for (int code : codes) {
        if (code > 7) ++solid;
        const int cell = code + 36;
        ASSERT_LT(cell, tiles.cellCount()) << "tile code " << code;
        EXPECT_EQ(tiles.drawnPixels(cell), CELL_AREA) << "tile code " << code << " has transparent pixels";
    }
    EXPECT_GE(solid, 24);
}

TEST(ContentSheets, TheSpritesTheGameDrawsByNumberAreThereAndTouchObjectsStayInvisible)
{
    Sheet sprites{SDL_LoadBMP((gameDir + "/data/spr2x.bmp").c_str())};
    ASSERT_NE(sprites.image, nullptr) << SDL_GetError();
    ASSERT_GE(sprites.cellCount(), 136);
    EXPECT_EQ(sprites.drawnPixels(49), 0) << "sprite 50 marks invisible touch objects";
    const struct {
        int sprite;
        const char* what;
    } used[] = {{21, "hit"}, {44, "marker"}, {47, "cursor"}};
    for (const auto& u : used) {
        EXPECT_GT(sprites.drawnPixels(u.sprite - 1), 20) << u.what;
    }
    for (int sprite = 128; sprite <= 136; ++sprite)
        EXPECT_GT(sprites.drawnPixels(sprite - 1), 0) << "revive effect sprite " << sprite;
    // a sprite whose background is not magenta would cover the map with a square: apart from the
    // cursor, which marks the corners of its cell, no sprite reaches a corner
    for (int cell = 0; cell < sprites.cellCount(); ++cell)
        if (cell != CURSOR_SPRITE_CELL) {
            EXPECT_EQ(sprites.rgb(cell * 40, 39), 0xFF00FFu) << "cell " << cell;
        }
}

TEST_F(GameTest, ContentSpriteFiftyDrawsNothingThroughTheColourKey)
{
    openScreen();
    writeFile("data\\spr2x.bmp", readWhole(content::gameDir + "/data/spr2x.bmp"));
    SDL_Surface* sheet = loadImage("data/spr2x.bmp");
    ASSERT_NE(sheet, nullptr);
    clearScreen(0x123456);
    drawSheetCell(100, 100, SPRITE_TOUCH - 1, sheet);
    for (int y = 100; y < 140; y += 3)
        for (int x = 100; x < 140; x += 3) {
            EXPECT_EQ(screenPixel(x, y), 0x123456u) << x << "," << y;
        }
    drawSheetCell(200, 100, 0, sheet);  // the hero: drawn over the background, corners left alone
    EXPECT_EQ(screenPixel(200, 100), 0x123456u);
    int changed = 0;
    for (int y = 100; y < 140; ++y)
        for (int x = 200; x < 240; ++x) changed += screenPixel(x, y) != 0x123456u;
    EXPECT_GT(changed, 300);
    freeImage(sheet);
}

TEST(ContentFolder, HoldsTheTrueTypeFontAndTheEmptyFolders)
{
    namespace fs = std::filesystem;
    for (const char* folder : {"save", "pics", "music"})
        EXPECT_TRUE(fs::is_directory(gameDir + "/" + folder)) << folder;
    ASSERT_TRUE(fs::exists(gameDir + "/data/vera.ttf"));
    ASSERT_EQ(TTF_Init(), 0);
    TTF_Font* font = TTF_OpenFont((gameDir + "/data/vera.ttf").c_str(), 11);
    EXPECT_NE(font, nullptr) << TTF_GetError();
    if (font) TTF_CloseFont(font);
    TTF_Quit();
}
