// Tests of bitmap-font text, line breaking and the dialogue box, read back from screen pixels
// and from the frames the box loops present.
#include <SDL.h>

#include <array>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "core/frame.hpp"
#include "core/input.hpp"
#include "core/state.hpp"
#include "render/image.hpp"
#include "render/text.hpp"
#include "support/game_fixture.hpp"

namespace {

constexpr uint32_t WHITE = 0xFCFCFC;  // colour 31 of the test palette
constexpr uint32_t GREY = 0x646464;

using Glyph = std::array<int, 6>;

class TextDrawTest : public GameTest {
  protected:
    // Writes ".\data\chars.spr" with the given glyphs (every other one empty) and loads it.
    void useFont(const std::map<int, Glyph>& glyphs)
    {
        std::string text;
        for (int code = 32; code <= 90; ++code) {
            auto found = glyphs.find(code);
            for (int column = 0; column < 6; ++column)
                text += std::to_string(found == glyphs.end() ? 0 : found->second[column]) + ",";
            text += "\n";
        }
        writeFile(".\\data\\chars.spr", text);
        loadFontGlyphs();
    }

    // A font in which every character but the space is one dot: column 1, row 0.
    void useDotFont()
    {
        std::map<int, Glyph> glyphs;
        for (int code = 33; code <= 90; ++code) glyphs[code] = {1, 0, 0, 0, 0, 0};
        useFont(glyphs);
    }

    uint32_t logicalPixel(int x, int y) { return screenPixel(2 * x, 2 * y); }

    std::set<std::pair<int, int>> logicalPixelsIn(uint32_t rgb)
    {
        std::set<std::pair<int, int>> found;
        for (int y = 0; y < screenSurface->h / 2; ++y)
            for (int x = 0; x < screenSurface->w / 2; ++x)
                if (logicalPixel(x, y) == rgb) found.insert({x, y});
        return found;
    }

