// Recording and replay: a session recorded with --record plays back headless to the same states,
// every time the same, on a private copy of the slots that leaves the player's alone, with
// screenshots at chosen frames and the final state as a save. A replay that ends before its end
// frame fails; files that are no recording, or no plain file, are refused with the reason; a
// recording that cannot be written whole says so and ends at its last whole line.
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "content/content_reading.hpp"
#include "core/state.hpp"
#include "game/replay.hpp"
#include "game/replay_refusals.hpp"
#include "menu/save_file.hpp"
#include "script/flags.hpp"
#include "support/game_fixture.hpp"

namespace {

namespace fs = std::filesystem;

FrameObserver fixtureObserver = nullptr;
long long quitFrame = 0;
std::string sessionStatePath;

// The fixture's keys, and the window's close request at quitFrame, with the state at that
// moment written beside the recording.
void observeAndQuit(long long frame)
{
    fixtureObserver(frame);
    if (frame == quitFrame) {
        if (!sessionStatePath.empty()) writeSaveFile(sessionStatePath);
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    }
}

struct ReplayRun {
    int exitCode;
    std::string said;  // standard error
};

// Every entry of a folder with its bytes and its time of change.
using FolderSnapshot = std::map<std::string, std::pair<std::string, long long>>;

FolderSnapshot snapshotOf(const std::string& folder)
{
    FolderSnapshot snapshot;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        struct stat info{};
        lstat(entry.path().c_str(), &info);
        snapshot[entry.path().filename().string()] = {content::readWhole(entry.path().string()),
                                                      info.st_mtim.tv_sec * 1000000000LL + info.st_mtim.tv_nsec};
    }
    return snapshot;
}

// A recording written as a person types: each key pressed for one frame, the next two frames on.
struct Typing {
    std::string text = "oath replay 1\nseed 5\n";
    long long frame = 320;

    void press(int key, long long hold = 1)
    {
        text += std::to_string(frame) + " key down " + std::to_string(key) + "\n";
        text += std::to_string(frame + hold) + " key up " + std::to_string(key) + "\n";
        frame += hold + 1;
    }
    // Backquote, each line with return, backquote: console commands, and the wait for the
    // walking view's cooldown before the next key action.
    void console(const std::vector<std::string>& lines)
    {
        press('`', 3);
        for (const std::string& line : lines) {
            for (char c : line) press(static_cast<unsigned char>(c));
            press(SDLK_RETURN);
            frame += 4;
        }
        press('`');
        frame += ACTION_COOLDOWN_FRAMES + 5;
    }
};

class ReplayTest : public GameTest {
  protected:
    void SetUp() override
    {
        GameTest::SetUp();
        content::copyBuiltGame(gameDir);
        content::startInTheVillage(gameDir);
        fs::create_directories(gameDir + "/tmp");
        sessionStatePath.clear();
    }

    // Plays the shipped game with the scheduled keys until the close request at `frame`.
    void recordUntil(long long frame, const std::string& path)
    {
        fixtureObserver = platform.frameObserver;
        platform.frameObserver = observeAndQuit;
        quitFrame = frame;
        EXPECT_EQ(exitCodeOf([&] { recordGame(path); }), 0);
    }

    // Runs the replay in a child process whose temporary folder is the game folder's "tmp", which
    // must be empty again when it ends; a child still running after `limitSeconds` is killed.
    ReplayRun runReplay(const ReplayOptions& options, unsigned limitSeconds = 0)
    {
        const std::string errors = gameDir + "/replay.err";
        const int code = exitCodeOf([&] {
            setenv("TMPDIR", (gameDir + "/tmp").c_str(), 1);
            if (!std::freopen(errors.c_str(), "w", stderr)) _exit(98);
            if (limitSeconds > 0) alarm(limitSeconds);
            const int refused = replayGame(options);
            std::fflush(stderr);
            _exit(refused);
        });
        EXPECT_TRUE(fs::is_empty(gameDir + "/tmp")) << "the replay left its private folder behind";
        return {code, content::readWhole(errors)};
    }

    ReplayRun replayFile(const std::string& recordingPath, const std::string& finalPath = "", unsigned limitSeconds = 0)
    {
        ReplayOptions options;
        options.inputPath = recordingPath;
        options.finalSavePath = finalPath;
        return runReplay(options, limitSeconds);
    }

