// Saves that cannot be written and files that are not what they seem, through whole start-ups with
// "continue, 1": nothing at a save's name makes a start wait, and an autosave of play that failed
// never costs the game that "Continue" keeps.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/files.hpp"
#include "core/input.hpp"
#include "core/state.hpp"
#include "game/shutdown.hpp"
#include "game/startup.hpp"
#include "menu/save_file.hpp"
#include "script/script_file.hpp"
#include "support/game_fixture.hpp"

namespace {

constexpr int D = KEY_DOWN, SPACE = KEY_SPACE;

class SaveFailureTest : public GameTest {
  protected:
    void SetUp() override
    {
        GameTest::SetUp();
        writeStartupFiles();
        writeFile("config.cfg", "continue, 1\n");
        // Entry 0 opens the title menu, as the shipped game does; Start names the hero anew.
        writeFile("script1", "entry 0\nplayer 1 fresh\nstartmenu\nend\n\nentry 1\nplayer 1 played\nend\n\n");
    }

    // Writes a save whose hero is named name to the game's path of a save file.
    void writeGameNamed(const std::string& name, const std::string& systemPath)
    {
        const PartyMember before = party[1];
        setFixedText(party[1].name, name);
        party[1].level = 3;
        party[1].maxHp = 40;
        ASSERT_TRUE(writeSaveFile(gameDir + "/" + systemPath));
        party[1] = before;
    }

    // One start-up with keys tapped on its first frames, until the frame after them all: it has
    // returned when FrameLimitReached comes back out of it.
    void startWith(const std::vector<int>& keys)
    {
        const long long base = framesPresented() + 1;
        for (size_t i = 0; i < keys.size(); ++i) tapKeyAt(base + 4 * static_cast<long long>(i), keys[i], 2);
        stopAtFrame(base + 4 * static_cast<long long>(keys.size()) + 40);
        EXPECT_THROW(startGame(), FrameLimitReached);
    }

    // A session of its own process, as an earlier run of the game: started, Start chosen (entry 1
    // autosaves as play), and the window closed once entry 1 is done.
    int playEarlierSession()
    {
        return exitCodeOf([this] {
            const long long base = framesPresented() + 1;
            tapKeyAt(base, SPACE, 2);
            stopAtFrame(base + 60);
            try {
                startGame();
            } catch (const FrameLimitReached&) {
                shutdownGame();  // as the close of the window ends the game
            }
        });
    }

