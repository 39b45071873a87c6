// The walking view's key actions through real passes of the main loop: arrow codes, activation
// with space, and the cooldown that holds space, escape and backquote off.
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/input.hpp"
#include "core/state.hpp"
#include "game/main_loop.hpp"
#include "support/game_fixture.hpp"

namespace {

constexpr int SIGN = 5;

FrameObserver fixtureObserver = nullptr;
std::function<void(long long)> everyFrame;

void watchedFrame(long long frame)
{
    if (everyFrame) everyFrame(frame);
    fixtureObserver(frame);
}

class KeyActionsTest : public GameTest {
  protected:
    void SetUp() override
    {
        GameTest::SetUp();
        party[1].objectRow = PLAYER_ROW;
        openScreen();
        placePlayer(2, 2);
        fixtureObserver = platform.frameObserver;
        platform.frameObserver = watchedFrame;
    }

    void TearDown() override
    {
        everyFrame = nullptr;
        GameTest::TearDown();
    }

    // Space up, seen up, and the cooldown run out: the next case starts from a still keyboard.
    void settleSpace()
    {
        pushKey(KEY_SPACE, false);
        pollInput(KEY_SPACE);
        actionCooldown = 0;
        lastKeyPressed = 0;
        scriptDepth = 0;  // a run stopped inside a talk leaves its depth behind
    }

    void placePlayer(int cellX, int cellY, int offsetX = 0, int offsetY = 0)
    {
        WorldObject& p = objects[PLAYER_ROW];
        p.cellX = cellX;
        p.cellY = cellY;
        p.offsetX = offsetX;
        p.offsetY = offsetY;
        p.sprite = 2;
        p.motion = 0;
    }

    // A sign standing right above the player, running entry 12 when activated.
    void signAbove()
    {
        WorldObject& sign = objects[SIGN];
        sign.cellX = 2;
        sign.cellY = 1;
        sign.sprite = 3;
        sign.scriptEntry = 12;
    }

    // Runs a pass and tells whether it activated the sign.
    bool passActivated()
    {
        consoleHistory[9].clear();
        mainLoopPass();
        return consoleHistory[9] == "Script12 called from :5";
    }