    void replay(const std::string& recordingPath, const std::string& finalPath, long long shotFrame = -1,
                const std::string& shotPath = "")
    {
        ReplayOptions options;
        options.inputPath = recordingPath;
        options.finalSavePath = finalPath;
        if (shotFrame >= 0) options.shots.push_back({shotFrame, shotPath});
        const ReplayRun run = runReplay(options);
        EXPECT_EQ(run.exitCode, 0) << run.said;
    }
};

TEST_F(ReplayTest, ARecordedSessionPlaysBackToItsStatesTwiceTheSame)
{
    // After the title card the hero walks right to the farm boy and talks to him.
    pressKeyAt(300, SDLK_RIGHT);
    releaseKeyAt(340, SDLK_RIGHT);
    tapKeyAt(350, SDLK_SPACE);
    for (long long f = 380; f < 700; f += 6) tapKeyAt(f, SDLK_SPACE);
    sessionStatePath = gameDir + "/session.sav";
    recordUntil(760, "session.rec");

    const std::string recording = readFile("session.rec");
    EXPECT_EQ(recording.rfind("oath replay 2\nseed ", 0), 0u) << recording;
    EXPECT_NE(recording.find("\n300 key down right\n"), std::string::npos) << recording;
    EXPECT_NE(recording.find("\n340 key up right\n"), std::string::npos) << recording;
    EXPECT_NE(recording.find("\nend 760\n"), std::string::npos) << recording;
    // The recording plays on the player's own slots: the talk's autosave, made at the moment
    // space reached the boy, is in the game folder.
    ASSERT_EQ(readFile("save/save9.sav").size(), 130942u);
    const std::string session = readFile("session.sav");
    ASSERT_EQ(session.size(), 130942u);

    replay("session.rec", gameDir + "/first.sav", 345, gameDir + "/first.bmp");
    const std::string first = readFile("first.sav");
    EXPECT_TRUE(first == session) << "the replay ends in another state than the session";
    replay("session.rec", gameDir + "/second.sav", 345, gameDir + "/second.bmp");
    EXPECT_EQ(readFile("second.sav"), first);
    EXPECT_EQ(readFile("first.bmp").size(), 640u * 480 * 3 + 54);
    EXPECT_EQ(readFile("second.bmp"), readFile("first.bmp"));

    // Without the keys the hero stays where he started: the input is what made the states.
    writeFile("idle.rec", "oath replay 1\n" + recording.substr(14, recording.find('\n', 14) - 14 + 1) + "end 760\n");
    replay("idle.rec", gameDir + "/idle.sav");
    EXPECT_NE(readFile("idle.sav"), first);
}

TEST_F(ReplayTest, DigitsTypedAtTheConsoleAreRecordedAsDigitsAndReplayToTheSameState)
{
    // The console opened with backquote runs "bool 6 = 1" and closes.
    const std::string line = "bool 6 = 1";
    long long frame = 300;
    tapKeyAt(frame, '`', 2);
    frame += 6;
    for (char c : line) {
        tapKeyAt(frame, static_cast<unsigned char>(c));
        frame += 3;
    }
    tapKeyAt(frame, SDLK_RETURN);
    tapKeyAt(frame + 6, '`');
    sessionStatePath = gameDir + "/typed.sav";
    recordUntil(frame + 60, "typed.rec");

    const std::string recording = readFile("typed.rec");
    for (const char* written : {" key down `\n", " key down b\n", " key down 6\n", " key down =\n", " key down 1\n",
                                " key up 1\n", " key down space\n", " key down return\n"})
        EXPECT_NE(recording.find(written), std::string::npos) << written << " is not in\n" << recording;
    replay("typed.rec", gameDir + "/replayed.sav");
    const std::string replayed = readFile("replayed.sav");
    ASSERT_EQ(replayed.size(), 130942u);
    EXPECT_TRUE(replayed == readFile("typed.sav")) << "the replay ends in another state than the session";
    std::filesystem::copy_file(gameDir + "/replayed.sav", gameDir + "/save/save5.sav");
    ASSERT_TRUE(loadGame(5));
    EXPECT_NE(testFlag(6), 0) << "the typed line did not run";
}

