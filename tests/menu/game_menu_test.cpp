// The in-game menu through its real loop: columns, lines, item use, magic, saving, slot summaries, escape, exit.
#include <SDL.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/files.hpp"
#include "core/frame.hpp"
#include "core/inventory.hpp"
#include "core/state.hpp"
#include "core/text.hpp"
#include "game/key_actions.hpp"
#include "menu/game_menu.hpp"
#include "menu/save_file.hpp"
#include "render/image.hpp"
#include "render/map_view.hpp"
#include "menu/refused_slots.hpp"
#include "support/game_fixture.hpp"
#include "support/screen_text.hpp"

namespace {

// Colours of the test palette.
constexpr uint32_t COLOUR_1 = 0x040404;
constexpr uint32_t GREEN = 0x00A800;  // 2
constexpr uint32_t GREY_19 = 0x4C4C4C;
constexpr uint32_t GREY_24 = 0x606060;
constexpr uint32_t GREY_25 = 0x646464;
constexpr uint32_t WHITE = 0xFCFCFC;  // 31

constexpr int U = KEY_UP, D = KEY_DOWN, L = KEY_LEFT, R = KEY_RIGHT, SPACE = KEY_SPACE;

FrameObserver fixtureObserver = nullptr;
std::function<void(long long)> everyFrame;

void watchedFrame(long long frame)
{
    if (everyFrame) everyFrame(frame);
    fixtureObserver(frame);
}

std::vector<int> repeated(int key, int times)
{
    return std::vector<int>(static_cast<size_t>(times), key);
}

std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The first 35 bytes of a save file for one member.
std::string summaryBytes(const std::string& name, int32_t hp, int32_t maxHp, int32_t mp, int32_t maxMp,
                         double experience, int32_t level)
{
    std::string bytes(35, '\0');
    std::memcpy(bytes.data(), name.data(), std::min<size_t>(name.size(), 7));
    auto word = [&bytes](int at, int32_t v) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 255);
    };
    word(7, hp);
    word(11, maxHp);
    word(15, mp);
    word(19, maxMp);
    uint64_t e = 0;
    std::memcpy(&e, &experience, 8);
    for (int i = 0; i < 8; ++i) bytes[23 + i] = static_cast<char>((e >> (8 * i)) & 255);
    word(31, level);
    return bytes;
}

class GameMenuTest : public GameTest {
  protected:
    void SetUp() override
    {
        GameTest::SetUp();
        openScreen();
        useTestPalette();
        setFrameRate(60);
        useCodedFont();
        writeSheet("data/back2x.bmp", 60);
        backSheet = loadImage("data/back2x.bmp");
        rememberedPvPVarX = rememberedPvPVarY = 1;  // the view update takes the whole screen
        updateVisibleRange();
        fixtureObserver = platform.frameObserver;
        platform.frameObserver = watchedFrame;
        everyFrame = nullptr;
        setMember(1, "ana", 40, 45, 7, 9, 150.5, 3);
        setMember(2, "bo", 12, 30, 0, 4, 0, 1);
        setMember(3, "cy", 99, 99, 20, 25, 4770, 12);
    }

    void TearDown() override
    {
        everyFrame = nullptr;
        GameTest::TearDown();
    }

    static void setMember(int m, const char* name, int32_t hp, int32_t maxHp, int32_t mp, int32_t maxMp,
                          double experience, int32_t level)
    {
        PartyMember& p = party[m];
        setFixedText(p.name, name);
        p.hp = hp;
        p.maxHp = maxHp;
        p.mp = mp;
        p.maxMp = maxMp;
        p.experience = experience;
        p.level = level;
        p.present = 1;
        p.objectRow = m;
        objects[m].cellX = 2 * m;
        objects[m].cellY = 5;
        objects[m].sprite = 2;
    }

    // Taps the keys four frames apart, each held for two frames, from the menu's second pass on
    // (key i is read by pass 4i + 2), and stops the menu `after` frames past the last tap.
    // False when the menu ended by itself before that.
    bool runMenu(const std::vector<int>& keys, long long after = 6)
    {
        const long long base = framesPresented() + 1;
        for (size_t i = 0; i < keys.size(); ++i) tapKeyAt(base + 4 * static_cast<long long>(i), keys[i], 2);
        stopAtFrame(base + 4 * static_cast<long long>(keys.size()) + after);
        bool stopped = false;
        try {
            gameMenu();
        } catch (const FrameLimitReached&) {
            stopped = true;
        }
        stopAtFrame(framesPresented() + 100000);
        return stopped;
    }

