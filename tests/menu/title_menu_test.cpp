// The title menu through its real loop: main list, Start, load list, controls, Exit and the startmenu command.
#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "core/files.hpp"
#include "core/frame.hpp"
#include "core/state.hpp"
#include "core/text.hpp"
#include "game/main_loop.hpp"
#include "game/startup.hpp"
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

    // The last session's game kept aside for Continue: "lastrun" alone, level 4, 33 of 90 hit
    // points (summed up as "LASTRUN  LV.4  HP:33/90").
    bool writeLastSessionSave()
    {
        setFixedText(party[1].name, "lastrun");
        party[1].level = 4;
        party[1].hp = 33;
        party[1].maxHp = 90;
        setFixedText(party[2].name, "none");
        setFixedText(party[3].name, "none");
        return writeSaveFile(gameDir + "/save/continue.sav");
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

// A picture for `startmenu PICTURE`: the top half in one colour, the bottom half in another,
// neither of them a colour of the test palette (whose colours are greys, green and blue).
constexpr uint32_t PICTURE_TOP = 0x3366AA;
constexpr uint32_t PICTURE_BOTTOM = 0xAA6633;
constexpr uint32_t PANEL = 0x808080;         // 224 in the test palette
constexpr uint32_t PANEL_BORDER = 0x606060;  // 152

void writePicture(const std::string& path)
{
    SDL_Surface* picture = SDL_CreateRGBSurface(SDL_SWSURFACE, 640, 480, 24, 0xFF0000, 0x00FF00, 0x0000FF, 0);
    ASSERT_NE(picture, nullptr);
    SDL_Rect top{0, 0, 640, 240}, bottom{0, 240, 640, 240};
    SDL_FillRect(picture, &top, PICTURE_TOP);
    SDL_FillRect(picture, &bottom, PICTURE_BOTTOM);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ASSERT_EQ(SDL_SaveBMP(picture, path.c_str()), 0);
    SDL_FreeSurface(picture);
}

// Every byte of the screen, folded into one number (FNV-1a).
uint64_t screenHash()
{
    uint64_t h = 1469598103934665603ull;
    SDL_LockSurface(screenSurface);
    for (int y = 0; y < screenSurface->h; ++y) {
        const uint8_t* row = static_cast<const uint8_t*>(screenSurface->pixels) + y * screenSurface->pitch;
        for (int i = 0; i < screenSurface->w * screenSurface->format->BytesPerPixel; ++i) h = (h ^ row[i]) * 1099511628211ull;
    }
    SDL_UnlockSurface(screenSurface);
    return h;
}

// The colours of the screen's pixels over the logical rectangle x1..x2, y1..y2, each once.
std::vector<uint32_t> coloursIn(int x1, int y1, int x2, int y2)
{
    std::vector<uint32_t> seen;
    for (int y = 2 * y1; y <= 2 * y2 + 1; ++y)
        for (int x = 2 * x1; x <= 2 * x2 + 1; ++x) {
            const uint32_t c = surfacePixel(screenSurface, x, y);
            if (std::find(seen.begin(), seen.end(), c) == seen.end()) seen.push_back(c);
        }
    std::sort(seen.begin(), seen.end());
    return seen;
}

// With `startmenu PICTURE` every screen of the menu starts from the picture, puts a panel behind
// the texts it draws and then draws them; what a screen does not draw again is gone, so the list
// never shows under the control lines and nothing is drawn over in the background colour.
TEST_F(TitleMenuTest, WithABackdropEveryScreenDrawsThePictureThenAPanelThenItsTexts)
{
    writePicture(gameDir + "/pics/backdrop.bmp");
    struct Case {
        const char* screen;
        std::vector<int> keys;
        std::string digest;  // the texts shown on the last frame
        int panelX, panelY;  // a logical pixel of the panel between the texts
        std::vector<int> freedArea;  // x1, y1, x2, y2 (logical) where only the picture shows now
    };
    const Case cases[] = {
        {"main list", {}, mainList(0), 120, 132, {183, 135, 240, 205}},
        {"load list", {D, SPACE}, mainList(1, "| 2 19 19 19 19 | - - - - -"), 180, 132, {20, 135, 110, 205}},
        {"controls", {D, D, SPACE}, "- - - - | - - - - - | 31 31 31 31 31", 20, 132, {240, 135, 319, 205}},
        {"back from the load list", {D, SPACE, ESCAPE}, mainList(0), 120, 132, {183, 135, 240, 205}},
        {"back from the controls", {D, D, SPACE, U}, mainList(0), 120, 132, {20, 135, 110, 205}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        clearScreen(BACKDROP);
        digests.clear();
        const long long base = framesPresented() + 1;
        for (size_t i = 0; i < c.keys.size(); ++i) tapKeyAt(base + 4 * static_cast<long long>(i), c.keys[i], 2);
        stopAtFrame(base + 4 * static_cast<long long>(c.keys.size()) + 8);
        EXPECT_THROW(titleMenu(".\\pics\\backdrop.bmp"), FrameLimitReached);
        stopAtFrame(framesPresented() + 100000);

        EXPECT_EQ(digests.back(), c.digest);
        // The picture everywhere away from the panel: the top and bottom halves of it.
        EXPECT_EQ(screenPixel(10, 10), PICTURE_TOP);
        EXPECT_EQ(screenPixel(630, 470), PICTURE_BOTTOM);
        EXPECT_EQ(screenPixel(2 * c.panelX, 2 * c.panelY), PANEL);
        // Where another screen's texts stood (all in the picture's bottom half).
        EXPECT_EQ(coloursIn(c.freedArea[0], c.freedArea[1], c.freedArea[2], c.freedArea[3]),
                  (std::vector<uint32_t>{PICTURE_BOTTOM}));
        // The entries' own place holds the panel and what this screen wrote there, never a text
        // of another screen: under the controls only their white lines.
        const std::vector<uint32_t> underEntries = coloursIn(123, 135, 177, 188);
        const std::vector<uint32_t> allowed = std::string(c.screen) == "controls"
                                                  ? std::vector<uint32_t>{PANEL, WHITE}
                                                  : std::vector<uint32_t>{GREEN, GREY_19, PANEL};
        EXPECT_EQ(underEntries, allowed);
        // The panel's border encloses it.
        bool border = false;
        for (int x = c.panelX; x >= 0 && !border; --x) border = screenPixel(2 * x, 2 * c.panelY) == PANEL_BORDER;
        EXPECT_TRUE(border);
    }
}

// The load list's "Continue" and its summary stand on the panel with the list while it is chosen;
// chosen off it, the summary's place shows the picture again.
TEST_F(TitleMenuTest, WithABackdropTheContinueSummaryStandsOnThePanelOnlyWhileContinueIsChosen)
{
    writePicture(gameDir + "/pics/backdrop.bmp");
    ASSERT_TRUE(writeLastSessionSave());
    continueListed = true;
    continueSource = CONTINUE_KEPT;
    struct Case {
        std::vector<int> keys;
        const char* summary;  // the summary's first line in colour 19
        std::vector<uint32_t> besideSummary;  // the colours just left of the summary's first line
    };
    const Case cases[] = {
        {{D, SPACE}, "LASTRUN  LV.4  HP:33/90", {PANEL}},
        {{D, SPACE, D}, "", {PICTURE_BOTTOM}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.keys.size() << " keys");
        clearScreen(BACKDROP);
        const long long base = framesPresented() + 1;
        for (size_t i = 0; i < c.keys.size(); ++i) tapKeyAt(base + 4 * static_cast<long long>(i), c.keys[i], 2);
        stopAtFrame(base + 4 * static_cast<long long>(c.keys.size()) + 8);
        EXPECT_THROW(titleMenu(".\\pics\\backdrop.bmp"), FrameLimitReached);
        stopAtFrame(framesPresented() + 100000);
        EXPECT_EQ(screenTextAt(210, 15, 30, GREY_19), c.summary);
        EXPECT_EQ(coloursIn(19, 211, 22, 217), c.besideSummary);
        EXPECT_EQ(colourOf("CONTINUE", 175, 120), c.keys.size() == 2 ? "2" : "19");
    }
}

// A backdrop that cannot be loaded is done without: the menu shows exactly what it shows without
// one, frame by frame and pixel by pixel, and the game goes on.
TEST_F(TitleMenuTest, ABackdropThatCannotBeLoadedLeavesTheMenuAsItIsWithoutOne)
{
    writeFile("pics\\broken.bmp", "BM this is no picture");
    std::filesystem::create_directories(gameDir + "/pics/folder.bmp");
    const std::vector<int> keys = {D, D, SPACE, U, D, SPACE, D, ESCAPE, U};
    auto run = [&](const std::string& backdrop) {
        clearScreen(BACKDROP);
        digests.clear();
        std::vector<uint64_t> frames;
        everyFrame = [&](long long) {
            digests.push_back(screenDigest());
            frames.push_back(screenHash());
        };
        const long long base = framesPresented() + 1;
        for (size_t i = 0; i < keys.size(); ++i) tapKeyAt(base + 4 * static_cast<long long>(i), keys[i], 2);
        stopAtFrame(base + 4 * static_cast<long long>(keys.size()) + 8);
        EXPECT_THROW(titleMenu(backdrop), FrameLimitReached);
        stopAtFrame(framesPresented() + 100000);
        everyFrame = nullptr;
        return std::make_tuple(digests, frames);
    };
    const auto without = run("");
    for (const char* missing : {".\\pics\\nothere.bmp", ".\\pics\\broken.bmp", ".\\pics\\folder.bmp"}) {
        SCOPED_TRACE(missing);
        EXPECT_EQ(run(missing), without);
    }
}

// The script's word and the console's (the same handler): `startmenu PICTURE` names a file in
// pics/ as `fulsp` does.
TEST_F(TitleMenuTest, StartmenuWithAPictureShowsItBehindTheMenu)
{
    writePicture(gameDir + "/pics/backdrop.bmp");
    writeFile("script1", "entry 1\nplayer 1 Begun\nend\n\nentry 8\nstartmenu backdrop.bmp\nplayer 2 after\nend\n\n");
    bool shown = false;
    everyFrame = [&](long long) { shown = shown || screenPixel(10, 10) == PICTURE_TOP; };
    const long long base = framesPresented() + 1;
    const int keys[] = {D, SPACE, D, D, SPACE};
    for (int i = 0; i < 5; ++i) tapKeyAt(base + 4 * i, keys[i], 2);
    stopAtFrame(base + 60);
    runScript(8);
    EXPECT_TRUE(shown);
    EXPECT_EQ(fixedTextValue(party[1].name), "slot2");
    EXPECT_EQ(fixedTextValue(party[2].name), "after");
}

// With "waitrelease, 1" the space that chose "Controls" is used: held on past the key repeat it
// neither closes the controls nor, once a new press has closed them, chooses "Start".
TEST_F(TitleMenuTest, WithWaitreleaseAHeldSpaceClosesNothingUntilItIsPressedAgain)
{
    spaceWaitsForRelease = true;
    const long long base = framesPresented();
    tapKeyAt(base + 1, D, 2);
    tapKeyAt(base + 5, D, 2);
    pressKeyAt(base + 9, SPACE);       // chooses "Controls", then stays down for 100 frames
    releaseKeyAt(base + 110, SPACE);
    pressKeyAt(base + 114, SPACE);     // closes the controls, then stays down to the end
    const std::string shown = "| - - - - - | 31 31 31 31 31";
    const std::string pressGone = "| - - - - - | 31 31 31 31 16";
    long long firstShown = 0, closed = 0;
    everyFrame = [&](long long frame) {
        const std::string digest = screenDigest();
        digests.push_back(digest);
        if (firstShown == 0 && digest.find(shown) != std::string::npos) firstShown = frame - base;
        if (closed == 0 && digest.find(pressGone) != std::string::npos) closed = frame - base;
    };
    stopAtFrame(base + 250);
    EXPECT_THROW(titleMenu(), FrameLimitReached);
    EXPECT_GT(firstShown, 0);
    EXPECT_LT(firstShown, 20);
    EXPECT_GT(closed, 114);  // the held space came back through the repeat and was not taken
    EXPECT_LT(closed, 125);
    EXPECT_EQ(fixedTextValue(party[1].name), "before");  // the held press chose nothing after
    EXPECT_EQ(digests.back(), mainList(0, pressGone));
}

// `afterload` names an entry that the walking view runs on its next pass after a load made in
// the title menu (here opened by a script whose next line runs first), once; a load that fails,
// or no afterload, runs nothing.
TEST_F(TitleMenuTest, AfterloadRunsItsEntryOnTheNextWalkingPassAfterALoadOnly)
{
    writeFile("script1", "entry 1\nplayer 1 Begun\nend\n\nentry 5\nafterload 20\nend\n\nentry 6\nafterload 0\nend\n\n"
                         "entry 7\nstartmenu\nplayer 2 after\nend\n\nentry 20\nnight\nplayer 3 mended\nend\n\n");
    std::filesystem::remove(gameDir + "/save/save3.sav");
    struct Case {
        const char* name;
        int setting;  // the entry that sets afterload: 5 names entry 20, 6 turns it off
        std::vector<int> keys;
        const char* loaded;  // party member 1 after the menu
        bool runs;
    };
    const Case cases[] = {
        {"Game 2 loads", 5, {D, SPACE, D, D, SPACE}, "slot2", true},
        {"Game 3 holds no save", 5, {D, SPACE, D, D, D, SPACE}, "before", false},
        {"afterload 0", 6, {D, SPACE, D, D, SPACE}, "slot2", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setFixedText(party[1].name, "before");
        setFixedText(party[3].name, "");
        nightMode = 0;
        runScript(c.setting);
        const long long base = framesPresented() + 1;
        for (size_t i = 0; i < c.keys.size(); ++i) tapKeyAt(base + 4 * static_cast<long long>(i), c.keys[i], 2);
        stopAtFrame(base + 4 * static_cast<long long>(c.keys.size()) + 20);
        runScript(7);
        EXPECT_EQ(fixedTextValue(party[1].name), c.loaded);
        EXPECT_EQ(fixedTextValue(party[2].name), "after");
        EXPECT_EQ(nightMode, 0);  // the menu and its script are done before the entry runs

        mainLoopPass();
        EXPECT_EQ(nightMode, c.runs ? 1 : 0);
        EXPECT_EQ(fixedTextValue(party[3].name), c.runs ? "mended" : "");
        nightMode = 0;
        mainLoopPass();
        EXPECT_EQ(nightMode, 0);  // once per load
        stopAtFrame(framesPresented() + 100000);
    }
}

// "Continue" offers the last session's autosave until this session has played: the first
// autosave of play (not start-up's) turns it to this session's autosave slot.
TEST_F(TitleMenuTest, ContinueFollowsThisSessionsAutosaveOnceItHasPlayed)
{
    setFixedText(party[1].name, "lastrun");
    ASSERT_TRUE(writeSaveFile(gameDir + "/save/continue.sav"));
    continueListed = true;
    continueSource = CONTINUE_KEPT;

    setFixedText(party[1].name, "played");
    startupBeforeChoice = true;
    runScript(1);  // an autosave of start-up's entry 0: "Continue" stays on the last session
    EXPECT_EQ(continueSource, CONTINUE_KEPT);
    ASSERT_TRUE(runTitle({D, SPACE, SPACE}));
    EXPECT_EQ(fixedTextValue(party[1].name), "lastrun");
    EXPECT_FALSE(startupBeforeChoice);  // the player has chosen

    setFixedText(party[1].name, "played");
    runScript(1);  // play autosaves "played", then entry 1 renames the hero
    finishSaves();  // "Continue" turns to the slot once the autosave of play has landed there
    EXPECT_EQ(continueSource, CONTINUE_AUTOSAVE);
    EXPECT_EQ(fixedTextValue(party[1].name), "Begun");
    ASSERT_TRUE(runTitle({D, SPACE, SPACE}));
    EXPECT_EQ(fixedTextValue(party[1].name), "played");
}

// A session that never got past start-up leaves only start-up's own autosave in slot 9 (taken
// before any map is loaded): the next start-up keeps offering the last game that was played.
TEST_F(TitleMenuTest, ASessionThatNeverPlayedLeavesContinueOnTheLastGamePlayed)
{
    continueListed = true;
    setFixedText(party[1].name, "lastrun");
    ASSERT_TRUE(saveGame(AUTOSAVE_SLOT));
    const std::string played = readFile("save\\save9.sav");

    // Start-up 1 keeps it; its entry 0 autosaves over the slot; the player quits at the menu.
    ASSERT_TRUE(keepAutosaveAside());
    EXPECT_EQ(readFile("save\\continue.sav"), played);
    setFixedText(party[1].name, "startup");
    ASSERT_TRUE(saveGame(AUTOSAVE_SLOT));

    // Start-up 2: slot 9 holds start-up 1's autosave, which is not kept.
    ASSERT_TRUE(keepAutosaveAside());
    EXPECT_EQ(readFile("save\\continue.sav"), played);

    // This session plays: its first autosave of play is the one the next start-up keeps.
    startupBeforeChoice = false;
    continueSource = CONTINUE_KEPT;
    setFixedText(party[1].name, "second");
    runScript(1);
    finishSaves();
    EXPECT_EQ(continueSource, CONTINUE_AUTOSAVE);
    const std::string secondSession = readFile("save\\save9.sav");
    ASSERT_NE(secondSession, played);
    ASSERT_TRUE(keepAutosaveAside());
    EXPECT_EQ(readFile("save\\continue.sav"), secondSession);
}

// The whole start-up with entry 0 opening the title menu, as a game that offers "Continue" does:
// one start-up per case.
struct StartupCase {
    const char* name;
    const char* config;  // empty: no config.cfg
    bool lastSession;    // slot 9 holds the last session's game at start-up
    std::vector<int> keys;
    const char* loaded;  // party member 1 once the menu has loaded
    bool continueListed;
};

class TitleAtStartupTest : public TitleMenuTest, public ::testing::WithParamInterface<StartupCase> {
  protected:
    // The frames from the first to the last key and `after` frames more, with the load list's
    // "Continue", "Game 0" and the summary's first two lines read on every frame.
    void startWith(const std::string& config, const std::vector<int>& keys, long long after = 40)
    {
        writeStartupFiles();
        std::string font;  // the coded font, read from the file at start-up
        for (int code = 32; code <= 90; ++code)
            font += code == 32 ? "0,0,0,0,0,0\n" : std::to_string(code) + ",511,511,511,511,511\n";
        writeFile("data\\chars.spr", font);
        if (!config.empty()) writeFile("config.cfg", config);
        writeFile("script1", "entry 0\nplayer 1 fresh\nstartmenu\nend\n\nentry 1\nplayer 1 Begun\nend\n\n");
        everyFrame = [this](long long) {
            seen.push_back(colourOf("CONTINUE", 175, 120) + "|" + colourOf("GAME 0", 175, 135) + "|" +
                           screenTextAt(210, 15, 30, GREY_19) + "|" + screenTextAt(220, 15, 30, GREY_19));
        };
        const long long base = framesPresented() + 1;
        for (size_t i = 0; i < keys.size(); ++i) tapKeyAt(base + 4 * static_cast<long long>(i), keys[i], 2);
        stopAtFrame(base + 4 * static_cast<long long>(keys.size()) + after);
        EXPECT_THROW(startGame(), FrameLimitReached);
        everyFrame = nullptr;
    }

    bool seenOnAFrame(const std::string& line) { return std::find(seen.begin(), seen.end(), line) != seen.end(); }

    std::vector<std::string> seen;
};

TEST_P(TitleAtStartupTest, ContinueListsTheLastSessionsAutosaveFirstWithItsSummaryAndLoadsIt)
{
    const StartupCase& c = GetParam();
    std::string lastSession;
    if (c.lastSession) {
        setFixedText(party[1].name, "lastrun");
        party[1].hp = 33;
        party[1].maxHp = 90;
        party[1].level = 4;
        setFixedText(party[2].name, "none");
        setFixedText(party[3].name, "ally");
        party[3].hp = 5;
        party[3].maxHp = 6;
        party[3].level = 1;
        ASSERT_TRUE(saveGame(AUTOSAVE_SLOT));
        lastSession = readFile("save\\save9.sav");
    }
    for (int m = 1; m <= 3; ++m) party[m] = PartyMember{};
    startWith(c.config, c.keys);

    EXPECT_EQ(fixedTextValue(party[1].name), c.loaded);
    if (c.continueListed) {
        // Chosen first, over "Game 0", with the members not named "none", one a line.
        EXPECT_TRUE(seenOnAFrame("2|19|LASTRUN  LV.4  HP:33/90|ALLY  LV.1  HP:5/6"));
        // Chosen off it, the summary is gone.
        if (std::string(c.loaded) != "lastrun") {
            EXPECT_TRUE(seenOnAFrame("19|19||") || seenOnAFrame("19|2||"));
        }
        // Start-up's entry 0 autosaved over slot 9 all the same; the last session's game was kept
        // beside the slots.
        EXPECT_EQ(readFile("save\\continue.sav"), lastSession);
        EXPECT_NE(readFile("save\\save9.sav"), lastSession);
    } else {
        for (const std::string& frame : seen) ASSERT_EQ(frame.substr(0, 2), "-|") << frame;
        EXPECT_TRUE(seenOnAFrame("-|2||"));  // the load list as it always was
        EXPECT_FALSE(fileExists("save\\continue.sav"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TitleAtStartupTest,
    ::testing::Values(StartupCase{"ContinueChosen", "continue, 1\n", true, {D, SPACE, SPACE}, "lastrun", true},
                      StartupCase{"GameZeroBelowIt", "continue, 1\n", true, {D, SPACE, D, SPACE}, "slot0", true},
                      StartupCase{"UpFromContinueIsGameFour", "continue, 1\n", true, {D, SPACE, U, SPACE}, "slot4", true},
                      StartupCase{"NoAutosaveToContinue", "continue, 1\n", false, {D, SPACE, SPACE}, "slot0", false},
                      StartupCase{"WithoutTheLine", "", true, {D, SPACE, SPACE}, "slot0", false},
                      StartupCase{"ContinueZero", "continue, 0\n", true, {D, SPACE, SPACE}, "slot0", false}),
    [](const ::testing::TestParamInfo<StartupCase>& info) { return std::string(info.param.name); });

// "continuefirst, 1": "Continue" heads the main list, chosen when the menu opens, with where it
// leads summed up under the list while it is chosen; the load list no longer repeats it. Space at
// once loads that game.
TEST_F(TitleMenuTest, WithContinuefirstContinueHeadsTheMainListChosenWithItsSummary)
{
    ASSERT_TRUE(writeLastSessionSave());
    setFixedText(party[1].name, "before");
    continueListed = true;
    continueFirst = true;
    continueSource = CONTINUE_KEPT;
    struct Case {
        std::vector<int> keys;
        bool returns;
        const char* loaded;     // member 1 once the menu has returned
        const char* continueColour;  // "Continue" at the head of the main list
        const char* startColour;
        const char* summary;    // the summary's first member line, in colour 19
        const char* loadListContinue;  // the load list's own "Continue" line
    };
    const Case cases[] = {
        {{}, false, "before", "2", "19", "LASTRUN  LV.4  HP:33/90", "-"},
        {{SPACE}, true, "lastrun", "2", "19", "LASTRUN  LV.4  HP:33/90", "-"},
        {{D}, false, "before", "19", "2", "", "-"},          // the summary goes with the choice
        {{U}, false, "before", "19", "19", "", "-"},         // up from "Continue" is "Exit"
        {{U, D}, false, "before", "2", "19", "LASTRUN  LV.4  HP:33/90", "-"},
        {{D, D, SPACE}, false, "before", "19", "19", "", "-"},  // the load list, "Game 0" chosen
        {{D, D, SPACE, SPACE}, true, "slot0", "19", "19", "", "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.keys.size() << " keys");
        setFixedText(party[1].name, "before");
        clearScreen(BACKDROP);
        digests.clear();
        EXPECT_EQ(runTitle(c.keys), c.returns);
        EXPECT_EQ(fixedTextValue(party[1].name), c.loaded);
        if (c.returns) continue;
        EXPECT_EQ(colourOf("CONTINUE", 115, 120), c.continueColour);
        EXPECT_EQ(colourOf("START", 125, 135), c.startColour);
        EXPECT_EQ(screenTextAt(210, 15, 30, GREY_19), c.summary);
        EXPECT_EQ(screenTextAt(200, 15, 35, GREY_19), *c.summary ? "BACK TO JUST BEFORE THE LAST SCENE:" : "");
        EXPECT_EQ(colourOf("CONTINUE", 175, 120), c.loadListContinue);
    }
    // With nothing to continue, or without "continue, 1", the main list is the base one.
    for (const bool listed : {true, false}) {
        continueListed = listed;
        continueSource = listed ? CONTINUE_NONE : CONTINUE_KEPT;
        clearScreen(BACKDROP);
        digests.clear();
        EXPECT_FALSE(runTitle({}));
        EXPECT_EQ(digests.back(), mainList(0));
        EXPECT_EQ(colourOf("CONTINUE", 115, 120), "-");
    }
}

// "continuefirst, 1": a new game begun from the title menu (a space pressed by habit after a lost
// fight, then down and space) keeps aside the game "Continue" would have loaded; the new game's
// own autosaves leave "Continue" on it until the new game has played, as start-up's do. When the
// copy cannot be written, those autosaves are not written, so the slot keeps it.
TEST_F(TitleMenuTest, WithContinuefirstANewGameLeavesContinueOnTheGameBeforeIt)
{
    for (const bool copyFails : {false, true}) {
        SCOPED_TRACE(copyFails ? "the copy cannot be written" : "the copy is written");
        std::filesystem::remove_all(gameDir + "/save/continue.sav");
        std::filesystem::remove(gameDir + "/save/startup.mark");
        if (copyFails) std::filesystem::create_directory(gameDir + "/save/continue.sav");
        setFixedText(party[1].name, "ere");
        ASSERT_TRUE(saveGame(AUTOSAVE_SLOT));
        const std::string beforeFight = readFile("save\\save9.sav");
        continueListed = true;
        continueFirst = true;
        continueSource = CONTINUE_AUTOSAVE;  // this session has played
        setFixedText(party[1].name, "defeated");

        ASSERT_TRUE(runTitle({D, SPACE}));  // "Start": entry 1 names the hero "Begun"
        finishSaves();
        EXPECT_EQ(fixedTextValue(party[1].name), "Begun");
        EXPECT_FALSE(startupBeforeChoice);
        EXPECT_FALSE(startupAutosavesHeld);
        if (copyFails) {
            EXPECT_EQ(readFile("save\\save9.sav"), beforeFight);  // entry 1's autosave was held back
            EXPECT_EQ(continueSource, CONTINUE_AUTOSAVE);
        } else {
            EXPECT_EQ(readFile("save\\continue.sav"), beforeFight);
            EXPECT_NE(readFile("save\\save9.sav"), beforeFight);  // entry 1 autosaved over the slot
            EXPECT_EQ(continueSource, CONTINUE_KEPT);
            EXPECT_TRUE(fileExists("save\\startup.mark"));  // the next start-up keeps the copy too
        }

        // The title menu again: "Continue" heads it and brings back the game before the fight.
        // (A few frames first, for the last press to go up.)
        for (int i = 0; i < 4; ++i) presentFrame();
        ASSERT_TRUE(runTitle({SPACE}));
        EXPECT_EQ(fixedTextValue(party[1].name), "ere");

        // Once the new game plays, "Continue" follows it.
        if (!copyFails) {
            setFixedText(party[1].name, "newgame");
            runScript(1);  // an entry run in play: its autosave takes the slot
            finishSaves();
            EXPECT_EQ(continueSource, CONTINUE_AUTOSAVE);
            EXPECT_FALSE(fileExists("save\\startup.mark"));
        }
        std::filesystem::remove_all(gameDir + "/save/continue.sav");
    }
}

// "savesalike, 1": the load list numbers the slots "Game 1" to "Game 5", as the in-game menu does,
// and sums up whichever slot is chosen: its party, or "Empty".
TEST_F(TitleMenuTest, WithSavesalikeTheLoadListNumbersFromOneAndSumsUpEverySlot)
{
    savesAlike = true;
    std::filesystem::remove(gameDir + "/save/save2.sav");
    struct Case {
        std::vector<int> keys;  // in the load list
        int chosen;
        const char* summary;
    };
    const Case cases[] = {
        {{}, 0, "SLOT0  LV."},
        {{D}, 1, "SLOT1  LV."},
        {{D, D}, 2, "EMPTY"},
        {{D, D, D}, 3, "SLOT3  LV."},  // the empty slot's word is drawn over when the choice moves on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.keys.size() << " keys");
        clearScreen(BACKDROP);
        std::vector<int> keys = {D, SPACE};
        keys.insert(keys.end(), c.keys.begin(), c.keys.end());
        EXPECT_FALSE(runTitle(keys));
        const int gameY[] = {135, 150, 165, 180, 195};
        for (int s = 0; s <= 4; ++s)
            EXPECT_EQ(colourOf("GAME " + std::to_string(s + 1), 175, gameY[s]), s == c.chosen ? "2" : "19");
        EXPECT_EQ(screenTextAt(210, 15, textLength(c.summary), GREY_19), c.summary);
    }
    // Space on "Game 4" loads slot 3.
    ASSERT_TRUE(runTitle({D, SPACE, D, D, D, SPACE}));
    EXPECT_EQ(fixedTextValue(party[1].name), "slot3");
    // Space on the empty "Game 3" is refused: the list stays, with "Game 3" chosen, and nothing
    // is loaded; the next choice still loads.
    setFixedText(party[1].name, "before");
    EXPECT_FALSE(runTitle({D, SPACE, D, D, SPACE}));
    EXPECT_EQ(colourOf("GAME 3", 175, 165), "2");
    EXPECT_EQ(fixedTextValue(party[1].name), "before");
    ASSERT_TRUE(runTitle({D, SPACE, D, D, SPACE, D, SPACE}));
    EXPECT_EQ(fixedTextValue(party[1].name), "slot3");
}

}  // namespace