TEST_F(ReplayTest, KeysWrittenByNameAndNotesPlayAsCodesDo)
{
    writeFile("names.rec", "oath replay 1\nseed 5\n# the hero walks right\n300 key down right\n340 key up right\nend 400\n");
    writeFile("codes.rec", "oath replay 1\nseed 5\n300 key down 275\r\n340 key up 275\nend 400\n");
    replay("names.rec", gameDir + "/names.sav");
    replay("codes.rec", gameDir + "/codes.sav");
    EXPECT_EQ(readFile("names.sav").size(), 130942u);
    EXPECT_EQ(readFile("names.sav"), readFile("codes.sav"));
}

struct BadRecording {
    const char* text;
    const char* message;
};

TEST_F(ReplayTest, FilesThatAreNoRecordingAreRefusedWithTheirLine)
{
    const BadRecording cases[] = {
        {"", "empty file"},
        {"seed 4\n", "line 1: not a recording"},
        {"oath replay 1\nseed 4\nten key down space\n", "line 3: a frame number"},
        {"oath replay 2\njump 3\n",
         "line 2: a frame number, \"seed\", \"end\" or a step (wait, press, hold, face, go, reach, touch, shot, pace, "
         "plan, fight) must start the line"},
        {"oath replay 1\n12 key sideways space\n", "line 2: \"down\" or \"up\""},
        {"oath replay 1\n12 key down warpdrive\n", "line 2: unknown key \"warpdrive\""},
        {"oath replay 1\n12 key down 99999\n", "line 2: unknown key"},
        {"oath replay 1\n12 button down 0\n", "line 2: unknown button"},
        {"oath replay 1\n12 motion 3\n", "line 2: motion needs two numbers"},
        {"oath replay 1\n12 jump\n", "line 2: unknown event \"jump\""},
        {"oath replay 1\n12 key down up\n\n# note\n11 key up up\n", "line 5: frames must not go back"},
        // Frames beyond the bound, which the end frame's arithmetic would overflow.
        {"oath replay 1\n9223372036854775807 key down space\n",
         "line 2: the frame 9223372036854775807 is not from 0 to 1000000000"},
        {"oath replay 1\n99999999999999999999999 key down space\n", "line 2: the frame 99999999999999999999999 is not"},
        {"oath replay 1\n1000000001 key down space\n", "line 2: the frame 1000000001 is not"},
        {"oath replay 1\n-1 key down space\n", "line 2: the frame -1 is not from 0 to 1000000000"},
        {"oath replay 1\nend 9223372036854775807\n", "line 2: \"end\" needs a frame number from 0 to 1000000000"},
        {"oath replay 1\nend -5\n", "line 2: \"end\" needs a frame number"},
        {"oath replay 1\nseed many\n", "line 2: \"seed\" needs a number"},
        {"oath replay 1\n12 motion 40000 0\n", "line 2: motion needs two numbers from -32768 to 32767"},
        {"oath replay 1\n12 button down 1x\n", "line 2: unknown button \"1x\""},
    };
    for (const BadRecording& c : cases) {
        SCOPED_TRACE(c.text);
        expectReplayRefused(c.text, c.message);
    }
    ReplayOptions missing;
    missing.inputPath = "nothing.rec";
    testing::internal::CaptureStderr();
    EXPECT_EQ(replayGame(missing), 2);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot read the recording nothing.rec"), std::string::npos);
}


