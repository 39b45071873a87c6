// The autosave written in the background: the activation hands over the bytes of the moment before
// its entry runs; autosaves of the slot land in order, the newest waiting one taking the place of
// older ones; every read of a save, a menu save and every way out wait for them; a failed one is
// said as a failed save is said; a kill at any moment leaves the slot whole.
#include <SDL.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/frame.hpp"
#include "core/state.hpp"
#include "game/shutdown.hpp"
#include "menu/game_menu.hpp"
#include "menu/save_file.hpp"
#include "platform/background_writer.hpp"
#include "platform/process.hpp"
#include "script/script_fixture.hpp"

namespace {

// Flag word 5 of a save: flag words start at byte 117069, 4 bytes each.
constexpr size_t MARK_AT = 117069 + 4 * 5;

// The slot's file as it is on the disk now, without waiting for the writer ("" when missing).
std::string slotNow()
{
    std::ifstream in("save/save9.sav", std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The mark a save holds, or -1 for no save.
int32_t markOf(const std::string& save)
{
    if (save.size() < MARK_AT + 4) return -1;
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(save[MARK_AT + i])) << (8 * i);
    return static_cast<int32_t>(v);
}

// Holds the writer before each job until the gate opens, writing down the mark the slot held as
// each job started: the writer's hook and the game's waits, as a slow disk would see them.
struct Gate {
    std::mutex lock;
    std::condition_variable changed;
    bool open = false;
    std::vector<int32_t> slotAtEachJob;
};
// Never destroyed: a writer held at the gate while its process ends must not meet a destroyed lock.
Gate* const gate = new Gate;

void holdWriter(const std::string&)
{
    std::unique_lock<std::mutex> held(gate->lock);
    gate->slotAtEachJob.push_back(markOf(slotNow()));
    gate->changed.notify_all();
    gate->changed.wait(held, [] { return gate->open; });
}

void openGate()
{
    std::lock_guard<std::mutex> held(gate->lock);
    gate->open = true;
    gate->changed.notify_all();
}

// True once the writer has started `jobs` jobs (generous limit: a loaded machine is slow).
bool writerHasStarted(size_t jobs)
{
    std::unique_lock<std::mutex> held(gate->lock);
    return gate->changed.wait_for(held, std::chrono::seconds(120),
                                  [jobs] { return gate->slotAtEachJob.size() >= jobs; });
}

std::vector<int32_t> slotAtEachJob()
{
    std::lock_guard<std::mutex> held(gate->lock);
    return gate->slotAtEachJob;
}

class BackgroundSaveTest : public ScriptTest {
  protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        // The writer is idle between tests (the fixture waits for it), so the gate is free here.
        {
            std::lock_guard<std::mutex> held(gate->lock);
            gate->open = false;
            gate->slotAtEachJob.clear();
        }
        writeScript("entry 1\nend\n\n");
    }

    void TearDown() override
    {
        openGate();
        ScriptTest::TearDown();
    }

    // Marks the state from the first section of a save to the last.
    static void mark(int32_t value)
    {
        party[1].hp = value;
        for (auto& column : mapGrid)
            for (int32_t& cell : column) cell = value;
        flagWords[5] = value;
        for (PersonSprites& person : people) person.words[32] = value;
    }

    // An activation's autosave of the marked state, held by the writer before it is written.
    void heldAutosave(int32_t value, size_t job)
    {
        mark(value);
        runScript(1);
        ASSERT_TRUE(writerHasStarted(job));
    }

    void holdTheWriter()
    {
        platform.backgroundWriteHook = holdWriter;
        platform.backgroundWaitHook = openGate;
    }
};

TEST_F(BackgroundSaveTest, AutosavesLandInOrderAndTheNewestWaitingOneReplacesTheOthers)
{
    holdTheWriter();
    platform.backgroundWaitHook = nullptr;
    heldAutosave(1, 1);
    mark(2);
    runScript(1);
    mark(3);
    runScript(1);
    // Nothing waited: the writer still holds the first, the slot is not there yet.
    EXPECT_EQ(markOf(slotNow()), -1);
    openGate();
    waitForBackgroundWrites();
    // Two writes: 1 (into an empty folder), then 3 over it; 2 was replaced while it waited.
    EXPECT_EQ(slotAtEachJob(), (std::vector<int32_t>{-1, 1}));
    const std::string landed = slotNow();
    EXPECT_EQ(markOf(landed), 3);

    // Byte for byte the save the synchronous save writes of the same state.
    ASSERT_TRUE(saveGame(1));
    EXPECT_EQ(landed, readFile("save/save1.sav"));
}

struct ReadCase {
    const char* name;
    // Reads the slot (or saves over it) and gives the mark that the game saw.
    std::function<int32_t()> read;
    int32_t seen;       // the autosave's 7, or the 8 of a save of the present state
    int32_t slotAtEnd;  // once every write has landed
};

void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name; }

const ReadCase READ_CASES[] = {
    {"LoadGame", [] { return loadGame(AUTOSAVE_SLOT) ? flagWords[5] : -1; }, 7, 7},
    {"MenuSummary",
     [] {
         SlotSummary summary{};
         return readSlotSummary(AUTOSAVE_SLOT, summary) ? summary.members[0].hp : -1;
     },
     7, 7},
    {"KeptForContinue",
     [] {
         if (!keepAutosaveAside() || !loadSaveFile(keptAutosavePath())) return -1;
         return flagWords[5];
     },
     7, 7},
    // A menu or console save of the slot lands after the autosave before it, never under it.
    {"MenuSave", [] { return saveGame(AUTOSAVE_SLOT) ? markOf(slotNow()) : -1; }, 8, 8},
};

