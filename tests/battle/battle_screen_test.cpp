// The battle screen by its pixels: command colours, gauge bars and "M:" lines, text over figures;
// the message log, spare rows, lunges and pauses across the tick counter's wrap.
#include <SDL.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "battle/battle_fixture.hpp"
#include "battle/battle_loop.hpp"
#include "battle/battle_screen.hpp"
#include "core/files.hpp"
#include "core/frame.hpp"
#include "core/state.hpp"
#include "core/text.hpp"
#include "platform/clock.hpp"
#include "render/image.hpp"
#include "render/map_view.hpp"
#include "support/game_fixture.hpp"
#include "support/screen_text.hpp"

namespace {

constexpr uint32_t WHITE = 0xFCFCFC;  // colour 31 of the test palette
constexpr uint32_t GREEN = 0x00A800;  // colour 2
constexpr uint32_t BLUE = 0x5454FC;   // colour 9
constexpr uint32_t BLACK = 0x000000;  // colour 16
// Written in capitals because that is how textAt reads the screen: a "Hi" drawn in the last part
// of these tests comes back as "HI". Command c, counted from 1, is entry c - 1.
const char* const COMMANDS[] = {"ATTACK", "DEFEND", "MAGIC", "ITEM"};

using battle_fixture::everyFrame;

// Each test starts from the same field: three named members with 40 hit points on object rows 1 to
// 3, and one enemy on row 10. Some tests run a whole battle up to a chosen frame, others call a
// single drawing or movement function and look at the frames it presents.
class BattleScreenTest : public BattleScreenFixture<GameTest> {
  protected:
    void SetUp() override
    {
        BattleScreenFixture::SetUp();
        // The screen must be open before anything is placed. The visible range is worked out at
        // once because several tests draw without running a battle, so no first view update would
        // do it for them.
        openBattleScreen(true);
        const char* names[] = {"", "Ana", "Bo", "Cy"};
        for (int m = 1; m <= 3; ++m) {
            setFixedText(party[m].name, names[m]);
            party[m].objectRow = m;
            party[m].hp = 40;
            place(m, 2 * m, 5);
        }
        Enemy& enemy = enemies[1];
        enemy.objectRow = 10;
        enemy.hp = 500;
        enemy.alive = 1;
        // An interval far longer than any of these tests, so the enemy takes no turn, and 500 hit
        // points keep one blow from ending the battle.
        enemy.actionInterval = 1000000;
        place(10, 5, 1);
    }

    // The offsets default to 0, so placing a figure again also removes an old displacement. The
    // row is not checked here: a caller with a row that may lie off the table has to ask
    // objects.contains first.
    static void place(int row, int cellX, int cellY, int offsetX = 0, int offsetY = 0)
    {
        WorldObject& o = objects[row];
        o.cellX = cellX;
        o.cellY = cellY;
        o.offsetX = offsetX;
        o.offsetY = offsetY;
        o.sprite = 3;
    }

    // A logical pixel covers two by two screen pixels, and its upper left one stands for it.
    uint32_t logicalPixel(int x, int y) { return screenPixel(2 * x, 2 * y); }

    // The text of up to n characters drawn at logical (x, y) in the colour rgb; a character not
    // drawn in that colour reads as a space, trailing spaces dropped.
    std::string textAt(int y, int x, int n, uint32_t rgb)
    {
        std::string text;
        for (int i = 1; i <= n; ++i) {
            // The first character starts at x + 8, the following ones 7 logical pixels apart.
            const int left = x + 7 * i + 1;
            // The column right of the code column is set for any drawn character, so one pixel of
            // it tells whether there is a character in this colour at all.
            if (logicalPixel(left + 1, y + 4) != rgb) {
                text += ' ';
                continue;
            }
            // The left column of a character holds its code, bit k in row y + k. For 'A', code 65,
            // rows y and y + 6 are set, which gives 1 + 64.
            int code = 0;
            for (int k = 0; k < 9; ++k)
                if (logicalPixel(left, y + k) == rgb) code |= 1 << k;
            text += static_cast<char>(code);
        }
        while (!text.empty() && text.back() == ' ') text.pop_back();
        return text;
    }

