// A save never writes through a symbolic link: not a linked slot, not a linked temporary file,
// not a linked save folder, and loading a slot that is a dangling link creates nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/diagnostics.hpp"
#include "core/state.hpp"
#include "menu/save_file.hpp"
#include "support/game_fixture.hpp"

namespace {

namespace fs = std::filesystem;

class SaveLinksTest : public GameTest {
  protected:
    void SetUp() override
    {
        GameTest::SetUp();
        elsewhere = gameDir + "/elsewhere";
        fs::create_directories(elsewhere);
        std::ofstream(elsewhere + "/precious", std::ios::binary) << "keep me";
        flagWords[5] = 77;
    }

    std::string precious()
    {
        std::ifstream in(elsewhere + "/precious", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::string elsewhere;
};

TEST_F(SaveLinksTest, ALinkedSlotIsNeitherWrittenThroughNorReplaced)
{
    fs::create_symlink(elsewhere + "/precious", gameDir + "/save/save1.sav");
    debugOutput = 1;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(saveGame(1));
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(precious(), "keep me");
    EXPECT_TRUE(fs::is_symlink(gameDir + "/save/save1.sav"));
    EXPECT_NE(said.find("Could not save"), std::string::npos) << said;
    EXPECT_FALSE(fs::exists(gameDir + "/save/save1.sav.tmp"));
}

TEST_F(SaveLinksTest, ALinkLeftAtTheTemporaryNameIsRemovedNotFollowed)
{
    fs::create_symlink(elsewhere + "/precious", gameDir + "/save/save1.sav.tmp");
    saveGame(1);
    EXPECT_EQ(precious(), "keep me");
    EXPECT_EQ(readFile("save/save1.sav").size(), static_cast<size_t>(SAVE_FILE_SIZE));
    EXPECT_FALSE(fs::exists(fs::symlink_status(gameDir + "/save/save1.sav.tmp")));

    // The save holds the state: it loads back.
    flagWords[5] = 0;
    loadGame(1);
    EXPECT_EQ(flagWords[5], 77);
}

TEST_F(SaveLinksTest, ALinkedSaveFolderIsNotWrittenInto)
{
    fs::remove_all(gameDir + "/save");
    fs::create_directory_symlink(elsewhere, gameDir + "/save");
    saveGame(1);
    saveGame(AUTOSAVE_SLOT);
    EXPECT_FALSE(loadGame(2));  // a missing slot is read through the link, and nothing is made
    EXPECT_EQ(precious(), "keep me");
    EXPECT_EQ(std::distance(fs::directory_iterator(elsewhere), fs::directory_iterator()), 1);
}

TEST_F(SaveLinksTest, LoadingADanglingLinkedSlotCreatesNothingWhereItPoints)
{
    fs::create_symlink(elsewhere + "/made.sav", gameDir + "/save/save3.sav");
    party[1].hp = 5;
    EXPECT_FALSE(loadGame(3));
    EXPECT_FALSE(fs::exists(elsewhere + "/made.sav"));
    // A slot that cannot be read loads nothing.
    EXPECT_EQ(party[1].hp, 5);
}

TEST_F(SaveLinksTest, ALinkedSlotStillLoadsWhatItPointsAt)
{
    saveGame(4);
    fs::rename(gameDir + "/save/save4.sav", elsewhere + "/four.sav");
    fs::create_symlink(elsewhere + "/four.sav", gameDir + "/save/save4.sav");
    flagWords[5] = 0;
    EXPECT_TRUE(loadGame(4));
    EXPECT_EQ(flagWords[5], 77);
}

}  // namespace
