// The developer console through the real loops: typed lines, history and screen rows, its commands and where they differ from scripts.
#include <SDL_mixer.h>

#include <array>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "core/files.hpp"
#include "core/frame.hpp"
#include "core/state.hpp"
#include "core/text.hpp"
#include "game/main_loop.hpp"
#include "menu/refused_slots.hpp"
#include "menu/save_file.hpp"
#include "platform/clock.hpp"
#include "render/image.hpp"
#include "script/flags.hpp"
#include "script/script_fixture.hpp"
#include "sound/music.hpp"

namespace {

constexpr uint32_t WHITE = 0xFCFCFC;  // colour 31 of the test palette: the console's text
constexpr int KEY_RIGHT_SHIFT = 303;
constexpr int KEY_LEFT_SHIFT = 304;
constexpr int KEY_LEFT_CONTROL = 306;
constexpr int FIRST_SCREEN_ROW = 13;  // the input row; the history follows on rows 14 to 18

// A key whose code is 256 above the character: the console types that character, capitals too.
constexpr int highKey(char c)
{
    return 256 + c;
}

using ScreenRows = std::array<std::string, 6>;  // text rows 13 to 18

FrameObserver fixtureObserver = nullptr;
std::function<void(long long)> everyFrame;

void watchedFrame(long long frame)
{
    fixtureObserver(frame);
    if (everyFrame) everyFrame(frame);
}

std::vector<std::string> historyRows()
{
    std::vector<std::string> rows;
    for (int row = 5; row <= 9; ++row) rows.push_back(consoleHistory[row]);
    return rows;
}

class ConsoleTest : public ScriptTest {
  protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        openScreen();
        useTestPalette();
        useCodeFont();
        writeSheet("data/back2x.bmp", 60);
        writeSheet("data/spr2x.bmp", 60, 49);
        backSheet = loadImage("data/back2x.bmp");
        spriteSheet = loadImage("data/spr2x.bmp");
        rememberedPvPVarX = rememberedPvPVarY = 1;  // the first view update takes the whole screen
        fixtureObserver = platform.frameObserver;
        platform.frameObserver = watchedFrame;
        everyFrame = nullptr;
        screens.clear();
        nextKeyFrame = 0;
    }

    void TearDown() override
    {
        everyFrame = nullptr;
        ScriptTest::TearDown();
    }

    // A font in which the glyph of every code from 33 to 90 holds the code itself in its first
    // column, so that a text row on the screen reads back as the characters drawn.
    void useCodeFont()
    {
        std::string text;
        for (int code = 32; code <= 90; ++code) text += std::to_string(code == 32 ? 0 : code) + ",0,0,0,0,0\n";
        writeFile(".\\data\\chars.spr", text);
        loadFontGlyphs();
    }

    // Text row `row` as drawTextLine drew it on the 640 x 480 screen: letters as capitals, a
    // character without a glyph (the editor's "_", controls) as a blank; trailing blanks dropped.
    std::string screenRow(int row)
    {
        const int top = 12 * row + 2;
        std::string text;
        for (int i = 1; i <= 45; ++i) {
            int code = 0;
            for (int k = 0; k < 9; ++k)
                if (screenPixel(2 * (7 * i + 1), 2 * (top + k)) == WHITE) code |= 1 << k;
            text += code == 0 ? ' ' : static_cast<char>(code);
        }
        return trimRight(text);
    }

    // Keeps text rows 13 to 18 of every frame presented from now on.
    void recordScreens()
    {
        everyFrame = [this](long long frame) {
            ScreenRows rows;
            for (int i = 0; i < 6; ++i) rows[i] = screenRow(FIRST_SCREEN_ROW + i);
            screens[frame] = rows;
        };
    }

    // The input row of every recorded frame, runs of equal rows kept once.
    std::vector<std::string> inputRowChanges()
    {
        std::vector<std::string> changes;
        for (const auto& [frame, rows] : screens)
            if (changes.empty() || changes.back() != rows[0]) changes.push_back(rows[0]);
        return changes;
    }

    // Typing schedule. Backquote goes down now, so the next walking-view pass opens the console,
    // and stays down for the console's first editor passes, as a player's key does; every later
    // key is tapped two frames after the one before, each read by an editor pass.
    void openConsole()
    {
        // The cooldown left by an earlier opening runs out first, as it does while the player waits.
        while (actionCooldown > 0) mainLoopPass();
        tapKeyAt(framesPresented(), KEY_BACKQUOTE, 3);
        nextKeyFrame = framesPresented() + 4;
    }

    void typeKeys(const std::vector<int>& keys)
    {
        for (int key : keys) {
            tapKeyAt(nextKeyFrame, key);
            nextKeyFrame += 2;
        }
    }

    // Unshifted keys carry their character's own code.
    void typeText(const std::string& text)
    {
        for (char c : text) typeKeys({static_cast<unsigned char>(c)});
    }

    // The text, then return; the next key waits out the frames the command presents. Returns
    // the frame after which return went down.
    long long typeLine(const std::string& text, int framesOfCommand = 0)
    {
        typeText(text);
        const long long returnFrame = nextKeyFrame;
        tapKeyAt(returnFrame, KEY_RETURN);
        nextKeyFrame = returnFrame + 4 + framesOfCommand;
        return returnFrame;
    }

    void waitFrames(int frames) { nextKeyFrame += frames; }

    void closeConsole(int key = KEY_BACKQUOTE) { typeKeys({key}); }

    // One pass of the walking view, in which the console opens and the typed lines run. A console
    // still open long after the last key fails the test.
    void runConsolePass()
    {
        stopAtFrame(nextKeyFrame + 300);
        try {
            mainLoopPass();
        } catch (const FrameLimitReached& limit) {
            FAIL() << "the console was still open at frame " << limit.frame;
        }
        stopAtFrame(0);
    }

