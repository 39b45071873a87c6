// What the replay runner and the pictures of the tools write, and where: a recording's shot step
// names only a picture inside the game folder (never a slot, never through a link, never outside);
// no output waits on a named pipe; a picture that cannot be written whole leaves the old file or
// none; a recording holds a bounded number of goal steps; and the private folder of a replay that
// was killed goes at the next replay while a live replay's stays.
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "content/content_reading.hpp"
#include "core/state.hpp"
#include "game/preview.hpp"
#include "game/replay.hpp"
#include "platform/private_folder.hpp"
#include "support/game_fixture.hpp"

namespace {

namespace fs = std::filesystem;

struct ToolRun {
    int exitCode;
    std::string said;  // standard error
};

// A BMP of the game's 640 x 480 picture, 24 bits a pixel.
constexpr size_t SCREENSHOT_BYTES = 640 * 480 * 3 + 54;
// A file size limit below one screenshot and above a save: a disk that fills as a picture is written.
constexpr rlim_t FULL_AT_BYTES = 500000;

class ReplayOutputsTest : public GameTest {
  protected:
    void SetUp() override
    {
        GameTest::SetUp();
        content::copyBuiltGame(gameDir);
        fs::create_directories(gameDir + "/tmp");
        outside = gameDir + "/../" + fs::path(gameDir).filename().string() + "-outside";
        fs::create_directories(outside);
        writeFile("victim.bmp", "the player's own file");
    }

    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(outside, ignored);
        GameTest::TearDown();
    }

    // Runs body in a child process with standard error to a file and the temporary folder in the
    // game folder; a child still running after two minutes (one waiting on a pipe) is ended by
    // the alarm. With fileLimit, a write past that many bytes fails as on a full disk.
    ToolRun inChild(const std::function<int()>& body, rlim_t fileLimit = 0)
    {
        const std::string errors = gameDir + "/tool.err";
        const int code = exitCodeOf([&] {
            setenv("TMPDIR", (gameDir + "/tmp").c_str(), 1);
            if (!std::freopen(errors.c_str(), "w", stderr)) _exit(98);
            alarm(120);
            if (fileLimit > 0) {
                std::signal(SIGXFSZ, SIG_IGN);
                const rlimit limit{fileLimit, fileLimit};
                setrlimit(RLIMIT_FSIZE, &limit);
            }
            const int result = body();
            std::fflush(stderr);
            _exit(result);
        });
        return {code, content::readWhole(errors)};
    }

    ToolRun replayText(const std::string& text, ReplayOptions options = {}, rlim_t fileLimit = 0)
    {
        writeFile("walk.rec", text);
        options.inputPath = "walk.rec";
        return inChild([&] { return replayGame(options); }, fileLimit);
    }

    // The names in the game folder that a picture being written uses for a moment.
    std::string temporaryFilesIn(const std::string& folder)
    {
        std::string found;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder))
            if (entry.path().filename().string().ends_with(".tmp")) found += entry.path().filename().string() + " ";
        return found;
    }

    std::string outside;  // a folder beside the game folder
};

const char* const HEAD = "oath replay 2\nseed 3\n";

struct ShotCase {
    const char* name;
    const char* reason;  // a part of what the replay says after "line 3: the screenshot \"NAME\": "
};

