// Dialogue pages, pictures, blank frames, weather and night, timed waits and music commands.
#include <SDL.h>
#include <SDL_mixer.h>

#include <string>
#include <vector>

#include "core/input.hpp"
#include "platform/clock.hpp"
#include "render/text.hpp"
#include "script/executor.hpp"
#include "script/presentation_commands.hpp"
#include "script/script_fixture.hpp"
#include "sound/music.hpp"

namespace {

constexpr long long TAP_SPACING = 120;  // a page types out in about 65 frames

// Space taps far enough apart that each lands in a wait of the dialogue box, never while it types.
class DialogueTest : public ScriptTest {
  protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        openScreen();
        useTestPalette();
        for (int tap = 1; tap <= 12; ++tap) tapKeyAt(tap * TAP_SPACING, KEY_SPACE);
    }

    // How many waits the run passed: it ends in the pass that read the last space it needed.
    long long waitsPassed() const { return (framesPresented() + TAP_SPACING / 2) / TAP_SPACING; }

    // A text of n lines of four 9-letter words; line k (from 1) holds words lkw1 to lkw4.
    static std::string linesOfText(int n)
    {
        std::string text;
        for (int line = 1; line <= n; ++line)
            for (int word = 1; word <= 4; ++word) text += lineWord(line, word) + " ";
        return text;
    }
    static std::string lineWord(int line, int word)
    {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "l%02dw%dxxxx", line, word);
        return buffer;
    }
    static std::string lineOfText(int line)
    {
        return lineWord(line, 1) + " " + lineWord(line, 2) + " " + lineWord(line, 3) + " " + lineWord(line, 4) + " ";
    }

    // Every glyph a full block, so a drawn character is a solid white cell on the screen.
    void useBlockFont()
    {
        for (int column = 1; column <= 6; ++column)
            for (int code = 33; code <= 90; ++code) fontGlyphs[column][code] = 0x1FF;
    }

    // True when character `position` (from 1) of dialogue row `row` (0 to 4) was drawn.
    bool boxCharacterDrawn(int row, int position)
    {
        int logicalX = 7 * position + 2;
        int logicalY = 12 * (14 + row) + 2 + 3;
        // The text colour is the palette's white; the panel over a black map is far darker.
        const uint32_t pixel = screenPixel(2 * logicalX, 2 * logicalY);
        return (pixel >> 16) >= 0xF0 && ((pixel >> 8) & 255) >= 0xF0 && (pixel & 255) >= 0xF0;
    }
};

struct PageCase {
    int lines;
    long long waits;
    int lastLine;  // the line at the bottom of the last page
    bool marked;   // the bottom line ends with " ->"
};

void PrintTo(const PageCase& c, std::ostream* os)
{
    *os << c.lines << " lines";
}

class ParagraphPageTest : public DialogueTest, public ::testing::WithParamInterface<PageCase> {};