    // Opens the console, runs the lines and closes it with backquote.
    void runConsoleLines(const std::vector<std::string>& lines)
    {
        openConsole();
        for (const std::string& line : lines) typeLine(line);
        closeConsole();
        runConsolePass();
    }

    std::map<long long, ScreenRows> screens;
    long long nextKeyFrame = 0;
};

TEST_F(ConsoleTest, BackquoteOpensTheConsoleUntypedAndClosesItWhileTheWorldStandsStill)
{
    objects[3].person = 2;
    people[2].words[0] = 17;  // person 2's first up frame
    // Object 5 walks right by its motion code on every pass of the walking view.
    objects[5].cellX = 4;
    objects[5].cellY = 4;
    objects[5].sprite = 3;
    objects[5].motion = 9;
    std::map<long long, int32_t> walkerX;
    recordScreens();
    auto recordScreen = everyFrame;
    everyFrame = [&](long long frame) {
        recordScreen(frame);
        walkerX[frame] = objects[5].offsetX;
    };

    openConsole();
    typeText("faceup 3");
    const long long typed = nextKeyFrame - 2;
    const long long returnFrame = typeLine("");
    const long long closeFrame = nextKeyFrame;
    closeConsole();
    runConsolePass();

    EXPECT_EQ(objects[3].sprite, 17);
    EXPECT_EQ(historyRows(), (std::vector<std::string>{"", "", "faceup 3", "", "exit"}));
    EXPECT_EQ(consoleHistory[10], "exit");

    // The line as it was typed, then the history newest first: the separator row, the line.
    ASSERT_TRUE(screens.count(typed + 1));
    EXPECT_EQ(screens[typed + 1][0], "FACEUP 3");
    ASSERT_TRUE(screens.count(closeFrame));
    EXPECT_EQ(screens[closeFrame], (ScreenRows{"", "", "FACEUP 3", "", "", ""}));
    EXPECT_GT(closeFrame, returnFrame);

    // The pass that opened the console moved the walker once; while it was open, nothing did.
    for (long long frame = 1; frame <= closeFrame; ++frame) EXPECT_EQ(walkerX[frame], 2) << "frame " << frame;
    // The pass went on after the console closed and presented its own frame.
    EXPECT_EQ(framesPresented(), closeFrame + 1);
    EXPECT_EQ(actionCooldown, ACTION_COOLDOWN_FRAMES);
    mainLoopPass();
    EXPECT_EQ(objects[5].offsetX, 4);
}

// What the input row showed as "startmenu" was typed: each prefix once, in order, none left out.
std::vector<std::string> typedPrefixes(const std::string& text)
{
    std::vector<std::string> rows{""};
    for (size_t n = 1; n <= text.size(); ++n) rows.push_back(toUpperAscii(text.substr(0, n)));
    return rows;
}

// The presses of a typist quicker than the frames: the line editor once took the lowest key held
// at each pass, which lost a key that went down and up between two passes and one that went
// down and up while a lower one was held, so that "startmenu" arrived as "statmeu".
TEST_F(ConsoleTest, KeysTypedFasterThanTheFramesAreEachTypedOnceInOrder)
{
    const std::string word = "startmenu";
    struct KeyEvent {
        int frames;  // after the one before
        int key;
        bool down;
    };
    struct Case {
        const char* name;
        std::vector<KeyEvent> events;
    };
    std::vector<KeyEvent> oneFrame, rolledOver, rolledOverAcrossFrames, underAHeldKey;
    for (char c : word) {
        oneFrame.push_back({0, c, true});
        oneFrame.push_back({0, c, false});
    }
    // r down, t down, r up, t up: each key goes down before the one before it comes up.
    rolledOver.push_back({0, word[0], true});
    rolledOverAcrossFrames.push_back({0, word[0], true});
    for (size_t i = 1; i < word.size(); ++i) {
        rolledOver.push_back({0, word[i], true});
        rolledOver.push_back({0, word[i - 1], false});
        rolledOverAcrossFrames.push_back({1, word[i], true});
        rolledOverAcrossFrames.push_back({0, word[i - 1], false});
    }
    rolledOver.push_back({0, word.back(), false});
    rolledOverAcrossFrames.push_back({1, word.back(), false});
    // The "a" stays down while every later key, all of them above it, is tapped in its own frame.
    for (size_t i = 0; i < word.size(); ++i) {
        underAHeldKey.push_back({1, word[i], true});
        if (word[i] != 'a') underAHeldKey.push_back({1, word[i], false});
    }
    underAHeldKey.push_back({1, 'a', false});
    const Case cases[] = {
        {"every press and release in one frame", oneFrame},
        {"rolled over in one frame", rolledOver},
        {"rolled over, a frame between presses", rolledOverAcrossFrames},
        {"tapped while a lower key is held", underAHeldKey},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        screens.clear();
        recordScreens();
        openConsole();
        long long frame = nextKeyFrame;
        for (const KeyEvent& e : c.events) {
            frame += e.frames;
            if (e.down)
                pressKeyAt(frame, e.key);
            else
                releaseKeyAt(frame, e.key);
        }
        nextKeyFrame = frame + 2;
        closeConsole(KEY_ESCAPE);
        runConsolePass();
        std::vector<std::string> shown = inputRowChanges();
        ASSERT_FALSE(shown.empty());
        if (shown.back().empty()) shown.pop_back();  // the walking view's frame after the console
        EXPECT_EQ(shown, typedPrefixes(word));
    }
}

