// The title menu through its real loop: main list, Start, load list, controls, Exit and the startmenu command.
#include <SDL.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/files.hpp"
#include "core/frame.hpp"
#include "core/state.hpp"
#include "core/text.hpp"
#include "menu/save_file.hpp"
#include "menu/title_menu.hpp"
#include "render/image.hpp"
#include "script/script_file.hpp"
#include "menu/refused_slots.hpp"
#include "support/game_fixture.hpp"
#include "support/screen_text.hpp"

namespace {

// Colours of the test palette.
constexpr uint32_t GREEN = 0x00A800;    // 2: the chosen entry
constexpr uint32_t GREY_19 = 0x4C4C4C;  // the other entries
constexpr uint32_t WHITE = 0xFCFCFC;    // 31: the control lines
constexpr uint32_t BLACK = 0x000000;    // 16: texts drawn over to remove them
constexpr uint32_t BACKDROP = 0x203040; // what the screen shows before the menu

constexpr int U = KEY_UP, D = KEY_DOWN, SPACE = KEY_SPACE, ESCAPE = KEY_ESCAPE;

FrameObserver fixtureObserver = nullptr;
std::function<void(long long)> everyFrame;

void watchedFrame(long long frame)
{
    if (everyFrame) everyFrame(frame);
    fixtureObserver(frame);
}

struct Placed {
    const char* text;
    int x, y;
};
const Placed ENTRIES[] = {{"START", 125, 135}, {"LOAD", 127, 150}, {"CONTROLS", 115, 165}, {"EXIT", 127, 180}};
// The first ten characters of each control line: the entries drawn later never reach them.
const Placed CONTROL_LINES[] = {{"ARROW KEYS", 15, 135}, {"SPACEBAR:A", 15, 150}, {"BACKSPACE:", 15, 165},
                                {"ESCAPE:MEN", 15, 180}, {"PRESS ANY", 15, 195}};

class TitleMenuTest : public GameTest {
  protected:
    void SetUp() override
    {
        GameTest::SetUp();
        openScreen();
        useTestPalette();
        setFrameRate(60);
        useCodedFont();
        clearScreen(BACKDROP);
        fixtureObserver = platform.frameObserver;
        platform.frameObserver = watchedFrame;
        everyFrame = [this](long long) { digests.push_back(screenDigest()); };
        writeFile("script1", "entry 1\nplayer 1 Begun\nend\n\nentry 7\nstartmenu\nplayer 2 after\nend\n\n");
        for (int slot = 0; slot <= 4; ++slot) {
            setFixedText(party[1].name, "slot" + std::to_string(slot));
            party[1].hp = 100 + slot;
            saveGame(slot);
        }
        setFixedText(party[1].name, "before");
        party[1].hp = 7;
    }

    void TearDown() override
    {
        everyFrame = nullptr;
        GameTest::TearDown();
    }

    // The colour a text shows in: "2", "19", "31" or "16"; "-" when it is not there whole.
    std::string colourOf(const std::string& text, int x, int y)
    {
        const std::pair<const char*, uint32_t> colours[] = {
            {"2", GREEN}, {"19", GREY_19}, {"31", WHITE}, {"16", BLACK}};
        for (const auto& [name, rgb] : colours)
            if (screenTextAt(y, x, textLength(text), rgb) == text) return name;
        return "-";
    }

    // What the menu shows: the four entries, "Game 0" to "Game 4", the five control lines.
    std::string screenDigest()
    {
        std::string digest;
        for (const Placed& e : ENTRIES) digest += colourOf(e.text, e.x, e.y) + " ";
        digest += "|";
        const int gameY[] = {135, 150, 165, 180, 195};
        for (int s = 0; s <= 4; ++s) digest += " " + colourOf("GAME " + std::to_string(s), 175, gameY[s]);
        digest += " |";
        for (const Placed& c : CONTROL_LINES) digest += " " + colourOf(c.text, c.x, c.y);
        return digest;
    }

    // Taps the keys four frames apart, each held for two frames, from the next frame on, and runs
    // the menu; false when it was still running `after` frames past the last tap.
    bool runTitle(const std::vector<int>& keys, long long after = 8)
    {
        const long long base = framesPresented() + 1;
        for (size_t i = 0; i < keys.size(); ++i) tapKeyAt(base + 4 * static_cast<long long>(i), keys[i], 2);
        stopAtFrame(base + 4 * static_cast<long long>(keys.size()) + after);
        bool returned = true;
        try {
            titleMenu();
        } catch (const FrameLimitReached&) {
            returned = false;
        }
        stopAtFrame(framesPresented() + 100000);
        return returned;
    }

    static std::string mainList(int chosen, const std::string& rest = "| - - - - - | - - - - -")
    {
        std::string digest;
        for (int e = 0; e <= 3; ++e) digest += std::string(e == chosen ? "2" : "19") + " ";
        return digest + rest;
    }