    // Escape has been held since before pass 1 and space was seen on pass 1: escape stays off
    // for passes 1 to 19 and acts on pass 20. The menu it opens may run a loop of its own, so the
    // run is stopped when frame 20 is presented, by the menu or by the pass.
    void expectEscapeActsOnPassTwenty()
    {
        for (int pass = 1; pass <= 19; ++pass) {
            mainLoopPass();
            ASSERT_EQ(actionCooldown, 20 - pass) << "pass " << pass;
        }
        stopAtFrame(20);
        try {
            mainLoopPass();
        } catch (const FrameLimitReached&) {
        }
        EXPECT_EQ(actionCooldown, ACTION_COOLDOWN_FRAMES);
    }
};

TEST_F(KeyActionsTest, SpaceWithNoContactHoldsEscapeOffForNineteenPasses)
{
    tapKeyAt(0, KEY_SPACE, 1);
    pressKeyAt(0, KEY_ESCAPE);
    expectEscapeActsOnPassTwenty();
    EXPECT_EQ(scriptObject, 0);
    EXPECT_EQ(consoleHistory[9], "");
}

TEST_F(KeyActionsTest, SpaceAndEscapeTogetherRunOnlyTheActivation)
{
    signAbove();
    contactObject = SIGN;
    pressKeyAt(0, KEY_SPACE);
    pressKeyAt(0, KEY_ESCAPE);
    expectEscapeActsOnPassTwenty();
    EXPECT_EQ(scriptObject, SIGN);
    EXPECT_EQ(consoleHistory[9], "Script12 called from :5");
}

TEST_F(KeyActionsTest, HeldSpaceActivatesEveryTwentyPasses)
{
    signAbove();
    contactObject = SIGN;
    pressKeyAt(0, KEY_SPACE);
    std::vector<int> activatedOn;
    for (int pass = 1; pass <= 45; ++pass)
        if (passActivated()) activatedOn.push_back(pass);
    EXPECT_EQ(activatedOn, (std::vector<int>{1, 21, 41}));
    EXPECT_EQ(scriptObject, SIGN);
}

TEST_F(KeyActionsTest, HeldArrowLetsSpaceActOnEveryPass)
{
    signAbove();
    contactObject = SIGN;  // standing against the sign
    pressKeyAt(0, KEY_UP);
    pressKeyAt(0, KEY_SPACE);
    pressKeyAt(0, KEY_ESCAPE);
    for (int pass = 1; pass <= 10; ++pass) {
        ASSERT_TRUE(passActivated()) << "pass " << pass;
        // The activation's cooldown keeps escape off even while the arrow clears it.
        ASSERT_EQ(actionCooldown, 19) << "pass " << pass;
        ASSERT_EQ(contactObject, SIGN) << "pass " << pass;
    }
    EXPECT_EQ(objects[PLAYER_ROW].cellY, 2);
    EXPECT_EQ(objects[PLAYER_ROW].offsetY, 0);
}

TEST_F(KeyActionsTest, ArrowClearsTheCooldownAndNoArrowLowersIt)
{
    actionCooldown = 15;
    mainLoopPass();
    EXPECT_EQ(actionCooldown, 14);
    pressKeyAt(framesPresented(), KEY_LEFT);
    mainLoopPass();
    EXPECT_EQ(actionCooldown, 0);
    releaseKeyAt(framesPresented(), KEY_LEFT);
    actionCooldown = 3;
    mainLoopPass();
    EXPECT_EQ(actionCooldown, 2);
}

TEST_F(KeyActionsTest, HeldArrowsGiveTheirMotionCode)
{
    struct Case {
        std::vector<int> keys;
        int motion, dx, dy;
    };
    const Case cases[] = {
        {{}, 0, 0, 0},
        {{KEY_UP}, 6, 0, -2},
        {{KEY_DOWN}, 7, 0, 2},
        {{KEY_LEFT}, 8, -2, 0},
        {{KEY_RIGHT}, 9, 2, 0},
        {{KEY_UP, KEY_LEFT}, 10, -2, -2},
        {{KEY_UP, KEY_RIGHT}, 11, 2, -2},
        {{KEY_DOWN, KEY_LEFT}, 12, -2, 2},
        {{KEY_DOWN, KEY_RIGHT}, 13, 2, 2},
        {{KEY_UP, KEY_DOWN}, 7, 0, 2},
        {{KEY_LEFT, KEY_RIGHT}, 8, -2, 0},
        {{KEY_UP, KEY_DOWN, KEY_RIGHT}, 13, 2, 2},
        {{KEY_UP, KEY_LEFT, KEY_RIGHT}, 10, -2, -2},
        {{KEY_DOWN, KEY_LEFT, KEY_RIGHT}, 13, 2, 2},
        {{KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT}, 10, -2, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "motion " << c.motion << ", " << c.keys.size() << " keys");
        placePlayer(10, 10, 20, 20);
        for (int key : c.keys) pushKey(key, true);
        mainLoopPass();
        EXPECT_EQ(objects[PLAYER_ROW].motion, c.motion);
        EXPECT_EQ(objects[PLAYER_ROW].offsetX, 20);  // the step comes on the next pass
        mainLoopPass();
        EXPECT_EQ(objects[PLAYER_ROW].offsetX, 20 + c.dx);
        EXPECT_EQ(objects[PLAYER_ROW].offsetY, 20 + c.dy);
        for (int key : {KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT}) pushKey(key, false);
        mainLoopPass();
        EXPECT_EQ(objects[PLAYER_ROW].motion, 0);
    }
}

TEST_F(KeyActionsTest, SpaceActivatesOnlyAContactWithAScriptEntry)
{
    struct Case {
        int contact, entry;
        const char* message;  // empty: nothing activated
    };
    const Case cases[] = {
        {SIGN, 12, "Script12 called from :5"},
        {SIGN, 0, ""},
        {-255, 4, "Script4 called from :-255"},
        {0, 0, ""},
        {256, 0, ""},       // rows outside the table hold no entry
        {-100000, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "contact " << c.contact);
        objects = {};
        placePlayer(2, 2);
        if (objects.contains(c.contact)) objects[c.contact].scriptEntry = c.entry;
        contactObject = c.contact;
        scriptObject = 77;
        consoleHistory[9].clear();
        actionCooldown = 0;
        pushKey(KEY_SPACE, true);
        mainLoopPass();
        pushKey(KEY_SPACE, false);
        EXPECT_EQ(consoleHistory[9], c.message);
        EXPECT_EQ(scriptObject, std::string(c.message).empty() ? 77 : c.contact);
        EXPECT_EQ(actionCooldown, 19);  // set whether or not anything was activated
        EXPECT_EQ(playState, 2);
    }
}

TEST_F(KeyActionsTest, WalkingAgainstTheSignMakesItTheContact)
{
    signAbove();
    pressKeyAt(0, KEY_UP);
    mainLoopPass();
    EXPECT_EQ(contactObject, 0);  // the first pass only reads the arrow
    mainLoopPass();
    EXPECT_EQ(contactObject, SIGN);
    EXPECT_EQ(objects[PLAYER_ROW].offsetY, 0);
    pressKeyAt(framesPresented(), KEY_SPACE);
    EXPECT_TRUE(passActivated());
}

// Space against the sign, held or tapped, with "waitrelease, 1" and without: the passes on which
// the sign was activated.
TEST_F(KeyActionsTest, WaitreleaseActsOncePerPressWhereTheCooldownActsEveryTwentyPasses)
{
    struct Tap {
        long long at, hold;  // hold 0: never released
    };
    struct Case {
        const char* name;
        bool waitRelease;
        std::vector<Tap> taps;
        std::vector<int> activatedOn;
    };
    const std::vector<Tap> held = {{0, 0}};
    const std::vector<Tap> slowTaps = {{0, 3}, {30, 3}, {60, 3}};
    const std::vector<Tap> quickTaps = {{0, 2}, {8, 2}, {16, 2}};
    const Case cases[] = {
        {"held, cooldown", false, held, {1, 21, 41, 61}},
        {"held, waitrelease", true, held, {1}},
        {"slow taps, cooldown", false, slowTaps, {1, 31, 61}},
        {"slow taps, waitrelease", true, slowTaps, {1, 31, 61}},
        // Within the cooldown only the first tap acts; with waitrelease the press alone decides.
        {"quick taps, cooldown", false, quickTaps, {1}},
        {"quick taps, waitrelease", true, quickTaps, {1, 9, 17}},
    };
    signAbove();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settleSpace();
        spaceWaitsForRelease = c.waitRelease;
        contactObject = SIGN;
        const long long base = framesPresented();
        for (const Tap& tap : c.taps) {
            if (tap.hold == 0)
                pressKeyAt(base + tap.at, KEY_SPACE);
            else
                tapKeyAt(base + tap.at, KEY_SPACE, tap.hold);
        }
        std::vector<int> activatedOn;
        for (int pass = 1; pass <= 75; ++pass)
            if (passActivated()) activatedOn.push_back(pass);
        EXPECT_EQ(activatedOn, c.activatedOn);
    }
}