    std::string heroName() { return fixedTextValue(party[1].name); }
};

struct FifoCase {
    const char* name;
    const char* fifo;    // made a FIFO before the start
    const char* loaded;  // the hero once Load's first line has been chosen
};

void PrintTo(const FifoCase& c, std::ostream* out) { *out << c.name; }

const FifoCase FIFO_CASES[] = {
    // Whatever stands at the mark's name is the mark: the slot is start-up's, the kept game stays.
    {"TheStartupMark", "save/startup.mark", "kept"},
    {"TheAutosaveSlot", "save/save9.sav", "kept"},
    // The last game cannot be copied aside: it stays in the slot, and "Continue" loads it there.
    {"TheKeptGame", "save/continue.sav", "last"},
    {"TheKeptGamesTemporary", "save/continue.sav.tmp", "last"},
    {"TheSlotsTemporary", "save/save9.sav.tmp", "last"},
};

class StartupFifoTest : public SaveFailureTest, public ::testing::WithParamInterface<FifoCase> {};

TEST_P(StartupFifoTest, AFifoAmongTheSavesNeverHoldsTheStartUp)
{
    const FifoCase& c = GetParam();
    writeGameNamed("kept", "save/continue.sav");
    writeGameNamed("last", "save/save9.sav");
    std::filesystem::remove(gameDir + "/" + c.fifo);
    ASSERT_EQ(::mkfifo((gameDir + "/" + c.fifo).c_str(), 0644), 0);

    startWith({D, SPACE, SPACE});  // Load, then its first line

    EXPECT_EQ(heroName(), c.loaded);
}

INSTANTIATE_TEST_SUITE_P(Fifos, StartupFifoTest, ::testing::ValuesIn(FIFO_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

struct RefusedCase {
    const char* name;
    // Makes every write of slot 9 fail from now on, its save still readable.
    void (*refuse)(const std::string& gameDir);
};

void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }

const RefusedCase REFUSED_CASES[] = {
    // A save never writes through a link.
    {"ASlotThatIsALink",
     [](const std::string& dir) {
         std::filesystem::rename(dir + "/save/save9.sav", dir + "/save/elsewhere.sav");
         std::filesystem::create_symlink("elsewhere.sav", dir + "/save/save9.sav");
     }},
    // No new file can be made beside the slot, as on a disk with no room left.
    {"ASlotThatCannotBeReplaced",
     [](const std::string& dir) {
         std::filesystem::create_directories(dir + "/save/save9.sav.tmp");
         std::ofstream(dir + "/save/save9.sav.tmp/in the way") << "x";
     }},
};

class RefusedAutosaveTest : public SaveFailureTest, public ::testing::WithParamInterface<RefusedCase> {};

// The last session got no further than the title menu: slot 9 holds start-up's own autosave (no
// hero, no map) beside the mark, and the game played before is kept for "Continue". This session
// plays, and its autosave of play fails.
TEST_P(RefusedAutosaveTest, AFailedAutosaveOfPlayKeepsTheMarkAndContinueOffersTheEarlierGame)
{
    writeGameNamed("earlier", "save/continue.sav");
    const std::string kept = readFile("save/continue.sav");
    ASSERT_TRUE(saveGame(AUTOSAVE_SLOT));  // start-up's state: a party of nobody
    writeFile("save/startup.mark", "");
    GetParam().refuse(gameDir);

    ASSERT_EQ(playEarlierSession(), 0);
    EXPECT_TRUE(fileExists("save/startup.mark"));
    EXPECT_EQ(readFile("save/continue.sav"), kept);

    std::filesystem::remove_all(gameDir + "/save/save9.sav.tmp");  // room on the disk again
    startWith({D, SPACE, SPACE});  // Load, then "Continue", chosen first

    EXPECT_EQ(heroName(), "earlier");
    EXPECT_EQ(readFile("save/continue.sav"), kept);
}

INSTANTIATE_TEST_SUITE_P(Refused, RefusedAutosaveTest, ::testing::ValuesIn(REFUSED_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// The last session's game is in slot 9 and cannot be copied aside (no room for the copy): the
// slot is the only place it is, so start-up's own autosaves leave it, and "Continue" loads it.
TEST_F(SaveFailureTest, AGameThatCannotBeKeptAsideStaysInTheSlotForContinue)
{
    writeGameNamed("last", "save/save9.sav");
    const std::string last = readFile("save/save9.sav");
    std::filesystem::create_directories(gameDir + "/save/continue.sav");  // no copy can land there
    std::ofstream(gameDir + "/save/continue.sav/in the way") << "x";

    startWith({D, SPACE, SPACE});  // Load, then "Continue", chosen first

    EXPECT_EQ(heroName(), "last");
    EXPECT_FALSE(fileExists("save/startup.mark"));
    finishSaves();
    EXPECT_EQ(readFile("save/save9.sav").substr(0, 105), last.substr(0, 105));
}

// The session's autosaves of play that failed leave "Continue" on the kept game; the first that
// lands takes the mark with it and turns "Continue" to this session's game.
TEST_F(SaveFailureTest, ContinueTurnsToThisSessionOnlyOnceAnAutosaveOfPlayHasLanded)
{
    writeFile("script1", "entry 1\nend\n\n");
    writeGameNamed("earlier", "save/continue.sav");
    writeFile("save/startup.mark", "");
    continueListed = true;
    continueSource = CONTINUE_KEPT;
    std::filesystem::create_directories(gameDir + "/save/save9.sav.tmp/full");

    setFixedText(party[1].name, "lost");
    runScript(1);
    finishSaves();
    EXPECT_EQ(continueSource, CONTINUE_KEPT);
    EXPECT_TRUE(fileExists("save/startup.mark"));

    std::filesystem::remove_all(gameDir + "/save/save9.sav.tmp");  // room again
    setFixedText(party[1].name, "landed");
    runScript(1);
    finishSaves();
    EXPECT_EQ(continueSource, CONTINUE_AUTOSAVE);
    EXPECT_FALSE(fileExists("save/startup.mark"));
    ASSERT_TRUE(loadGame(AUTOSAVE_SLOT));
    EXPECT_EQ(heroName(), "landed");
}

// A save file named on the command line is written only into a plain file: a FIFO with nobody
// reading refuses at once, and a folder is left as it is.
TEST_F(SaveFailureTest, ASaveFileOutsideTheSlotsIsWrittenOnlyIntoAPlainFile)
{
    ASSERT_EQ(::mkfifo((gameDir + "/state.fifo").c_str(), 0644), 0);
    EXPECT_FALSE(writeSaveFile(gameDir + "/state.fifo"));
    std::filesystem::create_directories(gameDir + "/state.dir");
    EXPECT_FALSE(writeSaveFile(gameDir + "/state.dir"));
    writeFile("state.bin", std::string(SAVE_FILE_SIZE + 100, 'x'));
    ASSERT_TRUE(writeSaveFile(gameDir + "/state.bin"));
    EXPECT_EQ(std::filesystem::file_size(gameDir + "/state.bin"), static_cast<uintmax_t>(SAVE_FILE_SIZE));
}

}  // namespace