    std::vector<std::string> digests;  // one per presented frame, in order
};

TEST_F(TitleMenuTest, MainListWrapsAroundAndShowsTheChoice)
{
    struct Case {
        std::vector<int> keys;
        int chosen;
    };
    const Case cases[] = {
        {{}, 0},
        {{U}, 3},           // up from "Start" chooses "Exit"
        {{U, D}, 0},        // down from "Exit" chooses "Start"
        {{D}, 1},
        {{D, D}, 2},
        {{D, D, D}, 3},
        {{D, D, D, D}, 0},
        {{U, U}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.keys.size() << " keys, entry " << c.chosen);
        clearScreen(BACKDROP);
        digests.clear();
        EXPECT_FALSE(runTitle(c.keys));
        EXPECT_EQ(digests.back(), mainList(c.chosen));
    }
}

TEST_F(TitleMenuTest, StartClearsTheScreenAndPlaysEntryOne)
{
    EXPECT_TRUE(runTitle({SPACE}));
    EXPECT_EQ(fixedTextValue(party[1].name), "Begun");
    EXPECT_EQ(digests.back(), mainList(0));  // the last frame shown by the menu
    // The whole logical screen is in the background colour, except its column 0 and row 0.
    EXPECT_EQ(screenDigest(), "- - - - | - - - - - | - - - - -");
    EXPECT_EQ(screenPixel(300, 300), BLACK);
    EXPECT_EQ(screenPixel(2, 2), BLACK);
    EXPECT_EQ(screenPixel(1, 1), BACKDROP);
}

TEST_F(TitleMenuTest, LoadListLoadsTheChosenSlotAndReturns)
{
    struct Case {
        std::vector<int> keys;  // in the load list
        int slot;
    };
    const Case cases[] = {
        {{}, 0}, {{D}, 1}, {{D, D}, 2}, {{D, D, D}, 3}, {{D, D, D, D}, 4},
        {{D, D, D, D, D}, 0},   // down from "Game 4" chooses "Game 0"
        {{U}, 4},               // up from "Game 0" chooses "Game 4"
        {{U, U, D}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.keys.size() << " keys, slot " << c.slot);
        setFixedText(party[1].name, "before");
        party[1].hp = 7;
        clearScreen(BACKDROP);
        digests.clear();
        std::vector<int> keys = {D, SPACE};
        keys.insert(keys.end(), c.keys.begin(), c.keys.end());
        keys.push_back(SPACE);
        ASSERT_TRUE(runTitle(keys));
        EXPECT_EQ(fixedTextValue(party[1].name), "slot" + std::to_string(c.slot));
        EXPECT_EQ(party[1].hp, 100 + c.slot);
        std::string games;
        for (int s = 0; s <= 4; ++s) games += s == c.slot ? " 2" : " 19";
        EXPECT_EQ(digests.back(), mainList(1, "|" + games + " | - - - - -"));
    }
}

TEST_F(TitleMenuTest, EscapeErasesTheLoadListOverThreeFramesAndStartsOverWithStartChosen)
{
    // The last space chooses "Start": a fresh run, whose entry 1 runs; no slot is loaded.
    ASSERT_TRUE(runTitle({D, SPACE, D, ESCAPE, SPACE}));
    EXPECT_EQ(fixedTextValue(party[1].name), "Begun");
    EXPECT_EQ(party[1].hp, 7);

    const std::string erased = "| 16 16 16 16 16 | - - - - -";
    size_t first = 0;
    while (first < digests.size() && digests[first].find(erased) == std::string::npos) ++first;
    ASSERT_LT(first + 2, digests.size());
    ASSERT_GE(first, 1u);
    EXPECT_EQ(digests[first - 1], mainList(1, "| 19 2 19 19 19 | - - - - -"));
    EXPECT_EQ(digests[first], mainList(1, erased));       // first erasing, shown
    EXPECT_EQ(digests[first + 1], mainList(1, erased));   // second erasing, shown
    EXPECT_EQ(digests[first + 2], mainList(0, erased));   // the third, with the new main list
    EXPECT_EQ(digests.back(), mainList(0, erased));
}

TEST_F(TitleMenuTest, ControlsShowTheKeysUntilAKeyAndThenTheMenuStartsOver)
{
    ASSERT_TRUE(runTitle({D, D, SPACE, U, SPACE}));
    EXPECT_EQ(fixedTextValue(party[1].name), "Begun");  // "Start" was chosen again

    const std::string shown = "| - - - - - | 31 31 31 31 31";
    const std::string pressGone = "| - - - - - | 31 31 31 31 16";
    size_t first = 0;
    while (first < digests.size() && digests[first].find(shown) == std::string::npos) ++first;
    ASSERT_LT(first, digests.size());
    ASSERT_GE(first, 1u);
    EXPECT_EQ(digests[first - 1], mainList(2));
    size_t last = first;
    while (last + 1 < digests.size() && digests[last + 1] == digests[first]) ++last;
    // Up went down four frames after the space, so the screen was shown on three frames: the
    // pass after the third read it.
    EXPECT_EQ(last - first, 2u);
    ASSERT_LT(last + 3, digests.size());
    EXPECT_EQ(digests[last + 1].substr(digests[last + 1].find('|')), pressGone);
    EXPECT_EQ(digests[last + 2], digests[last + 1]);
    EXPECT_EQ(digests[last + 3], mainList(0, pressGone));
    EXPECT_EQ(digests.back(), mainList(0, pressGone));
}

TEST_F(TitleMenuTest, HeldSpaceClosesTheControlsOnlyThroughTheKeyRepeat)
{
    // The space that chose "Controls" stays down: the controls screen stays until the key comes
    // back through the repeat, just over 500 ms after it went down, and then closes at once.
    const long long base = framesPresented();
    tapKeyAt(base + 1, D, 2);
    tapKeyAt(base + 5, D, 2);
    pressKeyAt(base + 9, SPACE);
    uint32_t pressedAt = 0, closedAt = 0;
    long long framesShown = 0;
    const std::string shown = "| - - - - - | 31 31 31 31 31";
    const std::string pressGone = "| - - - - - | 31 31 31 31 16";
    everyFrame = [&](long long frame) {
        if (frame == base + 9) pressedAt = platform.virtualTicks;
        const std::string digest = screenDigest();
        if (digest.find(shown) != std::string::npos) ++framesShown;
        if (closedAt == 0 && digest.find(pressGone) != std::string::npos) {
            closedAt = platform.virtualTicks;
            stopAtFrame(frame + 4);
        }
    };
    stopAtFrame(base + 400);
    EXPECT_THROW(titleMenu(), FrameLimitReached);
    ASSERT_NE(closedAt, 0u);
    EXPECT_GT(framesShown, 1);
    EXPECT_GT(closedAt - pressedAt, static_cast<uint32_t>(KEY_REPEAT_MS));
    EXPECT_LT(closedAt - pressedAt, static_cast<uint32_t>(KEY_REPEAT_MS + 100));
    EXPECT_EQ(keyState[SPACE], -1);  // never released
}

TEST_F(TitleMenuTest, ExitEndsTheGame)
{
    EXPECT_EXIT(
        {
            runTitle({U, SPACE}, 20);
            std::exit(3);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(TitleMenuTest, AQuitRequestEndsTheGameFromEveryScreenOfTheMenu)
{
    const std::vector<int> ways[] = {{}, {D, SPACE}, {D, D, SPACE}};  // main list, load list, controls
    for (const std::vector<int>& keys : ways) {
        SCOPED_TRACE(testing::Message() << keys.size() << " keys");
        EXPECT_EXIT(
            {
                const long long quitAt = framesPresented() + 4 * static_cast<long long>(keys.size()) + 4;
                everyFrame = [quitAt](long long frame) {
                    if (frame != quitAt) return;
                    SDL_Event quit{};
                    quit.type = SDL_QUIT;
                    SDL_PushEvent(&quit);
                };
                runTitle(keys, 20);
                std::exit(3);  // the menu went on or returned
            },
            ::testing::ExitedWithCode(0), "");
    }
}

TEST_F(TitleMenuTest, LoadWithoutASaveFolderChangesNothingAndReturns)
{
    std::filesystem::remove_all(gameDir + "/save");
    const auto before = party;
    ASSERT_TRUE(runTitle({D, SPACE, D, D, SPACE}));
    EXPECT_EQ(std::memcmp(&before, &party, sizeof party), 0);
    EXPECT_FALSE(std::filesystem::exists(gameDir + "/save"));
}

TEST_F(TitleMenuTest, LoadingASlotThatHoldsNoSaveChangesNothingCreatesNothingAndReturns)
{
    const std::string folder = gameDir + "/save";
    for (const refused_slots::Case& c : refused_slots::cases()) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(refused_slots::make(c.kind, folder, folder + "/save2.sav"));
        setFixedText(party[1].name, "before");
        party[1].hp = 7;
        ASSERT_TRUE(writeSaveFile(gameDir + "/before.bin"));
        const std::string files = refused_slots::listing(folder);
        digests.clear();
        ASSERT_TRUE(runTitle({D, SPACE, D, D, SPACE}));  // "Game 2"
        EXPECT_EQ(digests.back(), mainList(1, "| 19 19 2 19 19 | - - - - -"));
        ASSERT_TRUE(writeSaveFile(gameDir + "/after.bin"));
        EXPECT_TRUE(readFile("after.bin") == readFile("before.bin"));
        EXPECT_EQ(fixedTextValue(party[1].name), "before");
        EXPECT_EQ(refused_slots::listing(folder), files);
        refused_slots::restore(folder);
    }
}

TEST_F(TitleMenuTest, StartmenuRunsTheMenuAndThenTheNextLine)
{
    const long long base = framesPresented() + 1;
    const int keys[] = {D, SPACE, D, D, SPACE};
    for (int i = 0; i < 5; ++i) tapKeyAt(base + 4 * i, keys[i], 2);
    stopAtFrame(base + 60);
    runScript(7);
    EXPECT_EQ(fixedTextValue(party[1].name), "slot2");
    EXPECT_EQ(fixedTextValue(party[2].name), "after");
}

}  // namespace