// A line typed, return and all, within one frame, in the same frame as the backquote that opens
// the console: it runs as typed. Presses of earlier walking-view frames are not typed.
TEST_F(ConsoleTest, ALineTypedInTheFrameThatOpensTheConsoleRunsAndEarlierPressesDoNot)
{
    recordScreens();
    tapKeyAt(1, 'x', 0);  // walking: x goes down and up between two passes
    mainLoopPass();
    mainLoopPass();
    const long long opening = framesPresented();
    tapKeyAt(opening, 'y', 0);  // in the opening frame, but before the backquote
    pressKeyAt(opening, KEY_BACKQUOTE);
    for (char c : std::string("bool 41 = 1")) tapKeyAt(opening, c, 0);
    tapKeyAt(opening, KEY_RETURN, 0);
    releaseKeyAt(opening + 1, KEY_BACKQUOTE);
    nextKeyFrame = opening + 4;
    closeConsole();
    runConsolePass();

    EXPECT_EQ(testFlag(41), -1);
    EXPECT_EQ(historyRows(), (std::vector<std::string>{"", "", "bool 41 = 1", "", "exit"}));
}

// A held key types again at the 500 ms rule; a key held under a newer one is not typed again.
TEST_F(ConsoleTest, AHeldKeyRepeatsEveryHalfSecondAndOnlyTheKeyTypedLast)
{
    setFrameRate(60);  // the game's pacing: the virtual clock moves 17 ms a frame
    std::map<long long, uint32_t> ticksAt;
    recordScreens();
    auto recordScreen = everyFrame;
    everyFrame = [&](long long frame) {
        recordScreen(frame);
        ticksAt[frame] = platformTicks();
    };
    openConsole();
    const long long aDown = nextKeyFrame;
    const long long holdFrames = 2400 / framePeriodMs;  // at least two repeats, however the frames are paced
    pressKeyAt(aDown, 'a');
    tapKeyAt(aDown + holdFrames, 'b', 2);                // b goes down and up while a stays down
    releaseKeyAt(aDown + 2 * holdFrames, 'a');           // and a is held as long again
    nextKeyFrame = aDown + 2 * holdFrames + 2;
    closeConsole(KEY_ESCAPE);
    runConsolePass();

    // "A" as often as the hold allows, then "B" once, and nothing more while "a" stays down.
    std::vector<std::string> shown = inputRowChanges();
    if (!shown.empty() && shown.back().empty()) shown.pop_back();
    ASSERT_GE(shown.size(), 5u);
    const size_t repeats = shown.size() - 2;
    std::vector<std::string> expected;
    for (size_t n = 0; n <= repeats; ++n) expected.push_back(std::string(n, 'A'));
    expected.push_back(std::string(repeats, 'A') + "B");
    EXPECT_EQ(shown, expected);

    // Each "A" after the first was read in the first pass more than 500 ms after the one before
    // (a frame's ticks are those of the pass that drew it: drawing takes no virtual time).
    std::vector<long long> changedAt;
    std::string before;
    for (const auto& [frame, rows] : screens) {
        if (rows[0] != before && rows[0].size() > before.size() && rows[0].back() == 'A') changedAt.push_back(frame);
        before = rows[0];
    }
    ASSERT_EQ(changedAt.size(), repeats);
    for (size_t i = 1; i < changedAt.size(); ++i) {
        const uint32_t since = ticksAt[changedAt[i - 1]];
        EXPECT_GT(ticksAt[changedAt[i]] - since, static_cast<uint32_t>(KEY_REPEAT_MS)) << "repeat " << i;
        EXPECT_LE(ticksAt[changedAt[i] - 1] - since, static_cast<uint32_t>(KEY_REPEAT_MS)) << "repeat " << i;
    }
}

TEST_F(ConsoleTest, EscapeClosesTheConsoleAsExit)
{
    openConsole();
    typeLine("bool 9 = 1");
    closeConsole(KEY_ESCAPE);
    runConsolePass();
    EXPECT_EQ(testFlag(9), -1);
    EXPECT_EQ(historyRows(), (std::vector<std::string>{"", "", "bool 9 = 1", "", "exit"}));
}

TEST_F(ConsoleTest, BackspaceTakesBackTheLastCharacterAndNothingOnAnEmptyLine)
{
    recordScreens();
    openConsole();
    typeKeys({KEY_BACKSPACE});
    typeText("bool 9x");
    typeKeys({KEY_BACKSPACE});
    typeText(" = 1");
    typeLine("");
    closeConsole();
    runConsolePass();

    EXPECT_EQ(testFlag(9), -1);
    EXPECT_EQ(historyRows()[2], "bool 9 = 1");
    EXPECT_EQ(inputRowChanges(), (std::vector<std::string>{"", "B", "BO", "BOO", "BOOL", "BOOL 9", "BOOL 9X", "BOOL 9",
                                                           "BOOL 9 =", "BOOL 9 = 1", ""}));
}

TEST_F(ConsoleTest, KeysFromCodeTwoFiftySixTypeTheCharacterOfTheirLowEightBits)
{
    openConsole();
    // Left shift alone types "0": "bool 4" + shift + " = 1" sets flag 40.
    typeText("bool 4");
    typeKeys({KEY_LEFT_SHIFT});
    typeLine(" = 1");
    // Right shift "/", left control "2", 256 + 'A' a capital, the up arrow character 17.
    typeKeys({KEY_RIGHT_SHIFT, KEY_LEFT_CONTROL, highKey('A'), KEY_UP});
    typeLine("");
    closeConsole();
    runConsolePass();

    EXPECT_EQ(testFlag(40), -1);
    EXPECT_EQ(testFlag(4), 0);
    EXPECT_EQ(historyRows(), (std::vector<std::string>{"", "/2A\x11", "Unknown Command -- /2a\x11", "", "exit"}));
}

TEST_F(ConsoleTest, TheWholeLineRunsLowerCasedWhileTheHistoryKeepsItAsTyped)
{
    openConsole();
    typeText("player 2 ");
    typeKeys({highKey('A')});
    typeLine("na");
    closeConsole();
    runConsolePass();
    EXPECT_EQ(fixedTextValue(party[2].name), "ana");
    EXPECT_EQ(historyRows(), (std::vector<std::string>{"", "", "player 2 Ana", "", "exit"}));

    openConsole();
    typeKeys({highKey('N')});
    typeLine("ight");
    closeConsole();
    runConsolePass();
    EXPECT_EQ(historyRows(), (std::vector<std::string>{"", "Night", "Unknown Command -- night", "", "exit"}));
}