    // Characters drawn on a text row of a 640 x 480 screen with the dot font.
    int dotsOnRow(int row)
    {
        int n = 0;
        for (int i = 1; i <= 45; ++i)
            if (logicalPixel(7 * i + 1, 12 * row + 2) == WHITE) ++n;
        return n;
    }
};

TEST_F(TextDrawTest, GlyphsAreDrawnColumnByColumnFromBitZeroAtTheTop)
{
    openScreen();
    useTestPalette();
    // A: column 1 full height, column 2 rows 0 and 4. The space glyph has one dot so that the
    // characters drawn in its place can be seen.
    useFont({{'A', {511, 17, 0, 0, 0, 0}}, {' ', {0, 0, 1, 0, 0, 0}}});

    int32_t y = 10;
    drawText(y, 20, "Aa[~", 31);
    std::set<std::pair<int, int>> expected;
    for (int base : {27, 34}) {
        for (int k = 0; k <= 8; ++k) expected.insert({base + 1, 10 + k});
        expected.insert({base + 2, 10});
        expected.insert({base + 2, 14});
    }
    expected.insert({41 + 3, 10});
    expected.insert({48 + 3, 10});
    EXPECT_EQ(logicalPixelsIn(WHITE), expected);
    EXPECT_EQ(y, 10);
}

TEST_F(TextDrawTest, NegativeYIsRaisedToZeroAndTheShadowOffsetMovesOnlyY)
{
    openScreen();
    useTestPalette();
    useFont({{'A', {3, 0, 0, 0, 0, 0}}});

    int32_t y = -5;
    drawText(y, 0, "A", 31);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(logicalPixelsIn(WHITE), (std::set<std::pair<int, int>>{{8, 0}, {8, 1}}));

    clearScreen();
    shadowOffset = 1;
    y = 4;
    drawText(y, 0, "A", 31);
    EXPECT_EQ(y, 4);
    EXPECT_EQ(logicalPixelsIn(WHITE), (std::set<std::pair<int, int>>{{8, 5}, {8, 6}}));
}

TEST_F(TextDrawTest, TextLineKeepsFortyFiveCharactersAndDrawsItsShadowOnePixelLower)
{
    openScreen(800, 600);  // wide enough to show a 46th character
    useTestPalette();
    useFont({{'A', {511, 1, 0, 0, 0, 0}}});
    clearScreen(GREY);

    std::string text(50, 'A');
    int32_t colour = 1;
    drawTextLine(0, text, colour);
    EXPECT_EQ(text, std::string(45, 'A'));
    EXPECT_EQ(colour, 31);
    EXPECT_EQ(shadowOffset, 0);

    const int top = 32;  // 12 x 0 - 168 + 600 / 4 + 50
    for (int i = 1; i <= 45; ++i) {
        SCOPED_TRACE(i);
        int x = 7 * i + 1;
        EXPECT_EQ(logicalPixel(x, top), WHITE);
        EXPECT_EQ(logicalPixel(x, top + 8), WHITE);
        EXPECT_EQ(logicalPixel(x, top + 9), 0u);      // shadow under the full column
        EXPECT_EQ(logicalPixel(x + 1, top), WHITE);
        EXPECT_EQ(logicalPixel(x + 1, top + 1), 0u);  // shadow under the single dot
        EXPECT_EQ(logicalPixel(x, top - 1), GREY);
    }
    EXPECT_EQ(logicalPixel(7 * 46 + 1, top), GREY);
    EXPECT_EQ(logicalPixel(7 * 46 + 1, top + 1), GREY);
}

TEST_F(TextDrawTest, TextRowsFollowTheScreenHeightAndColoursZeroAndOneBecomeWhite)
{
    useTestPalette();
    useFont({{'A', {1, 0, 0, 0, 0, 0}}});
    struct Case {
        int width, height, row;
        int32_t colour;
        int top;
        uint32_t drawn;
    };
    // 606 / 4 is 151.5: row 1 lands on 45.5, which rounds to the even 46.
    for (Case c : {Case{640, 480, 14, 0, 170, WHITE}, Case{800, 600, 0, 1, 32, WHITE},
                   Case{640, 606, 1, 31, 46, WHITE}, Case{640, 480, 3, 2, 38, 0x00A800}}) {
        SCOPED_TRACE(testing::Message() << c.height << " row " << c.row);
        openScreen(c.width, c.height);
        clearScreen(GREY);
        std::string text = "A";
        int32_t colour = c.colour;
        drawTextLine(c.row, text, colour);
        EXPECT_EQ(logicalPixel(8, c.top), c.drawn);
        EXPECT_EQ(logicalPixel(8, c.top + 1), 0u);
        EXPECT_EQ(logicalPixel(8, c.top - 1), GREY);
        SDL_Quit();
        screenSurface = nullptr;
    }
}

TEST_F(TextDrawTest, TakeLineBreaksAtTheLastSpaceThatFits)
{
    struct Case {
        std::string text;
        int32_t width;
        std::string line, rest;
    };
    const Case cases[] = {
        {"abc defgh ijklm nop", 10, "abc defgh ", "ijklm nop"},
        {"abc defgh ijklm nop", 9, "abc ", "defgh ijklm nop"},
        {"it all fits", 43, "it all fits ", ""},
        {"", 43, " ", ""},
        {"abcd efgh", 10, "abcd efgh ", ""},     // nine characters and the space fill the width
        {"abcd efghi", 10, "abcd ", "efghi"},    // one more and the last word moves on
        {"abc    def  ", 6, "abc   ", "def"},    // the spaces between lines are trimmed away
        // A word longer than the line is cut after width - 1 characters.
        {"abcdefghijklmnop qr", 10, "abcdefghi ", "jklmnop qr"},
        {"abcdefghij", 10, "abcdefghi ", "j"},
        {"abc", 1, "a ", "bc"},
        {"abc", 0, "a ", "bc"},
        {"abc", -5, "a ", "bc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " / " + std::to_string(c.width));
        std::string text = c.text;
        EXPECT_EQ(takeLine(text, c.width), c.line);
        EXPECT_EQ(text, c.rest);
    }
}

TEST_F(TextDrawTest, TakingLinesAlwaysEmptiesTheText)
{
    for (int32_t width : {-1, 0, 1, 2, 5, 43}) {
        SCOPED_TRACE(width);
        std::string text = "a verylongwordthatfitsnowhere and   some more words";
        int lines = 0;
        while (!text.empty() && lines < 100) {
            takeLine(text, width);
            ++lines;
        }
        EXPECT_TRUE(text.empty());
    }
}

TEST_F(TextDrawTest, DialoguePanelDarkensTheLowerThirdOfTheScreen)
{
    struct Case {
        int width, height, top;
    };
    for (Case c : {Case{640, 480, 320}, Case{800, 600, 380}}) {
        SCOPED_TRACE(c.height);
        openScreen(c.width, c.height);
        useTestPalette();
        clearScreen(0xC8C8C8);
        weatherMode = 1;
        redrawWithPanel();
        EXPECT_EQ(screenPixel(1, c.top), 0x646464u);
        EXPECT_EQ(screenPixel(c.width - 1, c.height - 1), 0x646464u);
        EXPECT_EQ(screenPixel(0, c.top), 0xC8C8C8u);
        EXPECT_EQ(screenPixel(1, c.top - 1), 0xC8C8C8u);
        // The weather runs in the redraw: one new pair of rain drops.
        int alive = 0;
        for (const Particle& p : particles) alive += p.active;
        EXPECT_EQ(alive, 2);
        releaseDrawingCaches();  // the kept panel, before the state that holds it is reset
        SDL_Quit();
        screenSurface = nullptr;
        resetGameState();
    }
}

class DialogueBoxTest : public TextDrawTest {
  protected:
    void SetUp() override
    {
        TextDrawTest::SetUp();
        openScreen();
        useTestPalette();
        useDotFont();
    }

    // Lines of 5, 41, 5, 41 and 5 characters (each with its closing space); the sixth word is
    // beyond the box and dropped.
    const std::string paragraph = "abcd " + std::string(40, 'b') + " efgh " + std::string(40, 'd') + " ijkl " +
                                  std::string(40, 'f');
};

TEST_F(DialogueBoxTest, ParagraphIsTypedOneStepPerPassAndShownOneFrameLate)
{
    // 1 first presentation; line 1: 1, 4; line 2: 1, 4, ..., 40 (14 passes); line 3: 2, 6;
    // line 4: 2, 6, ..., 42 (11 passes); line 5: 2, 6.
    showParagraph(paragraph);
    EXPECT_EQ(framesPresented(), 1 + 2 + 14 + 2 + 11 + 2);
    // The last pass drew the whole box; it is shown by whatever presents next.
    EXPECT_EQ(dotsOnRow(14), 4);
    EXPECT_EQ(dotsOnRow(15), 40);
    EXPECT_EQ(dotsOnRow(16), 4);
    EXPECT_EQ(dotsOnRow(17), 40);
    EXPECT_EQ(dotsOnRow(18), 4);

    // Frame n shows what pass n - 2 drew (frame 1 is the presentation before the first pass).
    struct Step {
        long long frame;
        int rows[5];
    };
    const Step steps[] = {
        {3, {1, 0, 0, 0, 0}},   {4, {4, 0, 0, 0, 0}},   {5, {4, 1, 0, 0, 0}},  {6, {4, 4, 0, 0, 0}},
        {19, {4, 40, 2, 0, 0}}, {20, {4, 40, 4, 0, 0}}, {21, {4, 40, 4, 2, 0}}, {22, {4, 40, 4, 6, 0}},
        {32, {4, 40, 4, 40, 2}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.frame);
        clearScreen(GREY);
        long long start = framesPresented();
        stopAtFrame(start + s.frame);
        EXPECT_THROW(showParagraph(paragraph), FrameLimitReached);
        for (int r = 0; r < 5; ++r) EXPECT_EQ(dotsOnRow(14 + r), s.rows[r]) << "row " << 14 + r;
    }
}

TEST_F(DialogueBoxTest, ShortParagraphStillTypesEveryLineOfTheBox)
{
    // Lines 2 to 5 are a lone space each: one pass apiece.
    showParagraph("Hi");
    EXPECT_EQ(framesPresented(), 1 + 1 + 1 + 1 + 1 + 1);
    EXPECT_EQ(dotsOnRow(14), 2);
}

TEST_F(DialogueBoxTest, WeatherKeepsFallingBehindTheBox)
{
    weatherMode = 2;
    scrollInLine("one ", "two ", "three ", "four ", "abcdefghijkl");
    EXPECT_EQ(framesPresented(), 3);
    int alive = 0;
    for (const Particle& p : particles) alive += p.active;
    EXPECT_EQ(alive, 6);
}

TEST_F(DialogueBoxTest, ScrolledLineIsRevealedFiveCharactersAPass)
{
    scrollInLine("one ", "two ", "three ", "four ", "");
    EXPECT_EQ(framesPresented(), 0);

    // p = 1, 6, 11: the twelfth character waits for the next frame that draws the line whole.
    scrollInLine("one ", "two ", "three ", "four ", "abcdefghijkl");
    EXPECT_EQ(framesPresented(), 3);
    EXPECT_EQ(dotsOnRow(14), 3);
    EXPECT_EQ(dotsOnRow(17), 4);
    EXPECT_EQ(dotsOnRow(18), 11);

    clearScreen(GREY);
    stopAtFrame(framesPresented() + 3);
    EXPECT_THROW(scrollInLine("one ", "two ", "three ", "four ", "abcdefghijkl"), FrameLimitReached);
    EXPECT_EQ(dotsOnRow(18), 6);
    EXPECT_EQ(dotsOnRow(16), 5);
}

TEST_F(DialogueBoxTest, WaitForSpaceIgnoresReturnAndEscape)
{
    tapKeyAt(2, KEY_RETURN);
    tapKeyAt(4, KEY_ESCAPE);
    tapKeyAt(5, 'a');
    pressKeyAt(8, KEY_SPACE);
    waitForSpace("one ", "two ", "three ", "four ", "five ");
    // The space pushed after frame 8 is read by pass 9, which presents frame 9 and draws.
    EXPECT_EQ(framesPresented(), 9);
    const int dots[] = {3, 3, 5, 4, 4};
    for (int r = 0; r < 5; ++r) EXPECT_EQ(dotsOnRow(14 + r), dots[r]);
}

TEST_F(DialogueBoxTest, WaitForSpaceRunsUntilSpace)
{
    stopAtFrame(300);
    tapKeyAt(3, KEY_RETURN);
    EXPECT_THROW(waitForSpace("", "", "", "", ""), FrameLimitReached);
}

TEST_F(DialogueBoxTest, SpaceHeldWhileTheThirdLineTypesIsNotReportedAgainAtOnce)
{
    setFrameRate(60);
    // Without a paragraph in front, a held space closes the wait on its first pass.
    pushKey(KEY_SPACE, true);
    waitForSpace("", "", "", "", "");
    EXPECT_EQ(framesPresented(), 1);
    pushKey(KEY_SPACE, false);
    EXPECT_EQ(readKeyPress(), 0);

    // Pressed before the paragraph, the space is taken while line 3 types; the wait then sees it
    // only when the key repeat comes round, about 500 ms (some 60 frames) later.
    pushKey(KEY_SPACE, true);
    showParagraph(paragraph);
    long long typed = framesPresented();
    waitForSpace("", "", "", "", "");
    long long waited = framesPresented() - typed;
    EXPECT_GT(waited, 30);
    EXPECT_LT(waited, 70);
}

}  // namespace
