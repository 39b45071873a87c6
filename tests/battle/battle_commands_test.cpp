// The battle's target pickers, the magic and item menus, Defend, and battles won through a magic
// block and after an item, all driven by key events.
#include <functional>
#include <string>
#include <vector>

#include "battle/battle_commands.hpp"
#include "battle/battle_end.hpp"
#include "battle/battle_fixture.hpp"
#include "battle/battle_loop.hpp"
#include "core/files.hpp"
#include "core/frame.hpp"
#include "core/state.hpp"
#include "core/text.hpp"
#include "render/image.hpp"
#include "render/map_view.hpp"
#include "support/game_fixture.hpp"
#include "support/screen_text.hpp"

namespace {

constexpr uint32_t WHITE = 0xFCFCFC;  // colour 31 of the test palette
constexpr uint32_t GREEN = 0x00A800;  // colour 2
// Both codes exceed one byte: 264 is 256 + 8 and 283 is 256 + 27. The tests send them beside the
// real keys to pin down which menus look at the low byte alone.
constexpr int KEYPAD_8 = 264;         // the low eight bits of backspace
constexpr int F2 = 283;               // the low eight bits of escape

// The logical y of a text row of the panel on a 640 x 480 screen.
int textRowY(int row)
{
    // Logical coordinates are doubled on the screen, so row 14 gives 170 here and is drawn from
    // pixel 340 down.
    return 12 * row + 2;
}

// Sets up three members at cells (2,5), (4,5) and (6,5) on object rows 1 to 3, and three living
// enemies at (5,1), (8,1) and (11,1) on object rows 10 to 12. Menus run inside the real frame
// loop: keys are queued for future frames first, then the menu is called and either returns or is
// cut off by a frame limit.
class BattleCommandsTest : public BattleScreenFixture<GameTest> {
  protected:
    void SetUp() override
    {
        BattleScreenFixture::SetUp();
        openBattleScreen(true);
        for (int m = 1; m <= 3; ++m) placeMember(m, 2 * m, 5);
        for (int e = 1; e <= 3; ++e) placeEnemy(e, 2 + 3 * e, 1);
    }

    // The text over an objects row's figure (with the camera at 0).
    std::string textOver(int row, int n, uint32_t rgb)
    {
        const WorldObject& o = objects[row];
        // A cell is 40 screen pixels wide and high, and the reader wants logical units with y
        // before x. Member 2 at cell (4,5) without offsets is therefore read at y 100, x 80.
        return screenTextAt(roundToInt((o.cellY * 40 + o.offsetY) / 2.0), roundToInt((o.cellX * 40 + o.offsetX) / 2.0), n,
                      rgb);
    }

    void placeMember(int m, int cellX, int cellY)
    {
        // A member's object row equals its number here, while enemies start at row 10, so the
        // figures of the two sides never share a row.
        party[m].objectRow = m;
        party[m].present = 1;
        party[m].hp = 40;
        party[m].maxHp = 45;
        // The name has to match the 'hero' section that writeBlocks and the magic battle write,
        // because the blocks are filed under it.
        setFixedText(party[m].name, "hero");
        WorldObject& figure = objects[m];
        figure.cellX = cellX;
        figure.cellY = cellY;
        figure.sprite = 2;
    }

    void placeEnemy(int e, int cellX, int cellY)
    {
        Enemy& enemy = enemies[e];
        enemy.objectRow = 9 + e;
        enemy.hp = 5;
        enemy.alive = 1;
        // Far above the 400-frame limit that the battle tests set.
        enemy.actionInterval = 1000000;
        WorldObject& figure = objects[9 + e];
        figure.cellX = cellX;
        figure.cellY = cellY;
        figure.sprite = 3;
    }

    // Taps the keys two frames apart after an idle frame, so that a key like the one read last is
    // read as a new press: key i is read by pass 2i + 3 of the loop that starts now.
    void tapKeys(const std::vector<int>& keys)
    {
        // With 10 frames already presented, three keys are tapped at frames 12, 14 and 16. Keys
        // must be queued before the menu is called, as the call does not come back until the menu
        // ends or the frame limit is hit.
        const long long base = framesPresented() + 2;
        for (size_t i = 0; i < keys.size(); ++i) tapKeyAt(base + 2 * static_cast<long long>(i), keys[i]);
    }

    // Runs a menu or picker; -1 when it was still running after `frames` more frames.
    int32_t runWithin(long long frames, const std::function<int32_t()>& menu)
    {
        // The frame limit makes the loop throw FrameLimitReached out of the menu. The catch below
        // leaves the result at -1, which no test expects from a menu, so a menu that hangs fails
        // its comparison instead of blocking the run.
        stopAtFrame(framesPresented() + frames);
        int32_t result = -1;
        try {
            result = menu();
        } catch (const FrameLimitReached&) {
        }
        // Moves the limit far ahead again; otherwise the next menu run in the same test would be
        // stopped by the old one.
        stopAtFrame(framesPresented() + 100000);
        return result;
    }