TEST_F(ReplayTest, OneRecordingReplayedThriceInOneFolderGivesTheSameStatesAndLeavesTheSlotsAlone)
{
    // The player's slot 3: the hero has taken 40 pixels of the 80 to the farm boy.
    writeFile("start.rec", "oath replay 1\nseed 5\n300 key down right\n320 key up right\nend 330\n");
    replay("start.rec", gameDir + "/save/save3.sav");
    ASSERT_EQ(readFile("save/save3.sav").size(), 130942u);

    // The recording loads slot 3 and saves it to slot 4 at the console, walks 50 pixels further,
    // up to the boy, and talks to him, which writes the autosave, slot 9.
    Typing rec;
    rec.console({"loadgame 3", "savegame 4"});
    rec.press(SDLK_RIGHT, 25);
    rec.frame += 10;
    for (int i = 0; i < 50; ++i, rec.frame += 4) rec.press(SDLK_SPACE);
    const long long end = rec.frame + 20;
    writeFile("slots.rec", rec.text + "end " + std::to_string(end) + "\n");

    const FolderSnapshot before = snapshotOf(gameDir + "/save");
    std::string first;
    for (int run = 1; run <= 3; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        const std::string finalPath = gameDir + "/final" + std::to_string(run) + ".sav";
        const ReplayRun replayed = replayFile("slots.rec", finalPath);
        ASSERT_EQ(replayed.exitCode, 0) << replayed.said;
        const std::string final = readFile("final" + std::to_string(run) + ".sav");
        ASSERT_EQ(final.size(), 130942u);
        if (run == 1) first = final;
        EXPECT_TRUE(final == first) << "the same recording ends in another state";
        const FolderSnapshot after = snapshotOf(gameDir + "/save");
        EXPECT_EQ(after.size(), before.size()) << "the replay made a file in the player's save folder";
        EXPECT_TRUE(after == before) << "the replay changed the player's slots";
    }
    // The replay started from the player's slot: without it the hero stops short of the boy.
    fs::remove(gameDir + "/save/save3.sav");
    ASSERT_EQ(replayFile("slots.rec", gameDir + "/unloaded.sav").exitCode, 0);
    EXPECT_TRUE(readFile("unloaded.sav") != first) << "the replay did not load the player's slot 3";
}

struct EarlyEnd {
    const char* name;
    const char* missingFile;  // removed from the game folder first
    const char* typed;        // a line typed at the console; null for none
    const char* reason;
};

TEST_F(ReplayTest, AReplayThatEndsBeforeItsEndFrameFailsAndNamesWhatEndedTheGame)
{
    // An entry with no terminator, last in "script1", for the console to run.
    std::ofstream(gameDir + "/script1", std::ios::binary | std::ios::app) << "entry 990\nsay unended\n";
    const EarlyEnd cases[] = {
        {"console quit", nullptr, "quit", "the game ended itself (a quit at the console)"},
        {"missing picture", nullptr, "fulsp nothing.bmp", "the game ended itself (a picture that failed to load)"},
        {"entry without its end", nullptr, "script 990", "the game ended itself (a script entry without its end)"},
        {"missing sprite sheet", "data/spr2x.bmp", nullptr,
         "the game ended before its first picture (a picture that failed to load)"},
    };
    for (const EarlyEnd& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.missingFile) fs::remove(gameDir + "/" + c.missingFile);
        Typing rec;
        if (c.typed) rec.console({c.typed});
        writeFile("early.rec", rec.text + "end 5000\n");
        fs::remove(gameDir + "/early.sav");
        const ReplayRun run = replayFile("early.rec", gameDir + "/early.sav");
        EXPECT_EQ(run.exitCode, 3) << run.said;
        EXPECT_NE(run.said.find("oath: the replay ended at frame "), std::string::npos) << run.said;
        EXPECT_NE(run.said.find(", before its end frame 5000: "), std::string::npos) << run.said;
        EXPECT_NE(run.said.find(c.reason), std::string::npos) << run.said;
        EXPECT_FALSE(fileExists("early.sav")) << "a final state was written at an unplanned end";
    }
}

struct HostileFile {
    const char* name;
    const char* message;
};

TEST_F(ReplayTest, RecordingsThatAreNoPlainBoundedFileAreRefusedAtOnce)
{
    // A first line of 20 MB with no line break, and a long line after the header: refused at
    // their first kilobyte. A file beyond the bound is refused by its size (sparse: no disk).
    writeFile("long_first.rec", std::string(20 * 1024 * 1024, 'x'));
    writeFile("long_second.rec", "oath replay 1\n" + std::string(20 * 1024 * 1024, '1'));
    writeFile("huge.rec", "oath replay 1\n");
    fs::resize_file(gameDir + "/huge.rec", 64LL * 1024 * 1024 + 1);
    ASSERT_EQ(mkfifo((gameDir + "/pipe.rec").c_str(), 0600), 0);
    fs::create_directories(gameDir + "/folder.rec");

    const HostileFile cases[] = {
        {"long_first.rec", "long_first.rec: line 1: not a recording"},
        {"long_second.rec", "long_second.rec: line 2: longer than 1024 characters"},
        {"huge.rec", "huge.rec: larger than 67108864 bytes, the most a recording may hold"},
        {"pipe.rec", "pipe.rec: not a plain file"},
        {"folder.rec", "folder.rec: not a plain file"},
        {"/dev/zero", "/dev/zero: not a plain file"},
    };
    for (const HostileFile& c : cases) {
        SCOPED_TRACE(c.name);
        // A replay that waits on its file, or reads it all, is killed by the alarm.
        const ReplayRun run = replayFile(c.name, "", 60);
        EXPECT_EQ(run.exitCode, 2) << run.said;
        EXPECT_NE(run.said.find(c.message), std::string::npos) << run.said;
    }
}