TEST_F(ConsoleTest, CameraQueriesShowTheStoredValueAndOtherValuesAreStored)
{
    struct Case {
        const char* set;    // typed first
        const char* query;  // then this
        const char* message;
        int32_t* variable;
        int32_t stored;
    };
    const Case cases[] = {
        {"pvpx 120", "pvpx 0", "PvPVarX is -120", &PvPVarX, -120},
        {"pvpy 35", "pvpy 0", "PvPVarY is -35", &PvPVarY, -35},
        {"pvpx -2147483648", "pvpx 0", "PvPVarX is -2147483648", &PvPVarX, std::numeric_limits<int32_t>::min()},
        // The limits are typed in their stored form, not negated as a script's are.
        {"pminx 5", "pminx 0", "minimumpx is 5", &minimumpx, 5},
        {"pminy -40", "pminy 0.4", "minimumpy is -40", &minimumpy, -40},
        {"pmaxx -400", "pmaxx 0", "maxpx is -400", &maxpx, -400},
        {"pmaxy 7", "pmaxy abc", "maxpy is 7", &maxpy, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        PvPVarX = PvPVarY = minimumpx = minimumpy = maxpx = maxpy = 0;
        runConsoleLines({c.set, c.query});
        EXPECT_EQ(*c.variable, c.stored);
        const std::vector<std::string> rows = history();
        ASSERT_GE(rows.size(), 3u);
        EXPECT_EQ(std::vector<std::string>(rows.end() - 3, rows.end()),
                  (std::vector<std::string>{c.query, c.message, "exit"}));
    }

    // A value that a script stored is shown in the same stored form.
    clearHistory();
    runLines("pminx 30");
    EXPECT_EQ(minimumpx, -30);
    runConsoleLines({"pminx 0"});
    EXPECT_EQ(minimumpx, -30);
    EXPECT_EQ(history(), (std::vector<std::string>{"pminx 0", "minimumpx is -30", "exit"}));
}

TEST_F(ConsoleTest, LinesThatNameNoConsoleCommandAreReportedUnknown)
{
    struct Case {
        const char* typed;
        std::vector<std::string> rows;  // history rows 5 to 9 after the console closed
    };
    const Case cases[] = {
        {"night", {"", "night", "Unknown Command -- night", "", "exit"}},
        {"day", {"", "day", "Unknown Command -- day", "", "exit"}},
        {"  jump  3  ", {"", "  jump  3  ", "Unknown Command -- jump  3", "", "exit"}},
        {"moved 3", {"", "moved 3", "Unknown Command -- moved 3", "", "exit"}},
        {"", {"", "", "", "", "exit"}},
        {"   ", {"", "", "   ", "", "exit"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("typed \"") + c.typed + "\"");
        clearHistory();
        nightMode = 1;
        runConsoleLines({c.typed});
        EXPECT_EQ(historyRows(), c.rows);
        EXPECT_EQ(nightMode, 1);  // day is no console command
    }
}

TEST_F(ConsoleTest, SavegameAndLoadgameRoundTripThroughTheSlotFile)
{
    runConsoleLines({"bool 40 = 1", "pvpx 80", "savegame 2"});
    EXPECT_EQ(history().back(), "exit");
    EXPECT_EQ(consoleHistory[7], "Saved Game");
    ASSERT_TRUE(fileExists("save\\save2.sav"));
    EXPECT_EQ(readFile("save\\save2.sav").size(), static_cast<size_t>(SAVE_FILE_SIZE));

    runConsoleLines({"bool 40 = 0", "pvpx 300", "loadgame 2"});
    EXPECT_EQ(consoleHistory[7], "Loaded Game");
    EXPECT_EQ(testFlag(40), -1);
    EXPECT_EQ(PvPVarX, -80);
}

// `afterload` typed at the console names the entry; the console's loadgame leaves it for the
// walking view's first pass after the console has closed, and a slot that holds nothing runs it not.
TEST_F(ConsoleTest, AfterloadRunsItsEntryOnceTheConsoleHasClosedAndOnlyAfterALoad)
{
    writeScript("entry 20\nnight\nplayer 3 mended\nend\n\n");
    runConsoleLines({"savegame 2"});

    runConsoleLines({"afterload 20", "loadgame 7"});
    EXPECT_EQ(consoleHistory[7], "Could not load Game");
    mainLoopPass();
    EXPECT_EQ(nightMode, 0);
    EXPECT_EQ(fixedTextValue(party[3].name), "");

    runConsoleLines({"loadgame 2"});
    EXPECT_EQ(consoleHistory[7], "Loaded Game");
    EXPECT_EQ(nightMode, 0);  // not while the console was open
    mainLoopPass();
    EXPECT_EQ(nightMode, 1);
    EXPECT_EQ(fixedTextValue(party[3].name), "mended");

    nightMode = 0;
    runConsoleLines({"afterload 0", "loadgame 2"});
    EXPECT_EQ(consoleHistory[7], "Loaded Game");
    EXPECT_EQ(fixedTextValue(party[3].name), "");
    mainLoopPass();
    EXPECT_EQ(nightMode, 0);
    EXPECT_EQ(fixedTextValue(party[3].name), "");
}

TEST_F(ConsoleTest, AnyNumberNamesASaveSlot)
{
    struct Case {
        const char* slot;
        const char* file;
    };
    const Case cases[] = {
        {"-1", "save\\save-1.sav"},
        {"0", "save\\save0.sav"},
        {"12", "save\\save12.sav"},
        {"99999999999", "save\\save2147483647.sav"},
        {"-99999999999", "save\\save-2147483648.sav"},
        {"abc", "save\\save0.sav"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        std::filesystem::remove_all(gameDir + "/save");
        std::filesystem::create_directories(gameDir + "/save");
        flagWords[3] = 1024;  // flag 40
        runConsoleLines({std::string("savegame ") + c.slot});
        EXPECT_EQ(consoleHistory[7], "Saved Game");
        ASSERT_TRUE(fileExists(c.file));
        EXPECT_EQ(readFile(c.file).size(), static_cast<size_t>(SAVE_FILE_SIZE));
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(gameDir + "/save"),
                                std::filesystem::directory_iterator()),
                  1);

        flagWords[3] = 0;
        runConsoleLines({std::string("loadgame ") + c.slot});
        EXPECT_EQ(consoleHistory[7], "Loaded Game");
        EXPECT_EQ(testFlag(40), -1);
    }
}

TEST_F(ConsoleTest, LoadgameOfASlotThatHoldsNoSaveSaysSoAndChangesNothing)
{
    const std::string folder = gameDir + "/save";
    // The first pass of the walking view settles the camera; from then on a console that loads
    // nothing leaves the listed state as it was.
    runConsoleLines({""});
    for (const refused_slots::Case& c : refused_slots::cases()) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(refused_slots::make(c.kind, folder, folder + "/save3.sav"));
        setFlag(40, 1);
        PvPVarX = -80;
        ASSERT_TRUE(writeSaveFile(gameDir + "/before.bin"));
        const std::string files = refused_slots::listing(folder);
        runConsoleLines({"loadgame 3"});
        EXPECT_EQ(consoleHistory[7], "Could not load Game");
        ASSERT_TRUE(writeSaveFile(gameDir + "/after.bin"));
        EXPECT_TRUE(readFile("after.bin") == readFile("before.bin"));
        EXPECT_EQ(testFlag(40), -1);
        EXPECT_EQ(refused_slots::listing(folder), files);
        refused_slots::restore(folder);
    }

    // Any word names a slot as before; with no file there, nothing is made.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    for (const char* slot : {"-1", "99999", "abc", "99999999999", ""}) {
        SCOPED_TRACE(slot);
        runConsoleLines({std::string("loadgame ") + slot});
        EXPECT_EQ(consoleHistory[7], "Could not load Game");
        EXPECT_TRUE(std::filesystem::is_empty(folder));
        EXPECT_EQ(testFlag(40), -1);
    }
}