    // The column whose header is drawn in colour 1, the others being in colour 24; 0 otherwise.
    int currentColumn()
    {
        struct Header {
            const char* text;
            int x;
        };
        const Header headers[] = {{"STATS", 35}, {"ITEMS", 82}, {"MAGIC", 155}, {"SAVE", 205}, {"EXIT", 250}};
        int current = 0;
        for (int c = 1; c <= 5; ++c) {
            const Header& h = headers[c - 1];
            if (screenTextAt(35, h.x, 5, COLOUR_1) == h.text) {
                if (current != 0) return 0;
                current = c;
            } else if (screenTextAt(35, h.x, 5, GREY_24) != h.text) {
                return 0;
            }
        }
        return current;
    }

    // The chosen "Save" line (0 for "Save 1"), the others in colour 25; -1 otherwise.
    int chosenSaveLine()
    {
        const int ys[] = {52, 67, 80, 95, 110};
        int chosen = -1;
        for (int s = 0; s <= 4; ++s) {
            const std::string text = "SAVE " + std::to_string(s + 1);
            if (screenTextAt(ys[s], 35, 6, WHITE) == text) {
                if (chosen != -1) return -1;
                chosen = s;
            } else if (screenTextAt(ys[s], 35, 6, GREY_25) != text) {
                return -1;
            }
        }
        return chosen;
    }

    // The summary lines at y 120, 135, 150, ... 195 in colour 1.
    std::vector<std::string> summaryLines()
    {
        std::vector<std::string> lines;
        for (int y = 120; y <= 195; y += 15) lines.push_back(screenTextAt(y, 35, 34, COLOUR_1));
        return lines;
    }

    void writeBlocks()
    {
        writeFile("battles1.jss", "ana\nattack 1\nFocus\ndrainmana 3\nend\nend ana\n"
                                  "bo\nattack 1\nCalm\ndrainmana 5\nend\nend bo\n"
                                  "cy\nattack 2\nRush\nend\nend cy\n");
    }
};

TEST_F(GameMenuTest, EscapeIsIgnoredDuringTheFirstThirtyPasses)
{
    struct Case {
        std::vector<long long> taps;  // frames after which escape goes down, relative to the start
        long long closedAfter;         // frames presented when the menu returned; 0: still open
    };
    const Case cases[] = {
        {{0}, 0},       // read by pass 1
        {{29}, 0},      // read by pass 30, the last guarded one
        {{30}, 31},     // read by pass 31
        {{0, 29, 50}, 51},
        {{10, 40}, 41},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "first escape after frame " << c.taps.front() << ", " << c.taps.size()
                                        << " taps");
        const long long base = framesPresented();
        for (long long t : c.taps) tapKeyAt(base + t, KEY_ESCAPE);
        stopAtFrame(base + 100);
        long long closedAfter = 0;
        try {
            gameMenu();
            closedAfter = framesPresented() - base;
        } catch (const FrameLimitReached&) {
        }
        stopAtFrame(framesPresented() + 100000);
        EXPECT_EQ(closedAfter, c.closedAfter);
    }
}

TEST_F(GameMenuTest, EscapeOnTheWalkingViewOpensTheMenuAndOnlyALaterEscapeClosesIt)
{
    // Escape held for three frames opens the menu; the same press does not close it.
    pushKey(KEY_ESCAPE, true);
    releaseKeyAt(3, KEY_ESCAPE);
    tapKeyAt(40, KEY_ESCAPE);
    int shownColumn = 0;
    everyFrame = [&](long long frame) {
        if (frame == 20) shownColumn = currentColumn();
    };
    stopAtFrame(200);
    applyKeyActions();
    EXPECT_EQ(shownColumn, 1);
    EXPECT_EQ(framesPresented(), 41);  // closed by the pass that read the second escape
    EXPECT_EQ(actionCooldown, ACTION_COOLDOWN_FRAMES);
}

TEST_F(GameMenuTest, LeftAndRightMoveBetweenColumnsAndWrapAround)
{
    struct Case {
        std::vector<int> keys;
        int column;
    };
    const Case cases[] = {
        {{}, 1},
        {{R}, 2},
        {{R, R}, 3},
        {{L}, 5},                 // left from "Stats" goes to "Exit"
        {{L, L}, 4},
        {repeated(R, 4), 5},
        {repeated(R, 5), 1},      // right from "Exit" goes to "Stats"
        {{L, R}, 1},
        {{R, U, D, D}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.keys.size() << " keys, column " << c.column);
        ASSERT_TRUE(runMenu(c.keys));
        EXPECT_EQ(currentColumn(), c.column);
    }
}