TEST_F(ReplayOutputsTest, AShotStepNamesOnlyAPictureInsideTheGameFolderAndNeverASlot)
{
    fs::create_directories(gameDir + "/save");
    writeFile("save/save4.sav", "slot four");
    fs::create_directories(gameDir + "/pictures");
    fs::create_directory_symlink(outside, gameDir + "/out");
    fs::create_symlink(gameDir + "/victim.bmp", gameDir + "/link.bmp");
    ASSERT_EQ(mkfifo((gameDir + "/pipe.bmp").c_str(), 0600), 0);
    fs::create_directories(gameDir + "/folder.bmp");
    const std::string absolute = outside + "/abs.bmp";
    const ShotCase cases[] = {
        {"save/save4.sav", "no screenshot goes into the game's own folder \"save\""},
        {"save/save4.bmp", "no screenshot goes into the game's own folder \"save\""},
        {"save\\save4.bmp", "no screenshot goes into the game's own folder \"save\""},
        {"SAVE/save4.bmp", "no screenshot goes into the game's own folder \"SAVE\""},
        {"./save/save4.bmp", "a file name of plain parts"},
        {".\\save\\save4.bmp", "a file name of plain parts"},
        {"data/back2x.bmp", "no screenshot goes into the game's own folder \"data\""},
        {"pics/title.bmp", "no screenshot goes into the game's own folder \"pics\""},
        {"../victim.bmp", "the name leaves the game folder"},
        {"..\\victim.bmp", "the name leaves the game folder"},
        {"pictures/../../victim.bmp", "the name leaves the game folder"},
        {absolute.c_str(), "the name leaves the game folder"},
        {"\\tmp\\abs.bmp", "the name leaves the game folder"},
        {"C:abs.bmp", "the name leaves the game folder"},
        {"pictures//a.bmp", "a file name of plain parts"},
        {"victim.txt", "a screenshot's name ends in \".bmp\""},
        {".bmp", "a screenshot's name ends in \".bmp\""},
        {"pictures/", "a file name of plain parts"},
        {"out/escape.bmp", "a folder on the way is a link"},
        {"link.bmp", "a link, not a plain file"},
        {"pipe.bmp", "not a plain file"},
        {"folder.bmp", "not a plain file"},
    };
    for (const ShotCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun run = replayText(std::string(HEAD) + "shot " + c.name + "\n");
        EXPECT_EQ(run.exitCode, 2) << run.said;
        const std::string said = std::string("walk.rec: line 3: the screenshot \"") + c.name + "\": " + c.reason;
        EXPECT_NE(run.said.find(said), std::string::npos) << run.said;
    }
    // A name with a control character after ".bmp" would name another file where the system reads it.
    EXPECT_EQ(replayText(std::string(HEAD) + "shot config.cfg" + '\t' + ".bmp\n").exitCode, 2);
    EXPECT_EQ(readFile("save/save4.sav"), "slot four");
    EXPECT_EQ(readFile("victim.bmp"), "the player's own file");
    EXPECT_TRUE(fs::is_empty(outside)) << "a picture was written outside the game folder";
    struct stat pipe{};
    ASSERT_EQ(lstat((gameDir + "/pipe.bmp").c_str(), &pipe), 0);
    EXPECT_TRUE(S_ISFIFO(pipe.st_mode));

    // A plain name, with either slash, is written as a whole screenshot.
    const ToolRun run = replayText(std::string(HEAD) + "shot here.bmp\nshot pictures\\there.BMP\n");
    ASSERT_EQ(run.exitCode, 0) << run.said;
    EXPECT_EQ(readFile("here.bmp").size(), SCREENSHOT_BYTES);
    EXPECT_EQ(readFile("pictures/there.BMP").size(), SCREENSHOT_BYTES);
    EXPECT_EQ(temporaryFilesIn(gameDir), "");
}