    // Runs a menu until the frame after its last key has been presented, and leaves it there.
    void runUntilAfterKeys(const std::vector<int>& keys, const std::function<void()>& menu)
    {
        // The last of k keys is tapped 2k frames from now and the stop comes two frames later.
        // With one key that is a tap at +2 and a stop at +4, which leaves time for the key to be
        // read and its result to be drawn.
        const long long stop = framesPresented() + 2 * static_cast<long long>(keys.size()) + 2;
        tapKeys(keys);
        stopAtFrame(stop);
        try {
            menu();
            // Unlike runWithin, a normal return is the failure here. The caller wants the screen
            // and the cursor row as an open menu leaves them, and leaving by the exception keeps
            // both in place for reading.
            ADD_FAILURE() << "the menu ended";
        } catch (const FrameLimitReached&) {
        }
        stopAtFrame(framesPresented() + 100000);
    }

    void fillCursorRow()
    {
        // Dirties the fields that cursorRowClear looks at. Without this a picker that never
        // touched the row would pass, since the row could have been zero from the start.
        for (int field = 1; field <= 5; ++field) *objectField(CURSOR_ROW, field) = 7;
    }
    bool cursorRowClear()
    {
        for (int field = 1; field <= 5; ++field)
            if (*objectField(CURSOR_ROW, field) != 0) return false;
        return true;
    }