TEST_F(GameMenuTest, StatsListsEveryMemberNotNamedNone)
{
    struct Case {
        const char* names[3];
    };
    const Case cases[] = {
        {{"ana", "bo", "cy"}},
        {{"ana", "none", " NONE"}},
        {{"none", "bo", "None"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.names[0] << "," << c.names[1] << "," << c.names[2]);
        for (int i = 1; i <= 3; ++i) setFixedText(party[i].name, c.names[i - 1]);
        ASSERT_TRUE(runMenu({}));
        for (int i = 1; i <= 3; ++i) {
            const PartyMember& m = party[i];
            const bool listed = toLowerAscii(trimLeft(c.names[i - 1])) != "none";
            const int y = 48 * i;
            EXPECT_EQ(screenTextAt(y + 4, 35, 8, GREEN), listed ? toUpperAscii(c.names[i - 1]) : "") << "member " << i;
            EXPECT_EQ(screenTextAt(y + 19, 35, 12, WHITE), listed ? "LEVEL:" + formatInt(m.level) : "") << "member " << i;
            EXPECT_EQ(screenTextAt(y + 32, 35, 12, WHITE), listed ? "EXP:" + formatReal(m.experience) : "")
                << "member " << i;
            EXPECT_EQ(screenTextAt(y + 4, 180, 12, WHITE), listed ? "HP:" + formatInt(m.hp) + "/" + formatInt(m.maxHp) : "")
                << "member " << i;
            EXPECT_EQ(screenTextAt(y + 19, 180, 12, WHITE),
                      listed ? "MP:" + formatInt(m.mp) + "/" + formatInt(m.maxMp) : "")
                << "member " << i;
        }
    }
    setFixedText(party[1].name, "ana");
    ASSERT_TRUE(runMenu({}));
    EXPECT_EQ(screenTextAt(80, 35, 12, WHITE), "EXP:150.5");
}

TEST_F(GameMenuTest, ItemsListTheChosenRowFirstWithinRowsZeroToThirty)
{
    for (int r = 0; r <= 30; ++r) {
        setFixedText(items[r].name, std::string("r") + std::to_string(r));
        items[r].kind = 100;
        items[r].count = r + 1;
    }
    struct Case {
        std::vector<int> keys;  // after "Items" is chosen
        int top;
    };
    const Case cases[] = {
        {{}, 0},
        {{U}, 0},                        // up at row 0 stays at 0
        {{D}, 1},
        {{D, D, U}, 1},
        {repeated(D, 25), 25},           // the last full list of six
        {repeated(D, 28), 28},           // only rows 28, 29 and 30
        {repeated(D, 30), 30},
        {repeated(D, 31), 30},           // down at row 30 stays at 30
        {repeated(D, 31) + std::vector<int>{U}, 29},
        {{D, D, L, R}, 0},               // a change of column sets the line to 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.keys.size() << " keys, top row " << c.top);
        ASSERT_TRUE(runMenu(std::vector<int>{R} + c.keys));
        ASSERT_EQ(currentColumn(), 2);
        for (int j = 0; j < 6; ++j) {
            const int k = c.top + j;
            const int y = 52 + 15 * j;
            const std::string row = k <= 30 ? std::string("R") + std::to_string(k) + "     " + std::to_string(k + 1) : "";
            EXPECT_EQ(screenTextAt(y, 35, 12, j == 0 ? GREEN : GREY_19), row) << "line " << j;
            EXPECT_EQ(screenTextAt(y, 35, 12, j == 0 ? GREY_19 : GREEN), "") << "line " << j;
        }
    }
}

// The stray "     0" rows under the items held are the free rows of the table, whose names are
// empty: the base rule lists them with their count. "hideemptyitems, 1" leaves them blank and
// keeps every other row, the chosen one included, where it was.
TEST_F(GameMenuTest, WithHideemptyitemsRowsWithoutANameAreBlankAndTheOthersKeepTheirPlaces)
{
    for (InventoryItem& item : items) item = InventoryItem{};
    giveItem("potion", 1);
    giveItem("potion", 1);
    giveItem("tonic", 11);
    setFixedText(items[3].name, "ether");  // a named row after two free ones
    items[3].count = 4;
    giveItem("", 1);  // an empty name counts up the first free row (row 2), which stays nameless
    ASSERT_EQ(items[2].count, 1);
    struct Case {
        bool hidden;
        std::vector<int> keys;  // after "Items" is chosen
        std::vector<std::string> rows;  // the six lines, the chosen one first
    };
    const Case cases[] = {
        {false, {}, {"POTION     2", "TONIC     1", "     1", "ETHER     4", "     0", "     0"}},
        {true, {}, {"POTION     2", "TONIC     1", "", "ETHER     4", "", ""}},
        {true, {D, D}, {"", "ETHER     4", "", "", "", ""}},  // a free row chosen: the top line is blank
        {true, {D, D, D}, {"ETHER     4", "", "", "", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.hidden ? "hidden, " : "base, ") << c.keys.size() << " keys");
        emptyItemsHidden = c.hidden;
        ASSERT_TRUE(runMenu(std::vector<int>{R} + c.keys));
        for (int j = 0; j < 6; ++j) {
            const int y = 52 + 15 * j;
            EXPECT_EQ(screenTextAt(y, 35, 14, j == 0 ? GREEN : GREY_19), c.rows[static_cast<size_t>(j)]) << "line " << j;
        }
    }
    ASSERT_EQ(items[2].count, 1);  // drawing changes nothing in the table
}

TEST_F(GameMenuTest, MagicChoosesAmongTheMembersDrawnAndShowsOnlyTheChosenBlockName)
{
    writeBlocks();
    struct Case {
        const char* names[3];
        std::vector<int> keys;  // after "Magic" is chosen
        int chosen;             // the member whose block name shows; 0 when none shows
    };
    const Case cases[] = {
        {{"ana", "bo", "cy"}, {}, 1},
        {{"ana", "bo", "cy"}, {U}, 1},            // up from member 1 stays on member 1
        {{"ana", "bo", "cy"}, {D}, 2},
        {{"ana", "bo", "cy"}, {D, D}, 3},
        {{"ana", "bo", "cy"}, {D, D, D}, 2},      // down from member 3 chooses member 2
        {{"ana", "bo", "cy"}, {D, D, D, U}, 1},
        {{"ana", "bo", "cy"}, {D, R, L}, 1},
        {{"ana", "none", "none"}, {D}, 1},        // back to 0, which becomes member 1
        {{"ana", "none", "cy"}, {D}, 0},          // the empty place 2 is chosen and shows nothing
        {{"ana", "none", "cy"}, {D, D}, 3},
        {{"ana", "none", "cy"}, {D, D, D}, 0},    // past member 3: back to place 2
    };
    const char* blockNames[] = {"FOCUS", "CALM", "OUT OF BOUNDS"};  // cy has no attack 1
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.names[0] << "," << c.names[1] << "," << c.names[2] << ", "
                                        << c.keys.size() << " keys, chosen " << c.chosen);
        for (int i = 1; i <= 3; ++i) setFixedText(party[i].name, c.names[i - 1]);
        ASSERT_TRUE(runMenu(std::vector<int>{R, R} + c.keys));
        ASSERT_EQ(currentColumn(), 3);
        for (int i = 1; i <= 3; ++i) {
            const bool listed = std::string(c.names[i - 1]) != "none";
            EXPECT_EQ(screenTextAt(30 * i + 22, 35, 8, GREEN), listed ? toUpperAscii(c.names[i - 1]) : "") << "member " << i;
            EXPECT_EQ(screenTextAt(30 * i + 37, 35, 14, WHITE), i == c.chosen ? blockNames[i - 1] : "") << "member " << i;
        }
    }
}