TEST_F(ConsoleTest, SavegameThatCannotWriteSaysCouldNotSave)
{
    // The slot is a folder, then the save folder is a file.
    std::filesystem::create_directories(gameDir + "/save/save4.sav");
    runConsoleLines({"savegame 4"});
    EXPECT_EQ(consoleHistory[7], "Could not save Game");
    EXPECT_TRUE(std::filesystem::is_directory(gameDir + "/save/save4.sav"));

    std::filesystem::remove_all(gameDir + "/save");
    writeFile("save", "not a folder");
    runConsoleLines({"savegame 4"});
    EXPECT_EQ(consoleHistory[7], "Could not save Game");
    EXPECT_EQ(readFile("save"), "not a folder");
}

TEST_F(ConsoleTest, WithoutASaveFolderSavingAndLoadingChangeNothingAndTheConsoleGoesOn)
{
    std::filesystem::remove_all(gameDir + "/save");
    setFlag(40, 1);
    setFlag(42, 1);
    runConsoleLines({"savegame 3"});
    EXPECT_EQ(history(), (std::vector<std::string>{"savegame 3", "Could not save Game", "exit"}));
    runConsoleLines({"bool 40 = 0", "loadgame 3", "bool 41 = 1"});
    EXPECT_FALSE(fileExists("save"));
    // Nothing was read: what the console changed stays, and so does what it did not touch.
    EXPECT_EQ(testFlag(40), 0);
    EXPECT_EQ(testFlag(42), -1);
    EXPECT_EQ(testFlag(41), -1);
    EXPECT_EQ(history(), (std::vector<std::string>{"Could not load Game", "bool 41 = 1", "exit"}));
}

TEST_F(ConsoleTest, IfWithEndClosesTheConsoleOnlyWhenItsTestHolds)
{
    // Flag 5 is clear: the test holds, the console closes at once, and nothing is traced.
    openConsole();
    const long long returnFrame = typeLine("if 5 = 0 then end");
    runConsolePass();
    EXPECT_EQ(historyRows(), (std::vector<std::string>{"", "", "", "", "if 5 = 0 then end"}));
    EXPECT_EQ(framesPresented(), returnFrame + 1);  // the walking view's own frame

    // The test fails: the trace is written and the console takes the next line.
    clearHistory();
    runConsoleLines({"if 5 = 1 then end", "bool 6 = 1"});
    EXPECT_EQ(testFlag(6), -1);
    EXPECT_EQ(history(), (std::vector<std::string>{"IF encounter:050", "bool 6 = 1", "exit"}));
}

TEST_F(ConsoleTest, FpsDrawsTwoHundredUnpresentedPassesAndReportsTheirRate)
{
    setVirtualClock(false);  // the rate is measured on the real clock
    objects[5].cellX = 4;
    objects[5].cellY = 4;
    objects[5].sprite = 3;
    objects[5].motion = 9;  // two pixels right on every motion step
    openConsole();
    const long long returnFrame = typeLine("fps");
    const long long closeFrame = nextKeyFrame;
    closeConsole();
    runConsolePass();

    const std::vector<std::string> rows = history();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], "fps");
    EXPECT_EQ(rows[1], "Refresh on 200 frames calculated.");
    ASSERT_EQ(rows[2].rfind("FPS:", 0), 0u) << rows[2];
    const std::string rate = rows[2].substr(4);
    EXPECT_GT(parseNumber(rate), 0.0) << rate;
    EXPECT_EQ(formatReal(parseNumber(rate)), rate);

    // 200 motion steps (and one of the pass that opened the console); the range drawn last has
    // no extra column; no frame was presented for the passes.
    EXPECT_EQ(40 * objects[5].cellX + objects[5].offsetX, 160 + 2 * 201);
    EXPECT_EQ(lastVisibleColumn, 640 / 40 + firstVisibleColumn);
    EXPECT_EQ(framesPresented(), closeFrame + 1);
    EXPECT_GT(closeFrame, returnFrame);
}