class BackgroundSaveReadTest : public BackgroundSaveTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(BackgroundSaveReadTest, AReadOrASaveOfTheSlotWaitsForTheAutosaveOnItsWay)
{
    mark(6);
    ASSERT_TRUE(saveGame(AUTOSAVE_SLOT));
    holdTheWriter();
    heldAutosave(7, 1);
    mark(8);  // the game went on: a save now would hold 8
    EXPECT_EQ(GetParam().read(), GetParam().seen);
    platform.backgroundWaitHook = nullptr;
    openGate();
    waitForBackgroundWrites();
    EXPECT_EQ(markOf(slotNow()), GetParam().slotAtEnd);
    EXPECT_EQ(slotAtEachJob(), (std::vector<int32_t>{6}));
}

INSTANTIATE_TEST_SUITE_P(Reads, BackgroundSaveReadTest, ::testing::ValuesIn(READ_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BackgroundSaveTest, TheStartupMarkGoesOnlyOnceTheAutosaveOfPlayHasLanded)
{
    writeFile("save\\startup.mark", "");
    continueListed = 1;
    startupBeforeChoice = 0;
    continueSource = CONTINUE_KEPT;
    holdTheWriter();
    heldAutosave(9, 1);
    // "Continue" stays on the kept game while the slot still holds start-up's autosave.
    EXPECT_EQ(continueSource, CONTINUE_KEPT);
    // A crash now would find start-up's mark beside the slot that still holds start-up's autosave.
    EXPECT_TRUE(std::filesystem::exists("save/startup.mark"));
    openGate();
    platform.backgroundWaitHook = nullptr;
    finishSaves();
    EXPECT_FALSE(std::filesystem::exists("save/startup.mark"));
    EXPECT_EQ(markOf(slotNow()), 9);
    EXPECT_EQ(continueSource, CONTINUE_AUTOSAVE);
}

struct FailureCase {
    const char* name;
    std::function<void()> after;  // what comes after the failed autosave
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

const FailureCase FAILURE_CASES[] = {
    {"TheNextAutosave", [] { runScript(1); }},
    {"ALoad", [] { loadGame(3); }},
    {"AMenuSave", [] { saveGame(3); }},
};

class BackgroundSaveFailureTest : public BackgroundSaveTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(BackgroundSaveFailureTest, AFailedAutosaveIsSaidAtTheNextSaveOrRead)
{
    std::filesystem::remove_all(gameDir + "/save");  // nowhere to save
    debugOutput = true;
    testing::internal::CaptureStdout();
    runScript(1);
    waitForBackgroundWrites();
    const std::string before = testing::internal::GetCapturedStdout();
    testing::internal::CaptureStdout();
    GetParam().after();
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(before, "");
    // Said once, as a failed save says it; a menu save into the missing folder says its own too.
    const std::string failed = "Could not save .\\save\\save9.sav\n";
    EXPECT_EQ(said.substr(0, failed.size()), failed) << said;
    EXPECT_EQ(said.find(failed, 1), std::string::npos) << said;
    EXPECT_FALSE(std::filesystem::exists(gameDir + "/save"));
}

INSTANTIATE_TEST_SUITE_P(After, BackgroundSaveFailureTest, ::testing::ValuesIn(FAILURE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

struct ExitCase {
    const char* name;
    std::function<void()> leave;
    int code;
};

void pushQuitRequest()
{
    SDL_Event event{};
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
}

void PrintTo(const ExitCase& c, std::ostream* out) { *out << c.name; }

const ExitCase EXIT_CASES[] = {
    // Exit in a menu, the console's quit, a lost battle with no defeat entry.
    {"EndOfTheGame", [] { shutdownGame(); }, 0},
    // The window's close, SIGINT and SIGTERM: SDL turns each into the quit request.
    {"QuitRequest",
     [] {
         pushQuitRequest();
         endGameIfQuitRequested();
     },
     0},
    // A fatal content error: an entry whose terminator ends the file.
    {"EntryWithoutItsEnd",
     [] {
         std::ofstream("script1", std::ios::binary) << "entry 2\nend";
         runScript(2);
     },
     0},
    // Start-up's failures leave through the process exit itself.
    {"ProcessExit", [] { platformExit(1); }, 1},
};

class BackgroundSaveExitTest : public BackgroundSaveTest, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(BackgroundSaveExitTest, EveryWayOutWaitsForTheAutosaveOnItsWay)
{
    openScreen();
    const int code = exitCodeOf([this] {
        holdTheWriter();
        heldAutosave(5, 1);
        GetParam().leave();
    });
    EXPECT_EQ(code, GetParam().code);
    EXPECT_EQ(markOf(slotNow()), 5);
}

INSTANTIATE_TEST_SUITE_P(Exits, BackgroundSaveExitTest, ::testing::ValuesIn(EXIT_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BackgroundSaveTest, WritesInlineMakeTheAutosaveBeforeTheActivationReturns)
{
    platform.writesInline = true;
    mark(3);
    runScript(1);
    EXPECT_EQ(markOf(slotNow()), 3);
}

}  // namespace