TEST_F(GameMenuTest, SaveLineWrapsFromTheLastSlotAndStaysAtTheFirst)
{
    struct Case {
        std::vector<int> keys;  // after "Save" is chosen
        int chosen;
    };
    const Case cases[] = {
        {{}, 0},
        {{U}, 0},                                 // up from "Save 1" stays there
        {{D}, 1},
        {repeated(D, 4), 4},
        {repeated(D, 5), 0},                      // down from "Save 5" goes back to "Save 1"
        {repeated(D, 4) + std::vector<int>{U}, 3},
        {{D, D, R, L}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.keys.size() << " keys, chosen " << c.chosen);
        ASSERT_TRUE(runMenu(repeated(R, 3) + c.keys));
        ASSERT_EQ(currentColumn(), 4);
        EXPECT_EQ(chosenSaveLine(), c.chosen);
    }
}

TEST_F(GameMenuTest, ExitChoosesNoFirstAndSwapsWithUpAndDown)
{
    struct Case {
        std::vector<int> keys;  // after "Exit" is chosen
        bool yes;
    };
    const Case cases[] = {
        {{}, false},
        {{U}, true},              // up from "No" chooses "Yes"
        {{U, D}, false},          // down from "Yes" chooses "No"
        {{D}, true},
        {{D, D}, false},
        {{U, U}, false},
        {{U, R, L}, false},
        {{SPACE}, false},         // space on "No" does nothing
        {{U, D, SPACE, SPACE}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.keys.size() << " keys, " << (c.yes ? "Yes" : "No"));
        ASSERT_TRUE(runMenu(std::vector<int>{L} + c.keys));
        ASSERT_EQ(currentColumn(), 5);
        EXPECT_EQ(screenTextAt(52, 35, 5, GREEN), "EXIT?");
        EXPECT_EQ(screenTextAt(67, 35, 3, WHITE), c.yes ? "YES" : "");
        EXPECT_EQ(screenTextAt(80, 35, 3, WHITE), c.yes ? "" : "NO");
    }
}