    // Runs a battle until frame `frame` has been presented.
    void runBattleToFrame(long long frame)
    {
        // The frame number is absolute, counted like framesPresented(), so a test that runs
        // several battles has to add the count it started from. The limit is thrown out of
        // runBattle, which leaves the battle's state as it was in that frame for the checks.
        stopAtFrame(frame);
        int32_t result = 0;
        try {
            runBattle(result);
            ADD_FAILURE() << "the battle ended";
        } catch (const FrameLimitReached&) {
        }
    }

    // A copy of the whole pixel buffer, so that later drawing does not change the snapshot it is
    // compared with.
    std::vector<unsigned char> screenBytes()
    {
        const auto* p = static_cast<const unsigned char*>(screenSurface->pixels);
        return std::vector<unsigned char>(p, p + static_cast<size_t>(screenSurface->h) * screenSurface->pitch);
    }

    // The colours of the five rows of a gauge bar's column, when they are all the same; else 1.
    uint32_t barColumn(int x, int y)
    {
        // The value 1 for a mixed column equals neither GREEN nor BLACK, so such a column fails
        // either comparison.
        const uint32_t top = logicalPixel(x, y);
        for (int row = y + 1; row <= y + 4; ++row)
            if (logicalPixel(x, row) != top) return 1;
        return top;
    }
};

// Both battles run in one fixture. A new battle puts the highlight back on member 1 and the first
// command, so the second case counts its keys from there: one step right to member 2, two down to
// command 3.
TEST_F(BattleScreenTest, HighlightedCommandOfTheHighlightedMemberIsColourNine)
{
    party[2].ready = 1;
    struct Case {
        std::vector<int> keys;
        int member, command;
    };
    const Case cases[] = {{{}, 1, 1}, {{KEY_RIGHT, KEY_DOWN, KEY_DOWN}, 2, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.keys.size() << " keys");
        const long long base = framesPresented();
        for (size_t i = 0; i < c.keys.size(); ++i) tapKeyAt(base + 2 * static_cast<long long>(i), c.keys[i]);
        // The keys are two frames apart and each is read by the pass after it. With three keys the
        // last is tapped at base + 4 and the run ends at base + 7, when its effect is on the
        // screen.
        runBattleToFrame(base + 2 * static_cast<long long>(c.keys.size()) + 1);
        for (int p = 1; p <= 3; ++p) {
            const int x = 75 * (p - 1);
            for (int command = 1; command <= 4; ++command) {
                const int y = 168 + 12 * command;
                const bool highlighted = p == c.member && command == c.command;
                const bool shown = p != 3;  // member 3 is not ready
                SCOPED_TRACE(testing::Message() << "member " << p << ", command " << command);
                // Each label is read once per colour. A label in the other colour reads as spaces,
                // which textAt drops, so the empty string proves that it is not in this colour,
                // and for member 3 both reads must be empty.
                EXPECT_EQ(textAt(y, x, 6, BLUE), highlighted ? COMMANDS[command - 1] : "");
                EXPECT_EQ(textAt(y, x, 6, WHITE), shown && !highlighted ? COMMANDS[command - 1] : "");
            }
            EXPECT_EQ(textAt(168, x, 7, GREEN), toUpperAscii(fixedTextValue(party[p].name)));
            EXPECT_EQ(textAt(228, x, 7, GREEN), "40/45");
        }
    }
}

// The states stand 12 logical pixels apart from y = 192 on, one for each member. Member 2 is ready
// and shows its magic points there, while the other two show how far their gauges have filled.
TEST_F(BattleScreenTest, DuringALungeTheStatesShowGaugeBarsAndTheMagicLine)
{
    party[2].ready = 1;
    party[2].experience = 914;  // level 2: 21 magic points at most
    party[2].mp = 12;
    party[3].gauge = 48;  // the pass and the extra tick of member 1's space make it 50
    tapKeyAt(0, KEY_SPACE);  // Attack
    tapKeyAt(4, KEY_SPACE);  // the enemy; the lunge starts after frame 5
    runBattleToFrame(8);
    // The bar widths below follow from these gauges, so the test stops here if they differ.
    ASSERT_EQ(party[1].gauge, 0);
    ASSERT_EQ(party[3].gauge, 50);

    // Member 1, highlighted but no longer ready, has no commands; nothing is in colour 9.
    for (int p = 1; p <= 3; ++p)
        for (int command = 1; command <= 4; ++command) {
            const int y = 168 + 12 * command, x = 75 * (p - 1);
            EXPECT_EQ(textAt(y, x, 6, BLUE), "") << "member " << p << ", command " << command;
            EXPECT_EQ(textAt(y, x, 6, WHITE), p == 2 ? COMMANDS[command - 1] : "")
                << "member " << p << ", command " << command;
        }

    EXPECT_EQ(textAt(204, 220, 8, GREEN), "M:12/21");
    for (int x = 220; x <= 309; ++x) {
        EXPECT_EQ(barColumn(x, 192), BLACK) << "member 1, column " << x;
        // The bar is 90 columns wide for a gauge of 100. A gauge of 50 fills 45 of them, columns
        // 220 to 264.
        EXPECT_EQ(barColumn(x, 216), x < 265 ? GREEN : BLACK) << "member 3, column " << x;
    }
    // The pixels just left, right and below are not black, which fixes the bar's size: a longer or
    // taller black area would fail here.
    for (int y : {192, 216}) {
        EXPECT_NE(logicalPixel(219, y), BLACK);
        EXPECT_NE(logicalPixel(310, y), BLACK);
        EXPECT_NE(logicalPixel(250, y + 5), BLACK);
    }
}

TEST_F(BattleScreenTest, BattleLogKeepsTheTenNewestLinesAndNeverWritesLineZero)
{
    pushBattleLog("Missed");
    pushBattleLog("Missed");
    EXPECT_EQ(battleLog[10], "Missed");
    EXPECT_EQ(battleLog[9], "Missed");
    EXPECT_EQ(battleLog[8], "");
    for (int i = 1; i <= 12; ++i) pushBattleLog("line " + std::to_string(i));
    for (int line = 1; line <= 10; ++line) EXPECT_EQ(battleLog[line], "line " + std::to_string(line + 2));
    // The line pushed out at the top must not end up in entry 0, which the table also has.
    EXPECT_EQ(battleLog[0], "");
}

TEST_F(BattleScreenTest, SpareRowIsTheFirstRowFromMinusNinetyNineWithNothingInIt)
{
    struct Case {
        std::vector<int> taken;
        int field;  // the field that holds something in the taken rows
        int32_t spare;
    };
    const Case cases[] = {
        {{}, 3, -99},
        {{-99, -98}, 3, -97},
        {{-99}, 1, -98},
        {{-99}, 5, -98},
        {{-99}, 6, -99},  // only position and sprite count
        {{-100, 136}, 3, -99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.taken.size() << " rows taken in field " << c.field);
        // Clears the figures of SetUp and the rows taken by the case before.
        objects = {};
        for (int row : c.taken) *objectField(row, c.field) = 5;
        EXPECT_EQ(findSpareRow(), c.spare);
    }

    // With every row taken there is none, and an effect is skipped.
    objects = {};
    for (int row = FIRST_SPARE_ROW; row <= LAST_SPARE_ROW - 1; ++row) objects[row].sprite = 1;
    EXPECT_EQ(findSpareRow(), LAST_SPARE_ROW);
    // A negative offset counts as something in the row too, so now the last row is taken as well
    // and the search returns a row outside the table.
    objects[LAST_SPARE_ROW].offsetY = -1;
    EXPECT_FALSE(objects.contains(findSpareRow()));
    const auto before = objects;
    playEffect(2, 2, 0, 0, 128, 136);
    // No frame has been presented since the test began, so the effect returned without showing or
    // waiting for anything, and the comparison of the bytes shows that it wrote to no row.
    EXPECT_EQ(framesPresented(), 0);
    EXPECT_EQ(std::memcmp(&before, &objects, sizeof objects), 0);
}

// Position is kept as cell times 40 plus offset, so a check does not depend on how a movement
// splits it between the two. The two objects are copies, because their rows change again in later
// frames.
struct LungeFrame {
    long long x, y;  // the lunging figure in screen pixels of the map
    WorldObject hit, marker;
};

// The lunge aims 15 pixels below the target's corner. Its length is the sum of both distances, 175
// pixels, and a tenth of that, rounded down, gives the number of steps each way, with 15 frames
// for the hit in between.
TEST_F(BattleScreenTest, LungeTakesOneStepPerTenPixelsShowsTheHitAndComesBack)
{
    place(1, 2, 5);
    place(10, 6, 5);
    std::vector<LungeFrame> frames;
    everyFrame = [&frames] {
        const WorldObject& a = objects[1];
        frames.push_back({a.cellX * 40LL + a.offsetX, a.cellY * 40LL + a.offsetY, objects[HIT_ROW], objects[139]});
    };
    lungeAt(1, 10, 15);
    // The hook refers to a local vector, so it has to go before the vector does.
    everyFrame = nullptr;

    // 160 + 15 pixels: 17 steps of 9.4 and 0.9, rounded to 9 and 1.
    ASSERT_EQ(frames.size(), 17u + 15u + 17u);
    for (int i = 1; i <= 49; ++i) {
        SCOPED_TRACE(testing::Message() << "frame " << i);
        const LungeFrame& f = frames[i - 1];
        // Steps away from the start: 1 to 17 on the way out, 17 during the hit, then 16 in frame
        // 33 down to 0 in frame 49. Rounded steps do not reach the target exactly: 17 times 9 is
        // 153 of 160 pixels.
        const int out = i <= 17 ? i : i <= 32 ? 17 : 49 - i;
        EXPECT_EQ(f.x, 80 + 9 * out);
        EXPECT_EQ(f.y, 200 + out);
        // During the hit the figure's marker is cleared and the hit figure stands on the target's
        // cell. In the other frames the marker follows the lunging figure exactly.
        if (i >= 18 && i <= 32) {
            EXPECT_EQ(f.hit.sprite, HIT_SPRITE);
            EXPECT_EQ(f.hit.cellX, 6);
            EXPECT_EQ(f.hit.cellY, 5);
            EXPECT_EQ(f.marker.sprite, 0);
            EXPECT_EQ(f.marker.cellX, 0);
        } else {
            EXPECT_EQ(f.hit.sprite, 0);
            EXPECT_EQ(f.marker.sprite, MARKER_SPRITE);
            EXPECT_EQ(f.marker.cellX * 40LL + f.marker.offsetX, f.x);
            EXPECT_EQ(f.marker.cellY * 40LL + f.marker.offsetY, f.y);
        }
    }
    // Cell and offset are checked apart here: the figure must be back on its cell with no offset
    // left, not merely at the same pixel.
    EXPECT_EQ(objects[1].cellX, 2);
    EXPECT_EQ(objects[1].offsetX, 0);
    EXPECT_EQ(objects[1].cellY, 5);
    EXPECT_EQ(objects[1].offsetY, 0);
    EXPECT_EQ(objects[HIT_ROW].sprite, 0);
}

// A member's marker row goes down as its number goes up: 139 for member 1, 138 for member 2. When
// both figures are members, the marker goes to the second one, and row 139 stays untouched
// although member 1 is the one that lunges.
TEST_F(BattleScreenTest, LungeMarkerBelongsToTheMemberAmongRowsOneToThree)
{
    struct Case {
        int a, b;
        int offsetX;  // of b, on the same cell as a when the figures are close
        long long frames;
        int markerRow;  // 0: the hit figure's row serves as marker and shows nothing
    };
    const Case cases[] = {
        {20, 21, 0, 13 + 15 + 13, 0},  // rows outside 1 to 3: k is 0
        {20, 21, 9, 15, 0},            // less than 10 pixels apart: only the hit frames
        {1, 2, 0, 5 + 15 + 5, 138},    // both members: b's marker
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rows " << c.a << " and " << c.b << ", offset " << c.offsetX);
        objects = {};
        place(c.a, 2, 1);
        // The distances give the frame counts. From cell 2 to 5 it is 120 + 15 pixels, 13 steps;
        // from 2 to 3 it is 40 + 15, 5 steps. In the close case the offset of -15 cancels the 15
        // passed to lungeAt, which leaves 9 pixels and no step.
        place(c.b, c.offsetX == 0 ? (c.a == 1 ? 3 : 5) : 2, 1, c.offsetX, c.offsetX == 0 ? 0 : -15);
        place(139, 9, 9);  // member 1's marker, which only a lunge of member 1 may touch
        objects[139].sprite = MARKER_SPRITE;
        std::vector<WorldObject> hitRow, markerRow;
        everyFrame = [&] {
            hitRow.push_back(objects[HIT_ROW]);
            markerRow.push_back(objects[c.markerRow == 0 ? HIT_ROW : c.markerRow]);
        };
        const long long first = framesPresented();
        lungeAt(c.a, c.b, 15);
        everyFrame = nullptr;
        EXPECT_EQ(framesPresented() - first, c.frames);
        // The frames before the hit, which are also those after it: 13, 0 or 5.
        const long long steps = (c.frames - 15) / 2;
        for (long long i = steps; i < steps + 15; ++i) {
            EXPECT_EQ(hitRow[i].sprite, c.markerRow == 0 ? 0 : HIT_SPRITE) << "hit frame " << i - steps + 1;
            EXPECT_EQ(markerRow[i].sprite, 0) << "hit frame " << i - steps + 1;
        }
        if (c.markerRow != 0) {
            // After the lunge the marker is shown again, on the target's cell and not on that of
            // the figure that lunged.
            EXPECT_EQ(objects[c.markerRow].sprite, MARKER_SPRITE);
            EXPECT_EQ(objects[c.markerRow].cellX, objects[c.b].cellX);
        }
        EXPECT_EQ(objects[139].cellX, 9);
        EXPECT_EQ(objects[139].sprite, MARKER_SPRITE);
        EXPECT_EQ(objects[c.a].cellX, 2);
        EXPECT_EQ(objects[c.a].cellY, 1);
    }
}

// A glide takes the same kind of steps as a lunge but has no hit frames and no way back, so the
// figure stays where the rounded steps end: at 80 + 153 = 233, 7 pixels short of the target.
TEST_F(BattleScreenTest, GlideGoesToTheTargetAndStaysWithoutMarkerOrHitFigure)
{
    place(1, 2, 5);
    place(10, 6, 5);
    std::vector<WorldObject> moving;
    everyFrame = [&moving] { moving.push_back(objects[1]); };
    glideTo(1, 10, 10);
    everyFrame = nullptr;

    // 160 + 10 pixels: 17 steps of 9.4 and 0.6, rounded to 9 and 1.
    ASSERT_EQ(moving.size(), 17u);
    for (int i = 1; i <= 17; ++i) {
        EXPECT_EQ(moving[i - 1].cellX * 40 + moving[i - 1].offsetX, 80 + 9 * i) << "frame " << i;
        EXPECT_EQ(moving[i - 1].cellY * 40 + moving[i - 1].offsetY, 200 + i) << "frame " << i;
    }
    EXPECT_EQ(objects[1].cellX * 40 + objects[1].offsetX, 233);
    EXPECT_EQ(objects[HIT_ROW].sprite, 0);
    EXPECT_EQ(objects[139].sprite, 0);
}

TEST_F(BattleScreenTest, EffectShowsItsSpritesInTurnThenClearsOneFieldAFrame)
{
    objects[FIRST_SPARE_ROW].sprite = 1;  // taken: the effect uses the next row
    const int row = FIRST_SPARE_ROW + 1;
    std::vector<WorldObject> shown;
    std::vector<uint32_t> ticks;
    everyFrame = [&] {
        shown.push_back(objects[row]);
        ticks.push_back(platformTicks());
    };
    playEffect(3, 4, 5, 6, 20, 22);
    everyFrame = nullptr;

    // The sprites in turn, each held a tenth of a second.
    std::vector<int32_t> sprites;
    std::vector<uint32_t> firstTick;
    // Leaves out the last five frames, in which the row is being cleared; otherwise sprite 0 would
    // be counted as a fourth sprite. The sum on the left keeps the unsigned size from going below
    // zero when few frames were shown.
    for (size_t i = 0; i + 5 < shown.size(); ++i) {
        if (!sprites.empty() && sprites.back() == shown[i].sprite) continue;
        sprites.push_back(shown[i].sprite);
        firstTick.push_back(ticks[i]);
        EXPECT_EQ(shown[i].cellX, 3);
        EXPECT_EQ(shown[i].cellY, 4);
        EXPECT_EQ(shown[i].offsetX, 5);
        EXPECT_EQ(shown[i].offsetY, 6);
    }
    EXPECT_EQ(sprites, (std::vector<int32_t>{20, 21, 22}));
    // Compares the first frames of neighbouring sprites, so it measures how long each sprite but
    // the last was held.
    for (size_t i = 1; i < firstTick.size(); ++i) EXPECT_GE(firstTick[i] - firstTick[i - 1], 100u);

    // The last five frames: cellX, cellY, sprite, offsetX go one frame after another.
    ASSERT_GE(shown.size(), 8u);
    const WorldObject* last = &shown[shown.size() - 5];
    // The first of the five frames still shows the whole effect. The vertical offset is cleared
    // only after the last frame, so no frame shows it at 0 and the loop below checks it in the
    // table.
    const int32_t expected[5][5] = {
        {3, 4, 22, 5, 6}, {0, 4, 22, 5, 6}, {0, 0, 22, 5, 6}, {0, 0, 0, 5, 6}, {0, 0, 0, 0, 6}};
    for (int frame = 0; frame < 5; ++frame) {
        const WorldObject& o = last[frame];
        EXPECT_EQ((std::vector<int32_t>{o.cellX, o.cellY, o.sprite, o.offsetX, o.offsetY}),
                  (std::vector<int32_t>(expected[frame], expected[frame] + 5)))
            << "clearing frame " << frame + 1;
    }
    for (int field = 1; field <= 5; ++field) EXPECT_EQ(*objectField(row, field), 0) << "field " << field;
}

TEST_F(BattleScreenTest, TextOverAFigureSitsAtItsCornerAndAFigureOffTheCellTableGetsNone)
{
    // Grey is neither the text's white nor the shadow's black, so untouched pixels can be told
    // from both.
    clearScreen(0x808080);
    PvPVarX = -20;
    PvPVarY = -10;
    // The view's position is added to the figure's: 3 * 40 + 5 - 20 = 105 across and 2 * 40 + 7 -
    // 10 = 77 down.
    place(30, 3, 2, 5, 7);  // 105 and 77 screen pixels: logical 52 and 38, the halves to even
    drawTextOverObject(30, "Hi", 31);
    EXPECT_EQ(textAt(38, 52, 4, WHITE), "HI");
    // Column 61 is the one textAt probes in the first character. The character covers rows 38 to
    // 46 there, so row 47 can only be shadow.
    EXPECT_EQ(logicalPixel(52 + 9, 47), BLACK);  // the shadow, one logical pixel lower
    EXPECT_EQ(logicalPixel(52 + 9, 48), 0x808080u);
    EXPECT_EQ(logicalPixel(52 + 9, 37), 0x808080u);

    struct Case {
        int row, cellX, cellY;
    };
    const Case cases[] = {{30, 201, 2}, {30, -1, 2}, {30, 3, 201}, {30, 3, -5}, {256, 3, 2}, {-256, 3, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << " at " << c.cellX << "," << c.cellY);
        clearScreen(0x808080);
        // Rows 256 and -256 are not in the table, and place would write outside it.
        if (objects.contains(c.row)) place(c.row, c.cellX, c.cellY);
        const std::vector<unsigned char> before = screenBytes();
        drawTextOverObject(c.row, "Hi", 31);
        EXPECT_TRUE(screenBytes() == before);
        // The shadow offset must be 0 even when the text was not drawn.
        EXPECT_EQ(shadowOffset, 0);
    }
}

TEST_F(BattleScreenTest, PauseAndNumberLastTheirTimeAcrossTheTickCounterWrap)
{
    place(30, 3, 2);
    for (bool number : {false, true}) {
        SCOPED_TRACE(number ? "showNumberFor" : "pauseFor");
        // The clock starts 256 milliseconds before its 32-bit counter wraps, so a pause of 500 has
        // to run across the wrap and end at about tick 244. A plain comparison of end and start
        // ticks would go wrong there.
        setVirtualClock(true, 0xFFFFFF00u);
        // Frame pacing keeps its own next tick, which has to start from the same moment as the
        // clock.
        nextFrameTick = static_cast<int32_t>(0xFFFFFF00u);
        const uint32_t start = platformTicks();
        const long long frames = framesPresented();
        if (number)
            showNumberFor(30, "7", 0.5);
        else
            pauseFor(0.5);
        // Unsigned subtraction gives the right span across the wrap. The upper bound leaves room
        // for the last frame to run past the half second.
        const uint32_t elapsed = platformTicks() - start;
        EXPECT_GE(elapsed, 500u);
        EXPECT_LT(elapsed, 1000u);
        EXPECT_GT(framesPresented(), frames);
    }
    // No time asked: nothing is presented.
    const long long frames = framesPresented();
    showNumberFor(30, "7", 0);
    pauseFor(0);
    EXPECT_EQ(framesPresented(), frames);
}

}  // namespace
