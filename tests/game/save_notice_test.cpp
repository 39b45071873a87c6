// The line that tells the player a save failed, read back from the walking view's pixels while
// real key presses activate a sign whose every run autosaves.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/input.hpp"
#include "core/state.hpp"
#include "game/main_loop.hpp"
#include "menu/save_file.hpp"
#include "render/image.hpp"
#include "support/game_fixture.hpp"
#include "support/screen_text.hpp"

namespace {

constexpr int SIGN = 5;
constexpr uint32_t WHITE = 0xFCFCFC;  // colour 31 of the test palette, the colour of the texts
const std::string TOLD = "THE GAME COULD NOT BE SAVED.";

class SaveNoticeTest : public GameTest {
  protected:
    void SetUp() override
    {
        GameTest::SetUp();
        openScreen();
        useTestPalette();
        useCodedFont();
        // A map of tiles under the corner where the line stands: each pass draws it afresh.
        writeStartupFiles();
        backSheet = loadImage("data/back2x.bmp");
        spriteSheet = loadImage("data/spr2x.bmp");
        for (int x = 0; x < 20; ++x)
            for (int y = 0; y < 20; ++y) mapGrid[x][y] = 3;
        writeFile("script1", "entry 12\nend\n\n");
        party[1].objectRow = PLAYER_ROW;
        WorldObject& p = objects[PLAYER_ROW];
        p.cellX = 2;
        p.cellY = 2;
        p.sprite = 2;
        WorldObject& sign = objects[SIGN];
        sign.cellX = 2;
        sign.cellY = 1;
        sign.sprite = 3;
        sign.scriptEntry = 12;
        contactObject = SIGN;
    }

    // Passes of the walking view with space held on the sign (an activation, and so an autosave,
    // every 20 passes): once the line has come (when told is true; the writer tells a failure
    // when it gets to it), until `passes` in a row have not shown it. Gives the number of times
    // the line came onto the screen.
    int timesToldOver(int passes, bool told = true)
    {
        pressKeyAt(framesPresented(), KEY_SPACE);
        int times = 0;
        bool shown = false;
        int quiet = 0;
        while (quiet < passes || (told && times == 0)) {
            mainLoopPass();
            const bool now = screenTextAt(4, 2, static_cast<int>(TOLD.size()), WHITE) == TOLD;
            if (now && !shown) ++times;
            if (now) {
                ++shownPasses;
                quiet = 0;
            } else {
                ++quiet;
            }
            shown = now;
        }
        releaseKeyAt(framesPresented(), KEY_SPACE);
        mainLoopPass();
        finishSaves();
        return times;
    }

    void takeAwayTheSaveFolder() { std::filesystem::remove_all(gameDir + "/save"); }
    void giveBackTheSaveFolder() { std::filesystem::create_directories(gameDir + "/save"); }

    int shownPasses = 0;
};

TEST_F(SaveNoticeTest, AFailedSaveIsToldOverTheMapOnceUntilASaveLandsAgain)
{
    // Every autosave lands: nothing is told, and the corner shows the map as it always did.
    EXPECT_EQ(timesToldOver(100, false), 0);
    EXPECT_TRUE(fileExists("save/save9.sav"));

    // From now on every autosave fails: the line comes once, for its passes, and not again for
    // the failures after it.
    takeAwayTheSaveFolder();
    EXPECT_EQ(timesToldOver(SAVE_NOTICE_PASSES + 100), 1);
    EXPECT_EQ(shownPasses, SAVE_NOTICE_PASSES);

    // A save that lands ends the silence: the next failure is told again.
    giveBackTheSaveFolder();
    EXPECT_EQ(timesToldOver(100, false), 0);
    takeAwayTheSaveFolder();
    EXPECT_EQ(timesToldOver(SAVE_NOTICE_PASSES + 100), 1);
    EXPECT_EQ(shownPasses, 2 * SAVE_NOTICE_PASSES);
}

// The in-game menu's save and the autosaves share the rule: a menu save that failed is told over
// the map once the menu has closed, and the autosaves that fail after it are not told again.
TEST_F(SaveNoticeTest, AFailedMenuSaveIsToldAsAFailedAutosaveIsAndCountsAsTheOneTelling)
{
    takeAwayTheSaveFolder();
    EXPECT_FALSE(saveGame(2));
    EXPECT_EQ(timesToldOver(SAVE_NOTICE_PASSES + 100), 1);
    EXPECT_EQ(shownPasses, SAVE_NOTICE_PASSES);
}

}  // namespace
