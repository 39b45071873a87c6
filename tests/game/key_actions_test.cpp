// The walking view's key actions through real passes of the main loop: arrow codes, activation
// with space, and the cooldown that holds space, escape and backquote off.
#include <initializer_list>
#include <string>
#include <vector>

#include "core/state.hpp"
#include "game/main_loop.hpp"
#include "support/game_fixture.hpp"

namespace {

constexpr int SIGN = 5;

class KeyActionsTest : public GameTest {
  protected:
    void SetUp() override
    {
        GameTest::SetUp();
        party[1].objectRow = PLAYER_ROW;
        openScreen();
        placePlayer(2, 2);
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

}  // namespace