TEST_F(GameMenuTest, SpaceOnYesEndsTheGame)
{
    EXPECT_EXIT(
        {
            runMenu({L, U, SPACE}, 20);
            std::exit(3);  // the menu went on or returned
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(GameMenuTest, AQuitRequestEndsTheGameFromTheMenu)
{
    EXPECT_EXIT(
        {
            const long long base = framesPresented();
            everyFrame = [base](long long frame) {
                if (frame != base + 15) return;
                SDL_Event quit{};
                quit.type = SDL_QUIT;
                SDL_PushEvent(&quit);
            };
            runMenu({R, R, R, D}, 20);
            std::exit(3);  // the menu went on or returned
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(GameMenuTest, SpaceOnSave3WritesSlot2AndItsSummaryShows)
{
    setFixedText(party[2].name, "none");
    setFixedText(party[3].name, "none");
    ASSERT_TRUE(runMenu(repeated(R, 3) + std::vector<int>{D, D, SPACE}, 10));

    const std::string saved = readFile("save\\save2.sav");
    ASSERT_EQ(saved.size(), static_cast<size_t>(SAVE_FILE_SIZE));
    EXPECT_EQ(saved.substr(0, 7), std::string("ana\0\0\0\0", 7));
    saveGame(7);
    EXPECT_TRUE(saved == readFile("save\\save7.sav"));  // the whole game, as saveGame writes it

    // Browsing "Save 1" and "Save 2" only read them: no file is made for a slot not saved.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(gameDir + "/save"),
                            std::filesystem::directory_iterator()),
              2);  // slot 2, and slot 7 saved above
    EXPECT_FALSE(fileExists("save\\save0.sav"));
    EXPECT_FALSE(fileExists("save\\save1.sav"));

    // The summary read after the save: one member, two lines.
    EXPECT_EQ(chosenSaveLine(), 2);
    EXPECT_EQ(summaryLines(),
              (std::vector<std::string>{"ANA  HP:40/45   LV.3", "MP:7/9   EXP:150.5", "", "", "", ""}));
}

TEST_F(GameMenuTest, SlotSummaryListsTheMembersOfTheFileNotNamedNone)
{
    const std::string ana = summaryBytes("ana", 40, 45, 7, 9, 150.5, 3);
    const std::string bo = summaryBytes("Bo", -3, 30, 0, 4, 0, 1);
    const std::string rowanne = summaryBytes("Rowanne", 123456, 999999, 11, 12, 4770.25, 12);
    const std::string none = summaryBytes("none", 1, 2, 3, 4, 5, 6);
    const std::string rest(SAVE_FILE_SIZE - 105, '\x7f');
    const std::vector<std::string> nothing = {"", "", "", "", "", ""};
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"three members", ana + bo + rowanne + rest,
         {"ANA  HP:40/45   LV.3", "MP:7/9   EXP:150.5", "BO  HP:-3/30   LV.1", "MP:0/4   EXP:0",
          "ROWANNE  HP:123456/999999   LV.12", "MP:11/12   EXP:4770.25"}},
        {"members 2 and 3 none", ana + none + summaryBytes(" NONE", 1, 1, 1, 1, 1, 1) + rest,
         {"ANA  HP:40/45   LV.3", "MP:7/9   EXP:150.5", "", "", "", ""}},
        {"only member 2", none + bo + none + rest, {"BO  HP:-3/30   LV.1", "MP:0/4   EXP:0", "", "", "", ""}},
        {"a longer file", ana + bo + rowanne + rest + "tail",
         {"ANA  HP:40/45   LV.3", "MP:7/9   EXP:150.5", "BO  HP:-3/30   LV.1", "MP:0/4   EXP:0",
          "ROWANNE  HP:123456/999999   LV.12", "MP:11/12   EXP:4770.25"}},
        // Empty names are not "none": a whole save whose summary is zero lists three members.
        {"a summary of zeros", std::string(105, '\0') + rest,
         {"  HP:0/0   LV.0", "MP:0/0   EXP:0", "  HP:0/0   LV.0", "MP:0/0   EXP:0", "  HP:0/0   LV.0",
          "MP:0/0   EXP:0"}},
        // A file shorter than a save holds no save: the slot is empty.
        {"only the summary", ana + bo + rowanne, nothing},
        {"member 1 and two letters", ana + "bo", nothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile("save\\save3.sav", c.bytes);
        ASSERT_TRUE(runMenu(repeated(R, 3) + repeated(D, 3)));
        EXPECT_EQ(chosenSaveLine(), 3);
        EXPECT_EQ(summaryLines(), c.lines);
        EXPECT_TRUE(readFile("save\\save3.sav") == c.bytes);  // only read
    }
}

TEST_F(GameMenuTest, ASlotThatHoldsNoSaveShowsEmptyAndBrowsingItCreatesNothing)
{
    // "Save 1" holds ana's save; "Save 2" is each kind of slot that holds none. Going down from
    // one to the other clears the summary: nothing of slot 1's party, no nameless members.
    const std::string none = summaryBytes("none", 0, 0, 0, 0, 0, 0);
    const std::string good =
        summaryBytes("ana", 40, 45, 7, 9, 150.5, 3) + none + none + std::string(SAVE_FILE_SIZE - 105, '\x11');
    const std::string folder = gameDir + "/save";
    writeFile("save\\save0.sav", good);
    for (const refused_slots::Case& c : refused_slots::cases()) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(refused_slots::make(c.kind, folder, folder + "/save1.sav"));
        const std::string files = refused_slots::listing(folder);
        // Key i is read by pass 4i + 2 of the run: the frame before down is read shows "Save 1".
        std::vector<std::string> onSaveOne;
        const long long downRead = framesPresented() + 4 * 3 + 2;
        everyFrame = [&](long long frame) {
            if (frame == downRead - 1) onSaveOne = summaryLines();
        };
        ASSERT_TRUE(runMenu(repeated(R, 3) + std::vector<int>{D}));
        everyFrame = nullptr;
        EXPECT_EQ(onSaveOne, (std::vector<std::string>{"ANA  HP:40/45   LV.3", "MP:7/9   EXP:150.5", "", "", "", ""}));
        EXPECT_EQ(chosenSaveLine(), 1);
        EXPECT_EQ(summaryLines(), (std::vector<std::string>{"", "", "", "", "", ""}));
        EXPECT_EQ(refused_slots::listing(folder), files);
        refused_slots::restore(folder);
    }
}

TEST_F(GameMenuTest, SlotSummaryIsReadAgainOnlyAfterAKey)
{
    // "Save 1" is chosen by the third right, read by pass 10; the file changes after frame 20 and
    // the screen still shows it as it was, until up (which leaves "Save 1" chosen) is read by
    // pass 31.
    const long long base = framesPresented();
    for (long long frame : {1, 5, 9}) tapKeyAt(base + frame, R, 2);
    tapKeyAt(base + 30, U, 2);
    std::vector<std::string> before;
    everyFrame = [&](long long frame) {
        if (frame == base + 20)
            writeFile("save\\save0.sav", summaryBytes("late", 1, 2, 3, 4, 5, 6) + std::string(SAVE_FILE_SIZE - 35, '\0'));
        if (frame == base + 29) before = summaryLines();
    };
    stopAtFrame(base + 40);
    try {
        gameMenu();
        ADD_FAILURE() << "the menu ended";
    } catch (const FrameLimitReached&) {
    }
    EXPECT_EQ(chosenSaveLine(), 0);
    EXPECT_EQ(before, (std::vector<std::string>{"", "", "", "", "", ""}));  // no file yet: an empty slot
    EXPECT_EQ(summaryLines(), (std::vector<std::string>{"LATE  HP:1/2   LV.6", "MP:3/4   EXP:5", "  HP:0/0   LV.0",
                                                        "MP:0/0   EXP:0", "  HP:0/0   LV.0", "MP:0/0   EXP:0"}));
}

TEST_F(GameMenuTest, SlotsThatCannotBeOpenedLeaveTheMenuRunningAndOtherSlotsWhole)
{
    const std::string none = summaryBytes("none", 0, 0, 0, 0, 0, 0);
    const std::string good =
        summaryBytes("ana", 40, 45, 7, 9, 150.5, 3) + none + none + std::string(SAVE_FILE_SIZE - 105, '\x11');
    const std::vector<std::string> empty = {"", "", "", "", "", ""};

    // "Save 2" is a folder: it shows as empty, and saving there does nothing.
    writeFile("save\\save0.sav", good);
    std::filesystem::create_directories(gameDir + "/save/save1.sav");
    setFixedText(party[1].name, "other");
    ASSERT_TRUE(runMenu(repeated(R, 3) + std::vector<int>{D, SPACE}));
    EXPECT_EQ(chosenSaveLine(), 1);
    EXPECT_EQ(summaryLines(), empty);
    EXPECT_TRUE(std::filesystem::is_directory(gameDir + "/save/save1.sav"));
    EXPECT_TRUE(readFile("save\\save0.sav") == good);

    // No save folder: nothing can be read or written; every slot shows as empty.
    std::filesystem::remove_all(gameDir + "/save");
    ASSERT_TRUE(runMenu(repeated(R, 3) + std::vector<int>{SPACE, D, SPACE, D}));
    EXPECT_EQ(chosenSaveLine(), 2);
    EXPECT_EQ(summaryLines(), empty);
    EXPECT_FALSE(std::filesystem::exists(gameDir + "/save"));
}

TEST_F(GameMenuTest, EveryKindOneItemUsedFromTheMenuRestoresAHundred)
{
    party[1].hp = 10;
    party[1].maxHp = 1000;
    setFixedText(items[0].name, "potion");
    items[0].kind = 1;
    items[0].count = 3;
    battleItemUses = 4;
    // Each use: space on the row, then space in the member picker, which starts on member 1.
    ASSERT_TRUE(runMenu(std::vector<int>{R} + repeated(SPACE, 6), 10));
    EXPECT_EQ(party[1].hp, 310);
    EXPECT_EQ(items[0].count, 0);
    EXPECT_EQ(battleItemUses, 0);
    EXPECT_EQ(currentColumn(), 2);
    EXPECT_EQ(screenTextAt(52, 35, 12, GREEN), "     0");  // the emptied row stays chosen
}

// With "waitrelease, 1" the space that chose the potion's row, held for over a second, does not
// also choose in the member picker; the next press does, and one potion is used.
TEST_F(GameMenuTest, WithWaitreleaseAHeldSpaceUsesNoItemTwice)
{
    spaceWaitsForRelease = true;
    party[1].hp = 10;
    party[1].maxHp = 1000;
    setFixedText(items[0].name, "potion");
    items[0].kind = 1;
    items[0].count = 3;
    const long long base = framesPresented() + 1;
    tapKeyAt(base, R, 2);
    pressKeyAt(base + 4, SPACE);
    releaseKeyAt(base + 160, SPACE);
    long long usedAt = 0;
    everyFrame = [&](long long frame) {
        if (usedAt == 0 && items[0].count != 3) usedAt = frame - base;
    };
    tapKeyAt(base + 164, SPACE, 2);
    stopAtFrame(base + 200);
    EXPECT_THROW(gameMenu(), FrameLimitReached);
    stopAtFrame(framesPresented() + 100000);
    everyFrame = nullptr;
    EXPECT_EQ(items[0].count, 2);
    EXPECT_EQ(party[1].hp, 110);
    EXPECT_GT(usedAt, 164);
}

TEST_F(GameMenuTest, SpaceInMagicRunsAttackBlockOneOfTheChosenMember)
{
    writeBlocks();
    ASSERT_TRUE(runMenu({R, R, D, SPACE, SPACE}));
    EXPECT_EQ(party[2].mp, -10);  // bo's "drainmana 5", twice
    EXPECT_EQ(party[1].mp, 7);
    EXPECT_EQ(party[3].mp, 20);
    EXPECT_EQ(screenTextAt(97, 35, 14, WHITE), "CALM");  // still on member 2

    // A member without block 1 runs nothing.
    ASSERT_TRUE(runMenu({R, R, D, D, SPACE}));
    EXPECT_EQ(party[3].mp, 20);
    EXPECT_EQ(party[2].mp, -10);
}

TEST_F(GameMenuTest, AKnockedOutMemberCastsNothingWhileKnockoutsAreOn)
{
    writeBlocks();
    party[2].knockedOut = 1;
    party[2].hp = 0;
    knockoutsOn = 1;
    ASSERT_TRUE(runMenu({R, R, D, SPACE}));
    EXPECT_EQ(party[2].mp, 0);  // bo stays down: no "drainmana 5"
    // Without knockouts the base rule stands: a member casts whatever his state.
    knockoutsOn = 0;
    ASSERT_TRUE(runMenu({R, R, D, SPACE}));
    EXPECT_EQ(party[2].mp, -5);
}

TEST_F(GameMenuTest, AKeyStillHeldWhenALongCastEndsDoesNotCastAgain)
{
    // The cast lasts a second; space held past its end comes back through the key repeat at the
    // menu's next pass, where it counts as nothing. Held on, it repeats 500 ms later and casts.
    writeFile("battles1.jss", "ana\nattack 1\nFocus\ndrainmana 3\npause\npause\nend\nend ana\n");
    struct Case {
        uint32_t releaseAfterMs;  // after the first cast began
        int casts;
    };
    const Case cases[] = {{1250, 1}, {1400, 1}, {1750, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "released " << c.releaseAfterMs << " ms after the cast");
        party[1].mp = 30;
        const long long base = framesPresented();
        uint32_t castAt = 0;
        bool released = false;
        everyFrame = [&](long long frame) {
            if (castAt == 0 && party[1].mp < 30) castAt = platform.virtualTicks;
            if (castAt != 0 && !released && platform.virtualTicks >= castAt + c.releaseAfterMs) {
                pushKey(SPACE, false);
                released = true;
                stopAtFrame(frame + 80);
            }
        };
        tapKeyAt(base + 1, R);
        tapKeyAt(base + 5, R);
        pressKeyAt(base + 9, SPACE);
        stopAtFrame(base + 2000);
        try {
            gameMenu();
            ADD_FAILURE() << "the menu ended";
        } catch (const FrameLimitReached&) {
        }
        everyFrame = nullptr;
        stopAtFrame(framesPresented() + 100000);
        ASSERT_TRUE(released);
        EXPECT_EQ(party[1].mp, 30 - 3 * c.casts);
    }
}


// "savesalike, 1": the slots are "Game 1" to "Game 5" as in the title menu's load list, a save
// says so beside its slot until the next key, a slot without a save says it is empty.
TEST_F(GameMenuTest, WithSavesalikeTheSlotsReadAsGamesAndASaveSaysSo)
{
    savesAlike = true;
    setFixedText(party[2].name, "none");
    setFixedText(party[3].name, "none");
    struct Case {
        std::vector<int> keys;  // after "Save" is chosen
        int chosen;
        const char* word;  // beside the chosen slot, in colour 2
        const char* summary;
    };
    const Case cases[] = {
        {{}, 0, "", "EMPTY"},
        {{D, SPACE}, 1, "SAVED.", "ANA  HP:40/45   LV.3"},
        {{D, SPACE, D}, 2, "", "EMPTY"},       // the word goes with the next key
        {{D, SPACE, D, U}, 1, "", "ANA  HP:40/45   LV.3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.keys.size() << " keys");
        std::filesystem::remove(gameDir + "/save/save1.sav");
        ASSERT_TRUE(runMenu(repeated(R, 3) + c.keys));
        const int ys[] = {52, 67, 80, 95, 110};
        for (int s = 0; s <= 4; ++s)
            EXPECT_EQ(screenTextAt(ys[s], 35, 6, s == c.chosen ? WHITE : GREY_25), "GAME " + std::to_string(s + 1));
        EXPECT_EQ(screenTextAt(ys[c.chosen], 105, 6, GREEN), c.word);
        EXPECT_EQ(summaryLines()[0], c.summary);
    }
    // A save that cannot be written says so instead.
    std::filesystem::remove_all(gameDir + "/save");
    ASSERT_TRUE(runMenu(repeated(R, 3) + std::vector<int>{D, SPACE}));
    EXPECT_EQ(screenTextAt(67, 105, 10, GREEN), "NOT SAVED!");
}

// "exitanswers, 1": both answers of the Exit question stand on screen, the chosen one in white
// and the other in the slots' grey; by the base rule only the chosen one shows.
TEST_F(GameMenuTest, WithExitanswersBothAnswersOfExitShow)
{
    exitAnswersShown = true;
    struct Case {
        std::vector<int> keys;  // after "Exit" is chosen
        bool yes;
    };
    const Case cases[] = {{{}, false}, {{U}, true}, {{U, D}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.keys.size() << " keys");
        ASSERT_TRUE(runMenu(std::vector<int>{L} + c.keys));
        EXPECT_EQ(screenTextAt(67, 35, 3, c.yes ? WHITE : GREY_25), "YES");
        EXPECT_EQ(screenTextAt(80, 35, 2, c.yes ? GREY_25 : WHITE), "NO");
    }
}

}  // namespace