TEST_F(ConsoleTest, MoveReportsTheWalkAfterIt)
{
    objects[3].cellX = 2;
    objects[3].cellY = 2;
    objects[3].sprite = 3;
    std::vector<int32_t> positionAtFrame;
    everyFrame = [&](long long) { positionAtFrame.push_back(40 * objects[3].cellX + objects[3].offsetX); };

    openConsole();
    const long long returnFrame = typeLine("move 3 2 10 0", 2);
    typeLine("move 999 2 10 0");  // a row outside the table: ignored, without a message
    closeConsole();
    runConsolePass();

    EXPECT_EQ(40 * objects[3].cellX + objects[3].offsetX, 100);
    EXPECT_EQ(history(), (std::vector<std::string>{"Object 3 moved 2Steps in the direction of (10, 0)",
                                                   "move 999 2 10 0", "exit"}));
    // One presented frame per step, right after return.
    ASSERT_GT(positionAtFrame.size(), static_cast<size_t>(returnFrame + 2));
    EXPECT_EQ(positionAtFrame[returnFrame - 1], 80);
    EXPECT_EQ(positionAtFrame[returnFrame], 90);
    EXPECT_EQ(positionAtFrame[returnFrame + 1], 100);

    // The script's move walks the same way and writes nothing.
    clearHistory();
    runLines("move 3 2 10 0");
    EXPECT_EQ(40 * objects[3].cellX + objects[3].offsetX, 120);
    EXPECT_TRUE(history().empty());
}

TEST_F(ConsoleTest, ScriptRunsTheEntryThenReportsIt)
{
    writeScript("entry 12\nbool 9 = 1\nobjset 4 6 25\nend\n\n");
    runConsoleLines({"script 12"});
    EXPECT_EQ(testFlag(9), -1);
    EXPECT_EQ(objects[4].scriptEntry, 25);
    EXPECT_TRUE(fileExists("save\\save9.sav"));  // the autosave before the run
    EXPECT_EQ(history(), (std::vector<std::string>{"script 12", "Obj set4625", "Finished script12", "exit"}));

    // The number is read from the 7th character on; an entry that is not there runs nothing.
    runConsoleLines({"script  99"});
    EXPECT_EQ(history(), (std::vector<std::string>{"script  99", "Finished script99", "exit"}));
}