    // battles1.jss with blocks `first` to `last` for 'hero'; block n is named by n + 1 copies of
    // the n-th letter and its body is `body(n)`.
    void writeBlocks(int first, int last, const std::function<std::string(int)>& body)
    {
        // A call for block 0 alone with the body "drainmana 3" writes the lines hero, attack 0, a,
        // drainmana 3, end, end hero. Every call replaces the whole file, so blocks of an earlier
        // call are gone.
        std::string text = "hero\n";
        for (int n = first; n <= last; ++n)
            text += "attack " + std::to_string(n) + "\n" + blockName(n) + "\n" + body(n) + "\nend\n";
        text += "end hero\n";
        writeFile("battles1.jss", text);
    }
    // Names differ in letter and in length: block 1 is "bb", block 11 is twelve times "l". A wrong
    // row is thus visible in the text, and the cursor's distance from the left edge depends on the
    // chosen name.
    static std::string blockName(int n) { return std::string(n + 1, static_cast<char>('a' + n)); }
};

// Up and left step to the next enemy, down and right to the previous one, wrapping at both ends:
// from enemy 1, two ups give 3 and a third gives 1 again, while one down gives 3. A step that
// lands on a defeated enemy goes on until it finds a living one.
TEST_F(BattleCommandsTest, EnemyPickerMovesWithTheArrowsAndSkipsDefeatedEnemies)
{
    constexpr int U = KEY_UP, D = KEY_DOWN, L = KEY_LEFT, R = KEY_RIGHT;
    struct Case {
        bool alive1, alive2, alive3;
        std::vector<int> keys;
        int32_t target;
    };
    // With enemy 2 defeated, {D, U, U} goes from 1 back to 3, forward past the end to 1, then onto
    // 2. Skipping is backward by then, so it falls back to 1, where a forward skip would have
    // given 3. {U} alone still skips forward, from 1 over 2 to 3.
    const Case cases[] = {
        {true, true, true, {}, 1},
        {true, true, true, {U, U}, 3},
        {true, true, true, {U, U, U}, 1},
        {true, true, true, {D}, 3},
        {true, true, true, {D, D}, 2},
        {true, true, true, {L}, 2},
        {true, true, true, {R}, 3},
        {true, false, true, {U}, 3},
        {true, false, true, {L, L}, 1},
        {true, false, true, {D}, 3},
        {true, false, true, {D, D}, 1},
        // Once a down or right key has been read, the skipping stays backward.
        {true, false, true, {D, U, U}, 1},
        {true, false, true, {R, L, L}, 1},
        {false, true, true, {}, 2},
        {false, true, true, {D}, 3},
        {true, true, false, {D}, 2},
        {false, false, true, {D, D}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "alive " << c.alive1 << c.alive2 << c.alive3 << ", "
                                        << c.keys.size() << " keys, target " << c.target);
        enemies[1].alive = c.alive1;
        enemies[2].alive = c.alive2;
        enemies[3].alive = c.alive3;
        std::vector<int> keys = c.keys;
        // Space confirms the target. It is added here so that the table holds only the moves.
        keys.push_back(KEY_SPACE);
        tapKeys(keys);
        // The space is read by pass 2k + 1 when there are k keys, so a limit of 2k + 4 frames
        // leaves a small margin and still catches a picker that ignores it.
        EXPECT_EQ(runWithin(2 * static_cast<long long>(keys.size()) + 4, chooseEnemyTarget), c.target);
        EXPECT_TRUE(cursorRowClear());
    }
}

TEST_F(BattleCommandsTest, PickerCursorStandsOnTheTargetFigure)
{
    // Enemy 2 stands on object row 11. Offsets that are not zero show that the cursor copies the
    // figure's shift within its cell and not just the cell.
    objects[11].offsetX = 12;
    objects[11].offsetY = -4;
    runUntilAfterKeys({KEY_UP}, [] { chooseEnemyTarget(); });
    const WorldObject& cursor = objects[CURSOR_ROW];
    EXPECT_EQ(cursor.sprite, CURSOR_SPRITE);
    EXPECT_EQ(cursor.cellX, objects[11].cellX);
    EXPECT_EQ(cursor.cellY, objects[11].cellY);
    EXPECT_EQ(cursor.offsetX, 12);
    EXPECT_EQ(cursor.offsetY, -4);

    // Down from member 1 wraps to member 3, whose figure is on object row 3.
    runUntilAfterKeys({KEY_DOWN}, [] { chooseMemberTarget(); });
    EXPECT_EQ(objects[CURSOR_ROW].cellX, objects[3].cellX);
    EXPECT_EQ(objects[CURSOR_ROW].sprite, CURSOR_SPRITE);
}

// Leaving without a choice returns 0, which cannot be mistaken for a target because targets count
// from 1. The two codes above one byte cancel the pickers just as backspace and escape do.
TEST_F(BattleCommandsTest, PickersAreLeftWithBackspaceOrEscapeAndClearTheCursor)
{
    const std::pair<const char*, int32_t (*)()> pickers[] = {{"enemy", chooseEnemyTarget},
                                                              {"member", chooseMemberTarget}};
    for (const auto& [name, picker] : pickers) {
        for (int cancel : {KEY_BACKSPACE, KEY_ESCAPE, F2, KEYPAD_8}) {
            // After an up the picker stands on target 2, so this half of the runs proves that
            // cancelling returns 0 and not the place reached.
            for (bool moveFirst : {false, true}) {
                SCOPED_TRACE(testing::Message() << name << " picker, key " << cancel << (moveFirst ? " after up" : ""));
                fillCursorRow();
                std::vector<int> keys = {cancel};
                if (moveFirst) keys.insert(keys.begin(), KEY_UP);
                tapKeys(keys);
                EXPECT_EQ(runWithin(2 * static_cast<long long>(keys.size()) + 4, picker), 0);
                EXPECT_TRUE(cursorRowClear());
            }
        }
    }
}

TEST_F(BattleCommandsTest, PickerWithNothingToChooseReturnsAtOnce)
{
    for (int e = 1; e <= 3; ++e) enemies[e].alive = 0;
    // The row is dirtied because a picker must clear it even when it leaves before showing a
    // cursor.
    fillCursorRow();
    EXPECT_EQ(runWithin(5, chooseEnemyTarget), 0);
    EXPECT_TRUE(cursorRowClear());
    for (int m = 1; m <= 3; ++m) party[m].knockedOut = 1;
    fillCursorRow();
    EXPECT_EQ(runWithin(5, chooseMemberTarget), 0);
    EXPECT_TRUE(cursorRowClear());
    // Neither picker presented a frame: the test for an empty choice comes before the loop, which
    // would otherwise have no valid target to stand on.
    EXPECT_EQ(framesPresented(), 0);
}

// The member picker moves and skips like the enemy picker, but passes over members by their
// knockedOut flag. With 2 out, two downs go from 1 to 3, then over 2 to 1; with 1 out, the picker
// already opens on 2.
TEST_F(BattleCommandsTest, MemberPickerSkipsKnockedOutMembers)
{
    struct Case {
        int32_t out;  // the knocked-out member
        std::vector<int> keys;
        int32_t target;
    };
    const Case cases[] = {
        {2, {KEY_UP}, 3},
        {2, {KEY_DOWN, KEY_DOWN}, 1},
        {2, {KEY_DOWN, KEY_UP, KEY_UP}, 1},
        {1, {}, 2},
        {3, {KEY_RIGHT}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "member " << c.out << " out, " << c.keys.size() << " keys");
        // Sets the flag for one member and clears it for the other two, which undoes the case
        // before.
        for (int m = 1; m <= 3; ++m) party[m].knockedOut = m == c.out;
        std::vector<int> keys = c.keys;
        keys.push_back(KEY_SPACE);
        tapKeys(keys);
        EXPECT_EQ(runWithin(2 * static_cast<long long>(keys.size()) + 4, chooseMemberTarget), c.target);
    }
}

// The list leaves out block 0 and shows blocks 1 to 11 in pages of five. The choice is limited to
// level - 1 blocks, yet a page also names the blocks beyond that limit: with the choice on 7, rows
// 14 to 18 show 6 to 10.
TEST_F(BattleCommandsTest, MagicMenuShowsThePageOfFiveThatHoldsTheChoiceWithTheCursorBesideIt)
{
    writeBlocks(0, 11, [](int n) { return "drainmana " + std::to_string(n); });
    party[1].level = 8;  // 11 blocks, 7 of them usable
    party[1].mp = 50;
    struct Case {
        int downs, ups;
        int32_t sel;
        int32_t cameraX, cameraY;
    };
    // Nine downs from block 1 would reach 10 but stop at 7. Six downs and two ups go to 7 and back
    // to 5, which also turns the page back. The camera values vary because the cursor is a map
    // figure: its cell and offset must make up for the camera to stay beside the fixed panel.
    const Case cases[] = {
        {0, 0, 1, 0, 0}, {4, 0, 5, -37, -53}, {5, 0, 6, 0, 0}, {5, 0, 6, -37, -53}, {9, 0, 7, -120, -6}, {6, 2, 5, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.downs << " down, " << c.ups << " up, camera " << c.cameraX << ","
                                        << c.cameraY);
        PvPVarX = c.cameraX;
        PvPVarY = c.cameraY;
        updateVisibleRange();
        std::vector<int> keys(c.downs, KEY_DOWN);
        keys.insert(keys.end(), c.ups, KEY_UP);
        int32_t m = 1;
        runUntilAfterKeys(keys, [&m] { magicMenu(m); });

        // Integer division finds the page: choice 7 gives 6 / 5 * 5 = 5, so the page starts at
        // block 6; choice 5 gives 0 and the first page.
        const int page = (c.sel - 1) / 5 * 5;
        for (int i = 1; i <= 5; ++i) {
            const int n = page + i;
            const bool chosen = n == c.sel;
            const std::string name = toUpperAscii(blockName(n));
            EXPECT_EQ(screenTextAt(textRowY(13 + i), 0, 14, chosen ? GREEN : WHITE), name) << "row " << 13 + i;
            // Reading the same row in the other colour must find nothing, so a name drawn in both
            // colours would be noticed.
            EXPECT_EQ(screenTextAt(textRowY(13 + i), 0, 14, chosen ? WHITE : GREEN), "") << "row " << 13 + i;
        }

        // The cursor figure stands just right of the chosen name, centred on its row.
        const WorldObject& cursor = objects[CURSOR_ROW];
        ASSERT_EQ(cursor.sprite, CURSOR_SPRITE);
        // The position is looked up in cellPixel below, so the cell has to be checked first.
        ASSERT_TRUE(cellPixel.contains(cursor.cellX) && cellPixel.contains(cursor.cellY));
        const int left = cellPixel[cursor.cellX] + cursor.offsetX + PvPVarX;
        const int top = cellPixel[cursor.cellY] + cursor.offsetY + PvPVarY;
        // The two-letter name of block 1 ends at 2 * (14 + 6) + 1 = 41, so the cursor's left edge
        // must lie between 42 and 69.
        const int nameEnd = 2 * (7 * textLength(blockName(c.sel)) + 6) + 1;  // its last screen column
        EXPECT_GT(left, nameEnd);
        EXPECT_LE(left, nameEnd + 28);
        // A text row is nine logical lines high, 18 on the screen. The middle of the 40-pixel
        // cursor, top + 20, has to fall within them: for row 14 that is 340 to 357.
        const int rowTop = 2 * textRowY(13 + c.sel - page);
        EXPECT_GE(top + 20, rowTop);
        EXPECT_LE(top + 20, rowTop + 17);
    }
    EXPECT_EQ(party[1].mp, 50);  // nothing was run
}

// Level 1 gives no usable block, so the choice stays at 0: the names are listed without a
// highlight and the cursor waits beside the first row. Space then acts on block 0, which the list
// does not show.
TEST_F(BattleCommandsTest, MagicMenuAtLevelOneListsNamesButSpaceRunsBlockZero)
{
    // The drain differs by block, so the magic points left tell which one ran: block 0 takes 3 and
    // leaves 17, block 1 would take 4 and leave 16.
    writeBlocks(0, 6, [](int n) { return "drainmana " + std::to_string(n + 3); });
    party[1].level = 1;
    party[1].mp = 20;
    int32_t m = 1;
    runUntilAfterKeys({}, [&m] { magicMenu(m); });
    for (int i = 1; i <= 5; ++i) {
        EXPECT_EQ(screenTextAt(textRowY(13 + i), 0, 14, WHITE), toUpperAscii(blockName(i))) << "row " << 13 + i;
        EXPECT_EQ(screenTextAt(textRowY(13 + i), 0, 14, GREEN), "") << "row " << 13 + i;
    }
    const WorldObject& cursor = objects[CURSOR_ROW];
    const int top = cellPixel[cursor.cellY] + cursor.offsetY + PvPVarY;
    EXPECT_GE(top + 20, 2 * textRowY(14));
    EXPECT_LE(top + 20, 2 * textRowY(14) + 17);

    tapKeys({KEY_DOWN, KEY_SPACE});  // down changes nothing: there is no block to choose
    // The menu returns 1 once space has ended it and 0 when it is cancelled. This differs from
    // itemMenu, which returns 1 for escape.
    EXPECT_EQ(runWithin(10, [&m] { return magicMenu(m); }), 1);
    EXPECT_EQ(party[1].mp, 17);  // block 0 ran
    // Ending with space clears the cursor row, whereas cancelling leaves the cursor standing, as
    // the next test shows.
    EXPECT_TRUE(cursorRowClear());

    // Without a block 0 the space still ends the menu, and nothing runs.
    writeBlocks(1, 6, [](int n) { return "drainmana " + std::to_string(n + 3); });
    tapKeys({KEY_DOWN, KEY_SPACE});
    EXPECT_EQ(runWithin(10, [&m] { return magicMenu(m); }), 1);
    EXPECT_EQ(party[1].mp, 17);
}

TEST_F(BattleCommandsTest, MagicMenuIsLeftWithBackspaceOrEscapeAndKeepsItsCursor)
{
    // The blocks ask for 50 while the member has 20, so neither reaches its drainmana line and the
    // magic points must stay at 20.
    writeBlocks(1, 2, [](int) { return "prerequisite 50\ndrainmana 1"; });
    // Level 3 makes both blocks usable, so the downs below really move the choice.
    party[1].level = 3;
    party[1].mp = 20;
    int32_t m = 1;
    for (int cancel : {KEY_BACKSPACE, KEY_ESCAPE, F2}) {
        SCOPED_TRACE(testing::Message() << "key " << cancel);
        tapKeys({KEY_DOWN, cancel});
        EXPECT_EQ(runWithin(10, [&m] { return magicMenu(m); }), 0);
        EXPECT_EQ(objects[CURSOR_ROW].sprite, CURSOR_SPRITE);
    }

    // A block that fails its prerequisite leaves the menu open until it is cancelled.
    const long long base = framesPresented();
    tapKeys({KEY_SPACE, KEY_DOWN, KEY_SPACE, KEY_ESCAPE});
    EXPECT_EQ(runWithin(20, [&m] { return magicMenu(m); }), 0);
    // Key 3, counted from zero, is read by pass 2 * 3 + 3 = 9, when eight frames have been
    // presented. Had the first space closed the menu, it would have ended in pass 3 after two
    // frames.
    EXPECT_EQ(framesPresented(), base + 8);  // escape, the fourth key, was read by the ninth pass
    EXPECT_EQ(party[1].mp, 20);
}

// Here escape returns 1, while leaving with space returns 0 whether or not something was used.
// Callers must not treat the result like that of magicMenu.
TEST_F(BattleCommandsTest, ItemMenuIsLeftOnlyWithEscape)
{
    setFixedText(items[0].name, "potion");
    items[0].kind = 1;
    items[0].count = 2;
    battleItemUses = 2;
    const long long base = framesPresented();
    tapKeys({KEY_BACKSPACE, KEYPAD_8, KEY_ESCAPE});
    EXPECT_EQ(runWithin(20, itemMenu), 1);
    // Escape is read by pass 7, after six frames. An end on backspace would have come in pass 3,
    // after two, and one on the keypad key in pass 5, after four.
    EXPECT_EQ(framesPresented(), base + 6);  // backspace did not end it
    EXPECT_EQ(items[0].count, 2);
    EXPECT_EQ(battleItemUses, 2);
    EXPECT_EQ(party[1].hp, 40);
}

TEST_F(BattleCommandsTest, ItemMenuSpaceOnARowWithoutAnItemEndsWithNoEffect)
{
    // A name that reads as a number marks a row without an item. Kind and count are filled in as
    // for a usable item, so the name alone decides.
    for (const char* name : {"", "123", " -7"}) {
        SCOPED_TRACE(testing::Message() << "name '" << name << "'");
        setFixedText(items[1].name, name);
        items[1].kind = 1;
        items[1].count = 3;
        battleItemUses = 0;
        tapKeys({KEY_DOWN, KEY_SPACE});
        // The result is the same 0 as after a used item, so the caller cannot tell the two apart
        // by it; the count, the uses and the hit points show that nothing happened.
        EXPECT_EQ(runWithin(10, itemMenu), 0);
        EXPECT_EQ(items[1].count, 3);
        EXPECT_EQ(fixedTextValue(items[1].name), name);
        EXPECT_EQ(battleItemUses, 0);
        EXPECT_EQ(party[1].hp, 40);
    }
}

// The list scrolls under a fixed choice, so the top row is the one used. It stops at both ends of
// the table and does not wrap: up at row 0 stays there, and 31 downs end on row 30.
TEST_F(BattleCommandsTest, ItemMenuSpaceUsesTheTopRowKeptWithinTheTable)
{
    struct Case {
        std::vector<int> keys;
        int32_t row;
    };
    const Case cases[] = {
        {{}, 0},
        {{KEY_UP}, 0},
        {{KEY_DOWN, KEY_DOWN}, 2},
        {std::vector<int>(31, KEY_DOWN), 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.keys.size() << " keys");
        // The whole table is refilled for each case, so exactly one row may differ from 5
        // afterwards.
        for (int row = 0; row <= 30; ++row) {
            setFixedText(items[row].name, "herb");
            items[row].kind = 1;
            items[row].count = 5;
        }
        party[1].hp = 10;
        // A maximum of 500 leaves room for the full effect: an item of kind 1 adds 100, from 10 to
        // 110. The usual 45 would hide the amount.
        party[1].maxHp = 500;
        battleItemUses = 0;
        std::vector<int> keys = c.keys;
        keys.push_back(KEY_SPACE);  // the row
        // The second space is read by the member picker that the first one opened; it starts on
        // member 1, so no arrow is needed.
        keys.push_back(KEY_SPACE);  // member 1
        tapKeys(keys);
        EXPECT_EQ(runWithin(2 * static_cast<long long>(keys.size()) + 4, itemMenu), 0);
        for (int row = 0; row <= 30; ++row) EXPECT_EQ(items[row].count, row == c.row ? 4 : 5) << "row " << row;
        EXPECT_EQ(party[1].hp, 110);
        EXPECT_EQ(battleItemUses, 1);
    }
}

// Six rows of text, 13 to 18, show the choice and the five table rows after it. With 28 downs
// these are 28, 29 and 30, and the last three lines must be blank because the table ends at row
// 30.
TEST_F(BattleCommandsTest, ItemMenuShowsTheChoiceOnTopAndTheNextRowsUnderIt)
{
    for (int row = 0; row <= 30; ++row) {
        // Names of one to four letters, so that neighbouring rows read differently.
        setFixedText(items[row].name, std::string(1 + row % 4, static_cast<char>('a' + row % 26)));
        items[row].kind = 1;
        items[row].count = 1;
    }
    for (int downs : {2, 28}) {
        SCOPED_TRACE(testing::Message() << downs << " down");
        runUntilAfterKeys(std::vector<int>(downs, KEY_DOWN), [] { itemMenu(); });
        for (int line = 0; line <= 5; ++line) {
            const int row = downs + line;
            const std::string expected = row <= 30 ? toUpperAscii(fixedTextValue(items[row].name)) : "";
            EXPECT_EQ(screenTextAt(textRowY(13 + line), 0, 20, line == 0 ? GREEN : WHITE), expected) << "text row " << 13 + line;
        }
    }
}

// With "hideemptyitems, 1" the list opens on the first row with an item and passes over free
// rows: a used-up potion in row 0 no longer hides the choice, nor ends the turn with nothing used.
TEST_F(BattleCommandsTest, ItemMenuWithEmptyItemsHiddenChoosesOnlyRowsWithAnItem)
{
    for (int row = 0; row <= 30; ++row) setFixedText(items[row].name, "");
    // The held rows have gaps before and between them, so both the opening position and a step
    // over free rows are tested.
    const std::pair<int, const char*> held[] = {{2, "tonic"}, {5, "potion"}, {6, "salts"}};
    for (const auto& [row, name] : held) {
        setFixedText(items[row].name, name);
        items[row].kind = 1;
        items[row].count = 3;
    }
    emptyItemsHidden = true;
    struct Case {
        std::vector<int> keys;
        int32_t used;
        std::vector<std::string> shown;  // text rows 13 on, the first in the choice's colour
    };
    // The shown rows close up: potion of row 5 comes directly under tonic of row 2. Four downs go
    // 2, 5, 6 and then stay on 6; after two downs, three ups go 5, 2 and stay on 2.
    const Case cases[] = {
        {{}, 2, {"TONIC", "POTION", "SALTS", ""}},
        {{KEY_DOWN}, 5, {"POTION", "SALTS", ""}},
        {{KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_DOWN}, 6, {"SALTS", ""}},
        {{KEY_DOWN, KEY_DOWN, KEY_UP, KEY_UP, KEY_UP}, 2, {"TONIC", "POTION", "SALTS", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.keys.size() << " keys");
        // Every case runs twice with the same moves: once stopped while open, to read the list,
        // and once with the two spaces that use the item.
        runUntilAfterKeys(c.keys, [] { itemMenu(); });
        for (size_t line = 0; line < c.shown.size(); ++line)
            EXPECT_EQ(screenTextAt(textRowY(13 + static_cast<int>(line)), 0, 20, line == 0 ? GREEN : WHITE), c.shown[line])
                << "text row " << 13 + line;
        for (const auto& [row, name] : held) items[row].count = 3;
        party[1].hp = 10;
        party[1].maxHp = 500;
        std::vector<int> keys = c.keys;
        keys.push_back(KEY_SPACE);  // the row
        keys.push_back(KEY_SPACE);  // member 1
        tapKeys(keys);
        EXPECT_EQ(runWithin(2 * static_cast<long long>(keys.size()) + 4, itemMenu), 0);
        for (const auto& [row, name] : held) EXPECT_EQ(items[row].count, row == c.used ? 2 : 3) << name;
    }
    // The switch is shared state and is put back by hand, since the other item tests count on free
    // rows being shown.
    emptyItemsHidden = false;
}

TEST_F(BattleCommandsTest, DefendHealsFifteenPercentOfTheMaximumAndShowsTheAmount)
{
    struct Case {
        int32_t maxHp, hp, after;
        const char* shown;
    };
    // 15 percent of 45 is 6.75, rounded to 7, and of 225 it is 33.75, rounded to 34. From 42 the
    // sum 49 would pass the maximum, so the hit points end at 45 and the text shows 0. Below zero
    // the same 7 is added: -20 becomes -13.
    const Case cases[] = {
        {45, 10, 17, "7"}, {45, 42, 45, "0"}, {45, 45, 45, "0"}, {225, 100, 134, "34"}, {45, -20, -13, "7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "hp " << c.hp << " of " << c.maxHp);
        party[2].maxHp = c.maxHp;
        party[2].hp = c.hp;
        defend(2);
        EXPECT_EQ(party[2].hp, c.after);
        EXPECT_EQ(textOver(2, 4, GREEN), c.shown);
    }
}

TEST_F(BattleCommandsTest, MagicBlockWinsABattle)
{
    // Block 1 first asks for a target, which is why a third space is queued, and then strikes it.
    writeFile("battles1.jss", "hero\nattack 1\nFire\naquiretarget\nhurtthis\nend\nend hero\n");
    party[1].experience = 914;  // level 2: one usable block, attack 17
    // A place named "none" counts as empty, so member 1 fights alone.
    setFixedText(party[2].name, "none");
    setFixedText(party[3].name, "none");
    // With enemies 2 and 3 already down, the defeat of enemy 1 ends the battle.
    enemies[2].alive = 0;
    enemies[3].alive = 0;
    // Magic is two rows below the first command. The spaces come four frames apart, which gives
    // the next menu time to open before its key arrives.
    tapKeyAt(0, KEY_DOWN);
    tapKeyAt(2, KEY_DOWN);
    tapKeyAt(4, KEY_SPACE);   // Magic
    tapKeyAt(8, KEY_SPACE);   // the first block
    tapKeyAt(12, KEY_SPACE);  // its target
    int32_t result = 0;
    // A battle that does not end throws FrameLimitReached at frame 400; nothing catches it here,
    // so the test fails instead of hanging.
    stopAtFrame(400);
    runBattle(result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(enemies[1].alive, 0);
    EXPECT_EQ(enemies[1].hp, 0);
    // Ready flag and gauge are both back at 0: running the block cost the member its turn.
    EXPECT_EQ(party[1].ready, 0);
    EXPECT_EQ(party[1].gauge, 0);
    EXPECT_TRUE(cursorRowClear());
}

TEST_F(BattleCommandsTest, ItemUseSpendsTheTurnAndTheNextMemberWinsTheBattle)
{
    // The battle derives the maximum from the experience and replaces the 45 that placeMember set.
    // Under 45 the potion's 100 points could not bring the member from 10 to 110.
    party[1].experience = 2634;  // level 3: 225 hit points at most
    party[1].hp = 10;
    // Member 2 is ready from the start, so it can take over as soon as the potion has spent member
    // 1's turn.
    party[2].ready = 1;
    setFixedText(party[3].name, "none");
    enemies[2].alive = 0;
    enemies[3].alive = 0;
    setFixedText(items[0].name, "potion");
    items[0].kind = 1;
    items[0].count = 2;
    battleItemUses = 0;
    tapKeyAt(0, KEY_DOWN);
    tapKeyAt(2, KEY_DOWN);
    tapKeyAt(4, KEY_DOWN);
    tapKeyAt(6, KEY_SPACE);   // Item, read by pass 7
    tapKeyAt(10, KEY_SPACE);  // the potion
    tapKeyAt(14, KEY_SPACE);  // member 1
    // Item lies three rows below Attack: three downs led to it, and three ups lead back.
    tapKeyAt(18, KEY_UP);     // member 2 has the highlight now
    tapKeyAt(20, KEY_UP);
    tapKeyAt(22, KEY_UP);
    tapKeyAt(24, KEY_SPACE);  // Attack
    tapKeyAt(28, KEY_SPACE);  // the enemy
    int32_t result = 0;
    stopAtFrame(400);
    runBattle(result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(items[0].count, 1);
    // One use is counted and one potion is gone from the two, so the item was applied a single
    // time even though three spaces followed for other menus.
    EXPECT_EQ(battleItemUses, 1);
    EXPECT_EQ(party[1].hp, 110);
    EXPECT_EQ(party[1].ready, 0);
    EXPECT_EQ(party[2].ready, 0);
    EXPECT_EQ(party[2].gauge, 0);
    EXPECT_EQ(enemies[1].alive, 0);
}

// "battlecues, 1": a heal's picker starts on the member with the smallest share of the points it
// gives (the first of equals, never one knocked out) and names the member under the cursor. By
// the base rule it starts on member 1.
TEST_F(BattleCommandsTest, WithBattlecuesAHealPickerStartsOnTheMemberWhoNeedsItMost)
{
    struct Case {
        const char* what;
        bool cues;
        HealKind kind;
        int32_t points[4];  // of 45 hit points, or of 10 magic points
        int32_t out;        // a knocked-out member, or 0
        int32_t target;
    };
    const Case cases[] = {
        {"base rule", false, HEAL_HIT_POINTS, {0, 30, 10, 20}, 0, 1},
        {"lowest hit points", true, HEAL_HIT_POINTS, {0, 40, 10, 30}, 0, 2},
        {"the lowest is knocked out", true, HEAL_HIT_POINTS, {0, 40, 5, 30}, 2, 3},
        {"equals", true, HEAL_HIT_POINTS, {0, 20, 20, 40}, 0, 1},
        {"all full", true, HEAL_HIT_POINTS, {0, 45, 45, 45}, 0, 1},
        {"lowest magic points", true, HEAL_MAGIC_POINTS, {0, 10, 2, 5}, 0, 2},
    };
    const char* names[] = {"", "ANA", "BO", "CY"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        battleCues = c.cues;
        for (int m = 1; m <= 3; ++m) {
            setFixedText(party[m].name, names[m]);
            party[m].maxHp = 45;
            party[m].maxMp = 10;
            party[m].hp = c.kind == HEAL_HIT_POINTS ? c.points[m] : 20;
            party[m].mp = c.kind == HEAL_MAGIC_POINTS ? c.points[m] : 0;
            party[m].knockedOut = m == c.out;
        }
        // Up then down: back on the member it started on, and the choice is made there.
        tapKeys({KEY_UP, KEY_DOWN, KEY_SPACE});
        const bool full = c.points[c.target] == (c.kind == HEAL_HIT_POINTS ? 45 : 10);
        const int32_t chosen = runWithin(12, [&c] { return chooseHealTarget(c.kind); });
        if (c.cues && full) {
            EXPECT_EQ(chosen, -1) << "a member who is full was taken";
            EXPECT_EQ(textOver(c.target, 9, WHITE), std::string(names[c.target]) + ": FULL");
        } else {
            EXPECT_EQ(chosen, c.target);
            if (c.cues) {
                EXPECT_EQ(textOver(c.target, 3, WHITE), names[c.target]);
            }
        }
    }
    battleCues = false;
}

// "battlecues, 1": a spell list shows each block's cost from its "prerequisite" line and the
// caster's magic points, and no cursor figure (beside the names it read as a stray bracket).
TEST_F(BattleCommandsTest, WithBattlecuesTheMagicListShowsCostsAndNoCursorFigure)
{
    writeBlocks(1, 3, [](int n) { return n == 2 ? std::string("drainmana 1") : "prerequisite " + std::to_string(2 * n) + "\ndrainmana 1"; });
    party[1].level = 8;
    party[1].mp = 12;
    party[1].maxMp = 21;
    setFixedText(party[1].name, "hero");
    battleCues = true;
    fillCursorRow();
    objects[CURSOR_ROW].sprite = 0;
    int32_t m = 1;
    runUntilAfterKeys({}, [&m] { magicMenu(m); });
    EXPECT_EQ(screenTextAt(textRowY(13), 0, 20, WHITE), "HERO   MP 12/21");
    EXPECT_EQ(screenTextAt(textRowY(14), 0, 20, GREEN), "BB          2 MP");
    EXPECT_EQ(screenTextAt(textRowY(15), 0, 20, WHITE), "CCC");  // no "prerequisite": no cost shown
    EXPECT_EQ(screenTextAt(textRowY(16), 0, 20, WHITE), "DDDD        6 MP");
    EXPECT_EQ(objects[CURSOR_ROW].sprite, 0);
    // At level 3 only blocks 1 and 2 can be chosen, and only they are listed.
    party[1].level = 3;
    runUntilAfterKeys({}, [&m] { magicMenu(m); });
    EXPECT_EQ(screenTextAt(textRowY(15), 0, 20, WHITE), "CCC");
    EXPECT_EQ(screenTextAt(textRowY(16), 0, 20, WHITE), "");
    battleCues = false;
}

// Mend at full health, through the battle: with "battlecues, 1" the picker refuses the member
// (and says why over it), leaving it costs nothing, and the spell list is left with escape. By
// the base rule the heal is given, does nothing, and takes its magic points.
TEST_F(BattleCommandsTest, WithBattlecuesAHealAtFullHealthIsRefusedAndCostsNothing)
{
    writeFile("battles1.jss", "hero\nattack 1\nMend\nprerequisite 3\ngethealtarget\ndrainmana 3\nhealthis\nend\nend hero\n");
    for (int m = 1; m <= 3; ++m) party[m].experience = 914;  // level 2: block 1 is usable
    recomputeLevels();
    for (int m = 1; m <= 3; ++m) {
        party[m].hp = party[m].maxHp;
        party[m].mp = party[m].maxMp;
    }
    ASSERT_GE(party[1].maxMp, 3);
    for (const bool cues : {true, false}) {
        SCOPED_TRACE(cues ? "battlecues, 1" : "the base rule");
        battleCues = cues;
        party[1].mp = party[1].maxMp;
        party[1].ready = 0;
        party[1].gauge = 0;
        selectedCommand = 1;
        long long fullFrames = 0;
        const long long start = framesPresented();
        // Magic, Mend, space on the member, escape from the picker, escape from the list.
        const int keys[] = {KEY_DOWN, KEY_DOWN, KEY_SPACE, KEY_SPACE, KEY_SPACE, KEY_ESCAPE, KEY_ESCAPE};
        for (size_t i = 0; i < std::size(keys); ++i) tapKeyAt(start + 4 * static_cast<long long>(i), keys[i]);
        fightUntil([&] {
            fullFrames += textOver(1, 10, WHITE) == "HERO: FULL";
            return false;
        }, 100);
        if (cues) {
            EXPECT_EQ(party[1].mp, party[1].maxMp);
            EXPECT_GT(fullFrames, 0);
        } else {
            EXPECT_EQ(party[1].mp, party[1].maxMp - 3);
            EXPECT_EQ(fullFrames, 0);
        }
        EXPECT_EQ(party[1].hp, party[1].maxHp);
    }
    battleCues = false;
}

}  // namespace