TEST_F(ReplayOutputsTest, NoOutputOfTheToolsWaitsOnANamedPipe)
{
    ASSERT_EQ(mkfifo((gameDir + "/pipe").c_str(), 0600), 0);
    const std::string pipe = gameDir + "/pipe";
    ReplayOptions shot;
    shot.shots.push_back({1, pipe});
    ReplayOptions final;
    final.finalSavePath = pipe;
    struct Case {
        const char* name;
        std::function<ToolRun()> run;
    };
    const Case cases[] = {
        {"--shot", [&] { return replayText(std::string(HEAD) + "wait 1\n", shot); }},
        {"--final", [&] { return replayText(std::string(HEAD) + "wait 1\n", final); }},
        {"--record", [&] { return inChild([&] { return recordGame(pipe); }); }},
        {"--preview", [&] { return inChild([&] { return previewMap("village", pipe); }); }},
        {"--sheets", [&] { return inChild([&] { return previewSheets(pipe); }); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun run = c.run();
        EXPECT_EQ(run.exitCode, 2) << run.said;
        EXPECT_NE(run.said.find("not a plain file"), std::string::npos) << run.said;
        struct stat info{};
        ASSERT_EQ(lstat(pipe.c_str(), &info), 0);
        EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "the pipe was replaced";
    }
    // A recording is never written through a link, nor onto a device.
    fs::create_symlink(gameDir + "/victim.bmp", gameDir + "/link.rec");
    for (const std::string& target : {gameDir + "/link.rec", std::string("/dev/null")}) {
        SCOPED_TRACE(target);
        const ToolRun run = inChild([&] { return recordGame(target); });
        EXPECT_EQ(run.exitCode, 2) << run.said;
        EXPECT_NE(run.said.find("not a plain file"), std::string::npos) << run.said;
    }
    EXPECT_EQ(readFile("victim.bmp"), "the player's own file");
}

TEST_F(ReplayOutputsTest, APictureThatCannotBeWrittenWholeLeavesTheOldFileOrNone)
{
    writeFile("kept.bmp", "the picture of an earlier run");
    // A shot step and --shot: the replay goes on to its end, says which picture failed and ends
    // with code 1.
    ReplayOptions options;
    options.shots.push_back({1, gameDir + "/command.bmp"});
    const ToolRun run = replayText(std::string(HEAD) + "shot full.bmp\nshot kept.bmp\nwait 2\n", options, FULL_AT_BYTES);
    EXPECT_EQ(run.exitCode, 1) << run.said;
    EXPECT_NE(run.said.find("could not write the screenshot full.bmp: File too large"), std::string::npos) << run.said;
    EXPECT_NE(run.said.find("could not write the screenshot " + gameDir + "/command.bmp: File too large"),
              std::string::npos)
        << run.said;
    EXPECT_FALSE(fileExists("full.bmp"));
    EXPECT_FALSE(fileExists("command.bmp"));
    EXPECT_EQ(readFile("kept.bmp"), "the picture of an earlier run");

    // The preview and the sheets: code 2, and nothing of the picture left.
    const ToolRun preview = inChild([] { return previewMap("village", "preview.bmp"); }, FULL_AT_BYTES);
    EXPECT_EQ(preview.exitCode, 2) << preview.said;
    EXPECT_NE(preview.said.find("cannot write the picture preview.bmp: File too large"), std::string::npos)
        << preview.said;
    const ToolRun sheets = inChild([] { return previewSheets("kept.bmp"); }, FULL_AT_BYTES);
    EXPECT_EQ(sheets.exitCode, 2) << sheets.said;
    EXPECT_FALSE(fileExists("preview.bmp"));
    EXPECT_EQ(readFile("kept.bmp"), "the picture of an earlier run");
    EXPECT_EQ(temporaryFilesIn(gameDir), "") << "a part of a picture was left behind";

    // With room on the disk the same picture replaces the old one whole.
    ASSERT_EQ(inChild([] { return previewSheets("kept.bmp"); }).exitCode, 0);
    SDL_Surface* sheetsPicture = SDL_LoadBMP((gameDir + "/kept.bmp").c_str());
    ASSERT_NE(sheetsPicture, nullptr);
    SDL_FreeSurface(sheetsPicture);
}

TEST_F(ReplayOutputsTest, ARecordingWithMoreGoalStepsThanItsBoundIsRefusedWithTheLine)
{
    std::string steps;
    for (size_t i = 0; i < MAX_REPLAY_STEPS; ++i) steps += "wait 0\n";
    const ToolRun within = replayText(HEAD + steps);
    EXPECT_EQ(within.exitCode, 0) << within.said;
    const ToolRun over = replayText(HEAD + steps + "wait 0\n");
    EXPECT_EQ(over.exitCode, 2) << over.said;
    EXPECT_NE(over.said.find("walk.rec: line " + std::to_string(MAX_REPLAY_STEPS + 3) + ": more than " +
                             std::to_string(MAX_REPLAY_STEPS) + " goal steps, the most a recording may hold"),
              std::string::npos)
        << over.said;
}

// The private folders of replays under the game folder's "tmp".
std::vector<std::string> privateFolders(const std::string& tmp)
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(tmp))
        if (entry.path().filename().string().rfind("oath-replay-", 0) == 0) names.push_back(entry.path().string());
    return names;
}