TEST_F(ReplayTest, ARecordingThatCannotBeWrittenAtAllSaysSoAndPlaysNothing)
{
    // A disk that is full before the first line: nothing of the header can be written. What is
    // said goes through a pipe, which no file size limit cuts.
    int said[2];
    ASSERT_EQ(pipe(said), 0);
    const int code = exitCodeOf([&] {
        close(said[0]);
        if (dup2(said[1], STDERR_FILENO) < 0) _exit(98);
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{8, 8};
        setrlimit(RLIMIT_FSIZE, &limit);
        const int refused = recordGame(gameDir + "/full.rec");
        std::fflush(stderr);
        _exit(refused);
    });
    close(said[1]);
    std::string full;
    char buffer[512];
    for (ssize_t n; (n = read(said[0], buffer, sizeof buffer)) > 0;) full.append(buffer, static_cast<size_t>(n));
    close(said[0]);
    EXPECT_EQ(code, 2);
    EXPECT_NE(full.find("oath: could not write the recording " + gameDir + "/full.rec: File too large"),
              std::string::npos)
        << full;
    // A device is no recording's file: refused before the game starts.
    testing::internal::CaptureStderr();
    EXPECT_EQ(recordGame("/dev/full"), 2);
    const std::string device = testing::internal::GetCapturedStderr();
    EXPECT_NE(device.find("oath: cannot write the recording /dev/full: not a plain file"), std::string::npos)
        << device;
}

TEST_F(ReplayTest, ARecordingCutByTheFileSizeLimitEndsOnItsLastWholeLine)
{
    // Keys the game does not use, tapped every other frame: far more lines than 4096 bytes hold.
    for (long long f = 300; f < 700; f += 2) tapKeyAt(f, 'z');
    fixtureObserver = platform.frameObserver;
    platform.frameObserver = observeAndQuit;
    quitFrame = 720;
    const std::string errors = gameDir + "/record.err";
    const int code = exitCodeOf([&] {
        if (!std::freopen(errors.c_str(), "w", stderr)) _exit(98);
        // A file system that is full at 4096 bytes: writes beyond fail instead of ending the game.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        recordGame(gameDir + "/cut.rec");
    });
    const std::string said = content::readWhole(errors);
    EXPECT_EQ(code, 1) << "a recording that could not be written whole ended the game with code " << code;
    const std::string cutLine = "oath: could not write the recording " + gameDir + "/cut.rec: File too large; it stops";
    EXPECT_NE(said.find(cutLine + " at frame "), std::string::npos) << said;
    EXPECT_NE(said.find(", at its last whole line"), std::string::npos) << said;

    const std::string cut = readFile("cut.rec");
    ASSERT_GT(cut.size(), 3000u);
    EXPECT_LE(cut.size(), 4096u);
    EXPECT_EQ(cut.back(), '\n') << "the recording ends inside a line";
    // Every line is whole: the header, the seed, and taps of z in pairs.
    size_t at = 0;
    int lines = 0;
    while (at < cut.size()) {
        const size_t next = cut.find('\n', at);
        const std::string line = cut.substr(at, next - at);
        at = next + 1;
        ++lines;
        SCOPED_TRACE(line);
        if (lines == 1) EXPECT_EQ(line, "oath replay 2");
        else if (lines == 2) EXPECT_EQ(line.rfind("seed ", 0), 0u);
        else EXPECT_TRUE(line.ends_with(" key down z") || line.ends_with(" key up z"));
    }
    // And it replays: the cut file is a recording.
    EXPECT_EQ(replayFile("cut.rec", "", 600).exitCode, 0);
}

}  // namespace
