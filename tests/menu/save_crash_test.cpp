// Saves replace their slot whole: a process killed at any moment of a save leaves the old save or
// the new one, a failed save leaves the slot as it was, and a longer file keeps its tail.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>

#include "core/state.hpp"
#include "menu/save_file.hpp"
#include "script/script_file.hpp"
#include "support/game_fixture.hpp"

namespace {

class SaveCrashTest : public GameTest {
  protected:
    // Marks the state from the first section of a save to the last, so that a save torn
    // anywhere shows.
    static void mark(int32_t value)
    {
        for (auto& column : mapGrid)
            for (int32_t& cell : column) cell = value;
        flagWords[5] = value;
        for (PersonSprites& person : people) person.words[32] = value;
    }

    // A child marks the state 1, 2, 1, ... and saves it with saveMarked after each mark, until it
    // is killed at a random moment: the slot file then holds the save of one mark or the other
    // (first or second), never a torn mix.
    void expectKillsLeaveOldOrNew(void (*saveMarked)(), const std::string& slotFile, const std::string& first,
                                  const std::string& second, unsigned seed)
    {
        ASSERT_NE(first, second);
        std::mt19937 random(seed);
        int sawFirst = 0, sawSecond = 0;
        for (int round = 0; round < 40; ++round) {
            pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                for (int32_t value = 1;; value = 3 - value) {
                    mark(value);
                    saveMarked();
                }
            }
            usleep(1000 + random() % 20000);
            kill(child, SIGKILL);
            int status = 0;
            waitpid(child, &status, 0);
            const std::string now = readFile(slotFile);
            ASSERT_TRUE(now == first || now == second) << "round " << round << ": a torn save of " << now.size()
                                                       << " bytes";
            sawFirst += now == first;
            sawSecond += now == second;
        }
        EXPECT_GT(sawFirst + sawSecond, 0);
    }

    // The bytes a save of the marked state writes.
    std::string saveWithMark(int32_t value)
    {
        mark(value);
        saveGame(1);
        return readFile("save/save1.sav");
    }
};

TEST_F(SaveCrashTest, AKillDuringASaveLeavesTheOldSaveOrTheNewOne)
{
    const std::string first = saveWithMark(1);
    const std::string second = saveWithMark(2);
    ASSERT_EQ(first.size(), static_cast<size_t>(SAVE_FILE_SIZE));
    expectKillsLeaveOldOrNew([] { saveGame(1); }, "save/save1.sav", first, second, 12345);
}

// The autosave before every entry is written by the writer thread while the game goes on: a kill
// while it writes still leaves the slot whole.
TEST_F(SaveCrashTest, AKillDuringAnAutosaveLoopLeavesTheOldSaveOrTheNewOne)
{
    writeFile("script1", "entry 1\nend\n\n");
    const std::string slot = "save/save" + std::to_string(AUTOSAVE_SLOT) + ".sav";
    mark(1);
    runScript(1);
    const std::string first = readFile(slot);
    mark(2);
    runScript(1);
    const std::string second = readFile(slot);
    ASSERT_EQ(first.size(), static_cast<size_t>(SAVE_FILE_SIZE));
    expectKillsLeaveOldOrNew([] { runScript(1); }, slot, first, second, 54321);
}

TEST_F(SaveCrashTest, AFailedSaveLeavesTheSlotAsItWas)
{
    const std::string old = saveWithMark(1);
    // The temporary file cannot be made where a folder of its name stands.
    std::filesystem::create_directory(gameDir + "/save/save1.sav.tmp");
    mark(2);
    EXPECT_FALSE(saveGame(1));
    EXPECT_EQ(readFile("save/save1.sav"), old);

    std::filesystem::remove_all(gameDir + "/save");
    debugOutput = true;  // the failure is said on standard output under diagnostics only
    testing::internal::CaptureStdout();
    EXPECT_FALSE(saveGame(1));  // no save folder: nothing is written, nothing is made
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Could not save .\\save\\save1.sav\n");
    EXPECT_FALSE(std::filesystem::exists(gameDir + "/save"));
}

TEST_F(SaveCrashTest, ALongerSlotKeepsItsTailAndAShorterOneBecomesWhole)
{
    const std::string tail = "bytes written by some other means";
    writeFile("save/save1.sav", std::string(SAVE_FILE_SIZE, 'x') + tail);
    const std::string saved = saveWithMark(7);
    ASSERT_EQ(saved.size(), SAVE_FILE_SIZE + tail.size());
    EXPECT_EQ(saved.substr(SAVE_FILE_SIZE), tail);

    writeFile("save/save1.sav", "short");
    EXPECT_EQ(saveWithMark(7).size(), static_cast<size_t>(SAVE_FILE_SIZE));
    EXPECT_EQ(saveWithMark(7), saved.substr(0, SAVE_FILE_SIZE));
    EXPECT_FALSE(std::filesystem::exists(gameDir + "/save/save1.sav.tmp"));
}

}  // namespace