// A private folder made in a child process whose process has ended while a child of its own
// still holds the folder's lock, as a replay's forked child would, until stop.
struct PrivateFolderHolder {
    std::string path;
    int release = -1;

    bool start(const std::string& tmp)
    {
        int named[2], held[2];
        if (pipe(named) != 0 || pipe(held) != 0) return false;
        const pid_t owner = fork();
        if (owner == 0) {
            close(named[0]);
            close(held[1]);
            setenv("TMPDIR", tmp.c_str(), 1);
            PrivateFolder folder;
            std::string error;
            if (!makePrivateFolder("oath-replay-", folder, error)) _exit(1);
            if (fork() == 0) {
                char byte = 0;
                while (read(held[0], &byte, 1) > 0) {
                }
                _exit(0);
            }
            const std::string line = folder.path + "\n";
            if (write(named[1], line.data(), line.size()) < 0) _exit(1);
            _exit(0);
        }
        close(named[1]);
        close(held[0]);
        release = held[1];
        char byte = 0;
        while (read(named[0], &byte, 1) == 1 && byte != '\n') path += byte;
        close(named[0]);
        waitpid(owner, nullptr, 0);
        return !path.empty();
    }

    void stop()
    {
        if (release >= 0) close(release);
        release = -1;
        PrivateFolder folder{path, -1};
        removePrivateFolder(folder);
    }
};

TEST_F(ReplayOutputsTest, AKilledReplaysPrivateFolderGoesAtTheNextReplayWhileALiveOnesStays)
{
    const std::string tmp = gameDir + "/tmp";
    // A replay that runs for a long time, killed once its private folder is there.
    writeFile("long.rec", std::string(HEAD) + "wait 100000000\n");
    const pid_t killed = fork();
    ASSERT_GE(killed, 0);
    if (killed == 0) {
        setenv("TMPDIR", tmp.c_str(), 1);
        std::freopen("/dev/null", "w", stderr);
        ReplayOptions options;
        options.inputPath = "long.rec";
        _exit(replayGame(options));
    }
    for (int tries = 0; privateFolders(tmp).empty() && tries < 60000; ++tries) usleep(1000);
    ASSERT_EQ(privateFolders(tmp).size(), 1u) << "the long replay made no private folder";
    kill(killed, SIGKILL);
    waitpid(killed, nullptr, 0);
    const std::string stale = privateFolders(tmp).front();
    // Inside it a link to a file of the player's: removed as a link, never followed.
    fs::create_directories(stale + "/kept");
    fs::create_symlink(gameDir + "/victim.bmp", stale + "/kept/victim-link");
    fs::create_directory_symlink(gameDir, stale + "/game-link");
    fs::permissions(stale + "/kept", fs::perms::owner_read | fs::perms::owner_exec);

    // A live replay's folder: its owner holds the lock (a child of a replay that ended).
    PrivateFolderHolder live;
    ASSERT_TRUE(live.start(tmp));

    ReplayOptions options;
    options.inputPath = "short.rec";
    writeFile("short.rec", std::string(HEAD) + "wait 1\n");
    const ToolRun run = inChild([&] { return replayGame(options); });
    EXPECT_EQ(run.exitCode, 0) << run.said;
    EXPECT_FALSE(fs::exists(fs::symlink_status(stale))) << "the killed replay's folder is still there";
    EXPECT_EQ(readFile("victim.bmp"), "the player's own file");
    EXPECT_TRUE(fs::exists(gameDir + "/maps.txt")) << "the removal followed a link into the game folder";
    EXPECT_TRUE(fs::is_directory(live.path)) << "a live replay's folder was removed";
    live.stop();
    EXPECT_TRUE(privateFolders(tmp).empty());
}

}  // namespace