TEST_P(ParagraphPageTest, WaitsAfterEachPageAndMarksEveryFifthNewLine)
{
    const PageCase& c = GetParam();
    Execution execution;
    commandParagraph("paragraph " + linesOfText(c.lines), execution);
    EXPECT_EQ(waitsPassed(), c.waits);
    std::string bottom = c.lines < 5 ? std::string(" ") : lineOfText(c.lastLine);
    if (c.marked) bottom = bottom.substr(0, bottom.size() - 1) + " ->";
    EXPECT_EQ(execution.dialogueLines[4], bottom);
    if (c.lines >= 5) {
        EXPECT_EQ(execution.dialogueLines[0], lineOfText(c.lastLine - 4));
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, ParagraphPageTest,
                         ::testing::Values(PageCase{1, 1, 1, false}, PageCase{5, 1, 5, false},
                                           PageCase{6, 2, 6, false}, PageCase{7, 2, 7, false},
                                           PageCase{10, 2, 10, true}, PageCase{11, 3, 11, false},
                                           PageCase{15, 3, 15, true}));

TEST_F(DialogueTest, LaterLinesAreOneCharacterNarrower)
{
    // 42 characters and a space fill a line of the first page but not a later one.
    const std::string wide = "aaaaaa bbbbbb cccccc dddddd eeeeee fffffff ";
    Execution execution;
    commandParagraph("paragraph " + wide + wide + wide + wide + wide + wide, execution);
    EXPECT_EQ(execution.dialogueLines[2], wide);
    EXPECT_EQ(execution.dialogueLines[3], "aaaaaa bbbbbb cccccc dddddd eeeeee ");
    EXPECT_EQ(execution.dialogueLines[4], "fffffff ");
    EXPECT_EQ(waitsPassed(), 2);
}

TEST_F(DialogueTest, ParagraphShowsCaretAsCommaAndKeepsCase)
{
    Execution execution;
    commandParagraph("paragraph Hello^ world.", execution);
    EXPECT_EQ(execution.dialogueLines[0], "Hello, world. ");
    EXPECT_EQ(waitsPassed(), 1);
    commandParagraph("PARAGRAPH Hello", execution);
    EXPECT_EQ(execution.dialogueLines[0], "Hello ");
    EXPECT_EQ(execution.dialogueLines[1], " ");
}

TEST_F(DialogueTest, ParagraphThroughTheExecutorDrawsItsTextAndWaitsForSpace)
{
    useBlockFont();
    runLines("paragraph ABC DE^F\npscrl 0 0 0 0");
    EXPECT_EQ(waitsPassed(), 1);
    // The last box frame stays on the screen: "ABC DE,F" on the top row, nothing below.
    EXPECT_TRUE(boxCharacterDrawn(0, 1));
    EXPECT_FALSE(boxCharacterDrawn(0, 4));
    EXPECT_TRUE(boxCharacterDrawn(0, 7));
    EXPECT_TRUE(boxCharacterDrawn(0, 8));
    EXPECT_FALSE(boxCharacterDrawn(1, 1));
}

// The hero low on the screen: with "dialoguecamera, 1" the camera rises while the box is shown so
// that his feet stand above the box, past the map's limit if need be (the rows beyond it blank),
// and comes back after the last page; by the base rule it never moves and the box covers him.
TEST_F(DialogueTest, DialogueCameraKeepsTheHeroAboveTheBoxAndComesBack)
{
    static std::vector<int32_t> cameras;
    static FrameObserver fixtureObserver;
    fixtureObserver = platform.frameObserver;
    platform.frameObserver = [](long long frame) {
        cameras.push_back(PvPVarY);
        fixtureObserver(frame);
    };
    for (int i = 0; i <= 200; ++i) cellPixel[i] = CELL_SIZE * i;
    for (bool raised : {false, true}) {
        SCOPED_TRACE(raised ? "dialoguecamera" : "base");
        dialogueCameraRaised = raised;
        objects[PLAYER_ROW].cellY = 11;
        objects[PLAYER_ROW].offsetY = 0;  // feet on the screen's bottom row; the box starts at 320
        PvPVarY = 0;
        maxpy = 0;  // the camera may go no lower by the map's limits
        cameras.clear();
        clearScreen(0x00FF00);  // no sheets: the map draws nothing over this
        Execution execution;
        commandParagraph("paragraph " + linesOfText(7), execution);
        ASSERT_GT(cameras.size(), 10u);
        const int32_t shown = cameras.back();
        const long long feet = 11 * CELL_SIZE + shown + CELL_SIZE;
        if (raised) {
            EXPECT_LE(feet, dialogueBoxTop());
            EXPECT_GE(feet, dialogueBoxTop() - 8);
            for (int32_t camera : cameras) EXPECT_EQ(camera, shown);  // still for every page
            // Rows past the map's limit (from 316 here, just above the panel) are blanked; those
            // above them are the map's.
            EXPECT_NE(screenPixel(320, 318), 0x00FF00u);
            EXPECT_EQ(screenPixel(320, 300), 0x00FF00u);
        } else {
            EXPECT_EQ(shown, 0);
            EXPECT_EQ(screenPixel(320, 318), 0x00FF00u);
        }
        EXPECT_EQ(PvPVarY, 0);
    }
    platform.frameObserver = fixtureObserver;
}

TEST_F(DialogueTest, TxtsleepShowsTheOuterEntrysOwnLines)
{
    useBlockFont();
    writeScript("entry 1\nparagraph ABCDEFGHIJ\nscript 2\ntxtsleep\nend\n"
                "entry 2\nparagraph AB\nend\n\n");
    runScript(1);
    EXPECT_EQ(waitsPassed(), 3);
    EXPECT_TRUE(boxCharacterDrawn(0, 10));

    // An entry that showed no paragraph waits over an empty box.
    clearScreen();
    writeScript("entry 1\nscript 2\ntxtsleep\nend\n"
                "entry 2\nparagraph AB\nend\n\n");
    runScript(1);
    EXPECT_EQ(waitsPassed(), 5);
    EXPECT_FALSE(boxCharacterDrawn(0, 1));
}

TEST_F(DialogueTest, TxtsleepForgetsTheLinesAfterShowingThem)
{
    Execution execution;
    commandParagraph("paragraph Hi there", execution);
    commandTxtsleep("txtsleep", execution);
    EXPECT_EQ(waitsPassed(), 2);
    for (const std::string& line : execution.dialogueLines) EXPECT_EQ(line, "");
}

TEST_F(ScriptTest, PscrlPresentsFramesAndBlanksOnlyForANegativeSum)
{
    openScreen();
    useTestPalette();
    clearScreen(0x808080);
    runLines("pscrl 1 1 1 9");
    EXPECT_EQ(framesPresented(), 10);
    EXPECT_EQ(screenPixel(100, 100), 0x808080u);

    runLines("pscrl 0 0 -1 9");
    EXPECT_EQ(framesPresented(), 20);
    EXPECT_EQ(screenPixel(100, 100), 0x000000u);

    runLines("pscrl 0 0 0 -1\npscrl 2147483647 2147483647 2147483647 0");
    EXPECT_EQ(framesPresented(), 21);
}

TEST_F(ScriptTest, FulspShowsThePictureFromThePicsFolder)
{
    openScreen();
    writeSheet("pics\\title.bmp", 2);
    runLines("fulsp title.bmp");
    EXPECT_EQ(framesPresented(), 1);
    EXPECT_EQ(screenPixel(10, 10), 0x0064C8u);
    EXPECT_EQ(screenPixel(50, 10), 0x0864C0u);
    clearScreen();
    runLines("allscreenfullpic title.bmp");
    EXPECT_EQ(screenPixel(10, 10), 0x0064C8u);
}

using PictureDeathTest = ScriptTest;

TEST_F(PictureDeathTest, MissingPictureEndsTheGame)
{
    openScreen();
    writeScript("entry 1\nfulsp missing.bmp\nend\n\n");
    EXPECT_EXIT(runScript(1), ::testing::ExitedWithCode(0), "");
}

TEST_F(ScriptTest, WeatherNightAndShadowCommandsSetTheirValues)
{
    particles[5].active = 1;
    runLines("rain");
    EXPECT_EQ(weatherMode, 1);
    EXPECT_EQ(particles[5].active, 1);
    runLines("snow\nnight\nobjectshadows 3");
    EXPECT_EQ(weatherMode, 2);
    EXPECT_EQ(nightMode, 1);
    EXPECT_EQ(objectShadows, 3);
    EXPECT_EQ(particles[5].active, 1);
    runLines("norain\nday");
    EXPECT_EQ(weatherMode, 0);
    EXPECT_EQ(nightMode, 0);
    for (const Particle& p : particles) EXPECT_EQ(p.active, 0);
}

TEST_F(ScriptTest, PauseWaitsItsSecondsWithoutFramesOrEvents)
{
    openScreen();
    pushKey(KEY_SPACE, true);
    const uint32_t start = platformTicks();
    runLines("pause 2");
    EXPECT_GE(platformTicks() - start, 2000u);
    EXPECT_LT(platformTicks() - start, 2100u);
    EXPECT_EQ(framesPresented(), 0);
    EXPECT_EQ(keyState[KEY_SPACE], 0);

    const uint32_t again = platformTicks();
    runLines("pause 0\npause -3\npause 0.4\npause");
    EXPECT_EQ(platformTicks(), again);
    runLines("pause  1.6");
    EXPECT_GE(platformTicks() - again, 2000u);
}

// `pause N key`: a key pressed during the wait ends it, and is taken (with "waitrelease, 1" it does
// not act again until it goes up); plain `pause` and a wait with no key run their whole time.
TEST_F(ScriptTest, PauseWithKeyEndsWhenAKeyIsPressedAndTakesIt)
{
    struct Case {
        const char* line;
        bool pressed;
        uint32_t least, most;  // the wait, in milliseconds
    };
    const Case cases[] = {
        {"pause 3 key", false, 3000, 3100},
        {"pause 3 key", true, 1000, 1100},
        {"pause 3 KEY", true, 1000, 1100},
        {"pause 3", true, 3000, 3100},
        {"pause 3 keys", true, 3000, 3100},
    };
    static uint32_t pressAt;
    static bool pushed;
    openScreen();
    spaceWaitsForRelease = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        pushKey(KEY_SPACE, false);
        pollInput(KEY_SPACE);
        lastKeyPressed = 0;
        keyPressUsed[KEY_SPACE] = 0;
        const uint32_t start = platformTicks();
        pressAt = c.pressed ? start + 1000 : 0;
        pushed = false;
        platform.delayObserver = [](uint32_t) {
            if (pressAt != 0 && !pushed && platformTicks() >= pressAt) {
                SDL_Event event{};
                event.type = SDL_KEYDOWN;
                event.key.keysym.sym = static_cast<SDLKey>(KEY_SPACE);
                SDL_PushEvent(&event);
                pushed = true;
            }
        };
        runLines(c.line);
        platform.delayObserver = nullptr;
        EXPECT_GE(platformTicks() - start, c.least);
        EXPECT_LT(platformTicks() - start, c.most);
        if (c.least == 1000) {
            EXPECT_FALSE(pressMayAct(KEY_SPACE));  // taken by the pause
        }
    }
}