// A one-page talk with space held down from the press that starts it: without waitrelease the
// held key closes the page at once and starts the talk again every 20 passes; with it the page
// waits for a new press, and the press that closes it, held on, starts nothing.
TEST_F(KeyActionsTest, SpaceHeldThroughTheLastPageStartsTheTalkAgainOnlyWithoutWaitrelease)
{
    writeFile("script1", "entry 12\nparagraph Hello.\nend\n\n");
    signAbove();
    for (bool waitRelease : {false, true}) {
        SCOPED_TRACE(waitRelease ? "waitrelease" : "cooldown");
        settleSpace();
        spaceWaitsForRelease = waitRelease;
        contactObject = SIGN;
        const long long base = framesPresented();
        pressKeyAt(base, KEY_SPACE);  // starts the talk and stays down over its page
        releaseKeyAt(base + 40, KEY_SPACE);
        pressKeyAt(base + 44, KEY_SPACE);  // a new press, held to the end
        std::vector<long long> talkStarts, talkEnds;
        bool talking = false;
        everyFrame = [&](long long frame) {
            const bool now = scriptDepth > 0;
            if (now && !talking) talkStarts.push_back(frame - base);
            if (!now && talking) talkEnds.push_back(frame - base);
            talking = now;
        };
        stopAtFrame(base + 200);
        try {
            for (;;) mainLoopPass();
        } catch (const FrameLimitReached&) {
        }
        everyFrame = nullptr;
        stopAtFrame(0);
        if (waitRelease) {
            ASSERT_EQ(talkStarts.size(), 1u);
            ASSERT_EQ(talkEnds.size(), 1u);
            EXPECT_GT(talkEnds[0], 44);  // the held press never turned the page; the new one did
            EXPECT_LT(talkEnds[0], 50);
        } else {
            EXPECT_GE(talkStarts.size(), 2u);
        }
    }
}

// The held arrow that did nothing after a talk: the space that was to close the talk went down
// and up between two frames (a quick tap), the box never saw it and stayed open over the walk.
// With "quickkeys, 1" the tap closes the box and the arrow held after it walks the hero.
TEST_F(KeyActionsTest, QuickSpaceTapClosesTheTalkSoTheHeldArrowWalks)
{
    writeFile("script1", "entry 12\nparagraph Hello.\nend\n\n");
    signAbove();
    for (bool quick : {false, true}) {
        SCOPED_TRACE(quick ? "quickkeys" : "base");
        settleSpace();
        pushKey(KEY_RIGHT, false);
        placePlayer(2, 2);
        spaceWaitsForRelease = true;
        quickPressesKept = quick;
        contactObject = SIGN;
        const long long base = framesPresented();
        tapKeyAt(base, KEY_SPACE, 2);  // starts the talk
        everyFrame = [&](long long frame) {
            if (frame == base + 60) {
                pushKey(KEY_SPACE, true);
                pushKey(KEY_SPACE, false);
            }
            if (frame == base + 62) pushKey(KEY_RIGHT, true);
        };
        stopAtFrame(base + 120);
        try {
            for (;;) mainLoopPass();
        } catch (const FrameLimitReached&) {
        }
        everyFrame = nullptr;
        stopAtFrame(0);
        const WorldObject& p = objects[PLAYER_ROW];
        if (quick) {
            EXPECT_EQ(scriptDepth, 0);
            EXPECT_GT(p.cellX * 40 + p.offsetX, 2 * 40 + 40);  // walked on for some 50 passes
        } else {
            EXPECT_EQ(scriptDepth, 1);  // still in the talk: the tap was never seen
            EXPECT_EQ(p.cellX * 40 + p.offsetX, 2 * 40);
        }
    }
}

}  // namespace