TEST_F(ConsoleTest, QuitEndsTheGameWithCodeZero)
{
    EXPECT_EXIT(
        {
            openConsole();
            typeLine("quit");
            closeConsole();
            runConsolePass();
            std::exit(3);  // the console came back: quit did not end the game
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(ConsoleTest, NorainStopsTheRainButLeavesTheFallingDrops)
{
    auto falling = [] {
        int n = 0;
        for (const Particle& p : particles) n += p.active != 0;
        return n;
    };
    runConsoleLines({"rain", "norain"});
    EXPECT_EQ(weatherMode, 0);
    EXPECT_GT(falling(), 0);

    runLines("rain\nnorain");
    EXPECT_EQ(weatherMode, 0);
    EXPECT_EQ(falling(), 0);
}

TEST_F(ConsoleTest, PauseWaitsFromTheNearestWholeSecond)
{
    struct Case {
        uint32_t startTicks;
        const char* line;
        uint32_t endTicks;
    };
    // No frame rate is set, so only the pause moves the clock.
    const Case cases[] = {
        {1600, "pause 2", 4000},  // from second 2, where the script's pause ends at 3600
        {1400, "pause 2", 3000},
        {2500, "pause 1", 3000},  // 2.5 rounds to the even 2
        {1600, "pause 0", 2000},
        {1600, "pause -3", 1600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.line << " at " << c.startTicks);
        setVirtualClock(true, c.startTicks);
        runConsoleLines({c.line});
        EXPECT_EQ(platformTicks(), c.endTicks);
    }
    setVirtualClock(true, 1600);
    runLines("pause 2");
    EXPECT_EQ(platformTicks(), 3600u);
}

TEST_F(ConsoleTest, ChfileReportsTheMapChangeBetweenItsSteps)
{
    writeFile("maps.txt", "case 2,rows = 3,cols = 4,forest\n");
    writeFile("forest.txt", "1,2,3,4,5\n6,7,1,2,3\n4,5,6,7,1\n");
    people[1].words[0] = 12;
    std::vector<int32_t> mapAtFrame;
    everyFrame = [&](long long) { mapAtFrame.push_back(currentMap); };
    openConsole();
    const long long returnFrame = typeLine("chfile 2", 34);
    closeConsole();
    runConsolePass();

    EXPECT_EQ(currentMap, 2);
    EXPECT_EQ(mapGrid[2][1], 3);
    EXPECT_EQ(focusObject, PLAYER_ROW);
    EXPECT_EQ(objects[PLAYER_ROW].sprite, 12);
    EXPECT_EQ(history(), (std::vector<std::string>{"chfile 2", "Changed File to 2", "Everything Drawn", "exit"}));
    // 33 blank frames before the load, then the map's own frame.
    ASSERT_GT(mapAtFrame.size(), static_cast<size_t>(returnFrame + 34));
    EXPECT_EQ(mapAtFrame[returnFrame + 32], 0);   // frame returnFrame + 33
    EXPECT_EQ(mapAtFrame[returnFrame + 33], 2);   // frame returnFrame + 34
}

TEST_F(ConsoleTest, CommandsThatActAsInScripts)
{
    auto hasItem = [](const char* name, int32_t kind, int32_t count) {
        for (const InventoryItem& item : items)
            if (fixedTextValue(item.name) == name) return item.kind == kind && item.count == count;
        return false;
    };
    struct Case {
        const char* line;
        std::function<bool()> done;
        std::vector<std::string> messages;  // the rows the command writes after its line
    };
    const Case cases[] = {
        {"usejoystick 5", [] { return useJoystick == 5; }, {}},
        {"objectshadows 3", [] { return objectShadows == 3; }, {}},
        {"objset 5 3 12", [] { return objects[5].sprite == 12; }, {"Obj set5312"}},
        {"giveitem potion 2", [&] { return hasItem("potion", 2, 1); }, {}},
        {"setpeople 2 up 1 17", [] { return people[2].words[0] == 17; }, {}},
        {"setexperience 1 150.7", [] { return party[1].experience == 150.7; }, {}},
        {"playersprite 2 7", [] { return party[2].objectRow == 7; }, {}},
        {"chgme 14", [] { return objects[0].scriptEntry == 14; }, {"Change me :0 14", "Result:14"}},
        // The console's enemy sets up the next battle as the script's does.
        {"enemy 1 slime 12 30 5 2 1 0 20 0",
         [] {
             const Enemy& e = enemies[1];
             return fixedTextValue(e.name) == "slime" && e.objectRow == 12 && e.hp == 30 && e.attack == 5 &&
                    e.defence == 2 && e.alive == 1 && e.actionInterval == 20 &&
                    fixedTextValue(consoleEnemies[1].name).empty();
         },
         {}},
        {"snow", [] { return weatherMode == 2; }, {}},
        {"purgesprites", [] { return true; }, {}},
        {"steps 4", [] { return true; }, {}},
        {"gradient 1 2 3", [] { return true; }, {}},
        {"stpal 1 2 3", [] { return true; }, {}},
        {"sleep", [] { return true; }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        clearHistory();
        runConsoleLines({c.line});
        EXPECT_TRUE(c.done());
        std::vector<std::string> expected{c.line};
        expected.insert(expected.end(), c.messages.begin(), c.messages.end());
        expected.push_back("exit");
        EXPECT_EQ(history(), expected);
    }
}

TEST_F(ConsoleTest, StartmenuRunsTheTitleMenuAndTheConsoleGoesOnAfterIt)
{
    writeScript("entry 1\nbool 9 = 1\nend\n\n");
    openConsole();
    typeLine("startmenu");
    typeKeys({KEY_SPACE});  // "Start": a new game from entry 1
    waitFrames(2);
    typeLine("bool 10 = 1");
    closeConsole();
    runConsolePass();
    EXPECT_EQ(testFlag(9), -1);
    EXPECT_EQ(testFlag(10), -1);
    EXPECT_EQ(history(), (std::vector<std::string>{"startmenu", "bool 10 = 1", "exit"}));
}

TEST_F(ConsoleTest, DialogueLinesBelongToOneOpeningOfTheConsole)
{
    recordScreens();
    openConsole();
    typeLine("paragraph hello there");
    waitFrames(40);  // the page types out, then the box waits
    typeKeys({KEY_SPACE});
    waitFrames(4);
    const long long kept = typeLine("txtsleep");
    waitFrames(10);
    typeKeys({KEY_SPACE});
    waitFrames(4);
    closeConsole();
    runConsolePass();

    bool shownAgain = false;
    for (const auto& [frame, rows] : screens)
        if (frame > kept + 1 && rows[1] == "HELLO THERE") shownAgain = true;
    EXPECT_TRUE(shownAgain) << "txtsleep did not show the paragraph's page";

    // A new opening starts with empty lines.
    screens.clear();
    openConsole();
    const long long fresh = typeLine("txtsleep");
    waitFrames(10);
    typeKeys({KEY_SPACE});
    waitFrames(4);
    closeConsole();
    runConsolePass();
    ASSERT_TRUE(screens.count(fresh + 3));
    EXPECT_EQ(screens[fresh + 3], (ScreenRows{"", "", "", "", "", ""}));
}

TEST_F(ConsoleTest, MusicPlaysTheTuneAsTheScriptDoes)
{
    ASSERT_EQ(openMusicDevice(), -1);
    const uint32_t rate = 8000, samples = 10 * rate;
    auto word32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto word16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    writeFile("music\\tune.wav", "RIFF" + word32(36 + samples) + "WAVE" + "fmt " + word32(16) + word16(1) + word16(1) +
                                     word32(rate) + word32(rate) + word16(1) + word16(8) + "data" + word32(samples) +
                                     std::string(samples, char(128)));
    runConsoleLines({"music tune.wav"});
    EXPECT_NE(platform.openTune, nullptr);
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    closeMusicDevice();
}

// One member, Ana, and a slime that acts on the battle's first pass and walks from far away to
// strike: the battle's key reads fall in many animation frames.
void setUpApproachingSlime()
{
    setFixedText(party[1].name, "Ana");
    party[1].objectRow = 1;
    party[1].hp = 500;
    objects[1].cellX = 2;
    objects[1].cellY = 8;
    objects[1].sprite = 2;
    setFixedText(party[2].name, "none");
    setFixedText(party[3].name, "none");
    Enemy& slime = enemies[1];
    slime.objectRow = 10;
    slime.hp = 30;
    slime.attack = 1;
    slime.actionInterval = 0;
    slime.alive = 1;
    objects[10].cellX = 14;
    objects[10].cellY = 1;
    objects[10].sprite = 3;
}

// The console opened in a battle: backquote read in an animation frame of the enemy's approach.
TEST_F(ConsoleTest, BackquoteInABattleOpensTheConsoleAndTheBattleWaitsForIt)
{
    setUpApproachingSlime();
    std::vector<std::pair<int32_t, int32_t>> slimeAt;  // per frame: pixel x, member 1's gauge
    everyFrame = [&](long long) {
        slimeAt.push_back({40 * objects[10].cellX + objects[10].offsetX, party[1].gauge});
    };

    openConsole();  // the battle's first key read is in the slime's first approach frame
    // The console's enemy line takes the slime out: the battle is won once the console closes.
    typeLine("enemy 1 slime 10 0 1 0 0 0 0 0");
    typeLine("bool 40 = 1");
    const long long closeFrame = nextKeyFrame;
    closeConsole();
    stopAtFrame(closeFrame + 5000);
    runLines("battle");

    EXPECT_EQ(testFlag(40), -1);
    EXPECT_EQ(historyRows(), (std::vector<std::string>{"", "bool 40 = 1", "", "exit", "Result:1"}));
    // Every frame the console presented shows the slime one step into its approach and the gauge
    // where it stood; once it closed, the approach went on.
    ASSERT_GT(slimeAt.size(), static_cast<size_t>(closeFrame + 1));
    const int32_t firstStep = slimeAt[0].first;
    EXPECT_LT(firstStep, 14 * 40);
    for (long long frame = 1; frame <= closeFrame; ++frame) {
        EXPECT_EQ(slimeAt[frame - 1].first, firstStep) << "frame " << frame;
        EXPECT_EQ(slimeAt[frame - 1].second, slimeAt[0].second) << "frame " << frame;
    }
    EXPECT_NE(slimeAt[closeFrame + 1].first, firstStep);
}

// A space that closes a page shown from the console was read by the dialogue box: it is not typed
// into the next line.
TEST_F(ConsoleTest, TheKeyThatClosesADialogueRunFromTheConsoleIsNotTyped)
{
    openConsole();
    typeLine("paragraph hello");
    waitFrames(40);  // the page types out, then the box waits
    typeKeys({KEY_SPACE});
    waitFrames(4);
    typeLine("bool 42 = 1");
    closeConsole();
    runConsolePass();
    EXPECT_EQ(testFlag(42), -1);
    EXPECT_EQ(historyRows(), (std::vector<std::string>{"paragraph hello", "", "bool 42 = 1", "", "exit"}));
}

// In a battle the backquote is read as the lowest key held; keys that went down and up after it
// in the same frame are the console's first typed keys, and the backquote is not typed.
TEST_F(ConsoleTest, KeysPressedWithTheBackquoteThatOpensTheConsoleInABattleAreTyped)
{
    setUpApproachingSlime();

    // Everything goes down before the battle's first key read.
    pushKey(KEY_BACKQUOTE, true);
    for (char c : std::string("bool 43 = 1")) {
        pushKey(c, true);
        pushKey(c, false);
    }
    pushKey(KEY_RETURN, true);
    pushKey(KEY_RETURN, false);
    releaseKeyAt(framesPresented() + 2, KEY_BACKQUOTE);
    nextKeyFrame = framesPresented() + 4;
    typeLine("enemy 1 slime 10 0 1 0 0 0 0 0");  // the battle is won once the console closes
    closeConsole();
    stopAtFrame(nextKeyFrame + 5000);
    runLines("battle");

    EXPECT_EQ(testFlag(43), -1);  // typed after a stray backquote, the line would name no command
    EXPECT_EQ(history(), (std::vector<std::string>{"enemy 1 slime 10 0 1 0 0 0 0 0", "exit", "Result:1"}));
}

}  // namespace

TEST_F(ConsoleTest, WarpPutsTheHeroOnAMapCellAndClosesTheConsoleThere)
{
    writeFile("maps.txt", "case 2,rows = 3,cols = 4,forest\n");
    writeFile("forest.txt", "1,2,3,4,5\n6,7,1,2,3\n4,5,6,7,1\n");
    openConsole();
    typeLine("warp 2 3 2", 2);
    runConsolePass();

    EXPECT_EQ(currentMap, 2);
    EXPECT_EQ(mapGrid[2][1], 3);
    EXPECT_EQ(objects[PLAYER_ROW].cellX, 3);
    EXPECT_EQ(objects[PLAYER_ROW].cellY, 2);
    EXPECT_EQ(focusObject, PLAYER_ROW);
    // A map smaller than the screen is seen from its top left corner, column 0 and row 1, so that
    // no cell before them is left undrawn.
    EXPECT_EQ(PvPVarX, 0);
    EXPECT_EQ(PvPVarY, -CELL_SIZE);
    EXPECT_EQ(history(), (std::vector<std::string>{"warp 2 3 2", "Warped to map 2 at 3,2"}));
}

TEST_F(ConsoleTest, WarpToAPlaceThatIsNotThereSaysWhyAndChangesNothing)
{
    writeFile("maps.txt", "case 2,rows = 3,cols = 4,forest\n");
    writeFile("forest.txt", "1,2,3,4,5\n6,7,1,2,3\n4,5,6,7,1\n");
    currentMap = 1;
    objects[PLAYER_ROW].cellX = 7;
    const std::pair<const char*, const char*> cases[] = {
        {"warp 2 5 2", "Cannot warp: cell (5, 2) is outside map 2, whose cells run from (0, 1) to (4, 3)"},
        {"warp 3 1 1", "Cannot warp: map 3 is not in \"maps.txt\""},
        {"warp 2 3", "Usage: warp MAP X Y"},
        {"warp 2 3 2 1", "Usage: warp MAP X Y"},
        {"warp 2 x 2", "Usage: warp MAP X Y"},
    };
    for (const auto& [line, said] : cases) {
        runConsoleLines({line});
        EXPECT_EQ(history(), (std::vector<std::string>{line, said, "exit"})) << line;
        EXPECT_EQ(currentMap, 1) << line;
        EXPECT_EQ(objects[PLAYER_ROW].cellX, 7) << line;
        for (int row = 5; row <= 10; ++row) consoleHistory[row].clear();
    }
}