// A tune the mixer opens without its MIDI synthesiser: ten seconds of silent 8-bit mono WAV, long
// enough to be still playing whenever the test looks.
std::string silentWave()
{
    const uint32_t rate = 8000, samples = 10 * rate;
    auto word32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto word16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    return "RIFF" + word32(36 + samples) + "WAVE" + "fmt " + word32(16) + word16(1) + word16(1) + word32(rate) +
           word32(rate) + word16(1) + word16(8) + "data" + word32(samples) + std::string(samples, char(128));
}

class MusicCommandTest : public ScriptTest {
  protected:
    void TearDown() override
    {
        closeMusicDevice();
        ScriptTest::TearDown();
    }
};

TEST_F(MusicCommandTest, MusicStopsTheTuneAndPlaysTheTrimmedNameFromTheMusicFolder)
{
    ASSERT_EQ(openMusicDevice(), -1);
    writeFile("music\\first tune.wav", silentWave());
    writeFile("music\\second.wav", silentWave());

    runLines("music   first tune.wav  ");
    _Mix_Music* first = platform.openTune;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Mix_PlayingMusic(), 1);

    // The open tune is closed first, or the second could not take the alias.
    runLines("MUSIC second.wav");
    EXPECT_NE(platform.openTune, nullptr);
    EXPECT_EQ(Mix_PlayingMusic(), 1);

    runLines("music nowhere.wav");
    EXPECT_EQ(platform.openTune, nullptr);
    EXPECT_EQ(Mix_PlayingMusic(), 0);
}

}  // namespace
