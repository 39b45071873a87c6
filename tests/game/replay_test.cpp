// Recording and replay: a session recorded with --record plays back headless to the same states,
// twice in a row the same, with screenshots at chosen frames and the final state as a save; files
// that are no recording are refused with the line that is wrong.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "content/content_reading.hpp"
#include "core/state.hpp"
#include "game/replay.hpp"
#include "support/game_fixture.hpp"

namespace {

FrameObserver fixtureObserver = nullptr;
long long quitFrame = 0;

// The fixture's keys, and the window's close request at quitFrame.
void observeAndQuit(long long frame)
{
    fixtureObserver(frame);
    if (frame == quitFrame) {
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    }
}

class ReplayTest : public GameTest {
  protected:
    void SetUp() override
    {
        GameTest::SetUp();
        content::copyBuiltGame(gameDir);
    }

    // Plays the shipped game with the scheduled keys until the close request at `frame`.
    void recordUntil(long long frame, const std::string& path)
    {
        fixtureObserver = platform.frameObserver;
        platform.frameObserver = observeAndQuit;
        quitFrame = frame;
        EXPECT_EQ(exitCodeOf([&] { recordGame(path); }), 0);
    }

    void replay(const std::string& recordingPath, const std::string& finalPath, long long shotFrame = -1,
                const std::string& shotPath = "")
    {
        ReplayOptions options;
        options.inputPath = recordingPath;
        options.finalSavePath = finalPath;
        if (shotFrame >= 0) options.shots.push_back({shotFrame, shotPath});
        EXPECT_EQ(exitCodeOf([&] { replayGame(options); }), 0);
    }
};

TEST_F(ReplayTest, ARecordedSessionPlaysBackToItsStatesTwiceTheSame)
{
    // After the title card the hero walks right to the farm boy and talks to him.
    pressKeyAt(300, SDLK_RIGHT);
    releaseKeyAt(340, SDLK_RIGHT);
    tapKeyAt(350, SDLK_SPACE);
    for (long long f = 380; f < 700; f += 6) tapKeyAt(f, SDLK_SPACE);
    recordUntil(760, "session.rec");

    const std::string recording = readFile("session.rec");
    EXPECT_EQ(recording.rfind("oath replay 1\nseed ", 0), 0u) << recording;
    EXPECT_NE(recording.find("\n300 key down 275\n"), std::string::npos) << recording;
    EXPECT_NE(recording.find("\n340 key up 275\n"), std::string::npos) << recording;
    EXPECT_NE(recording.find("\nend 760\n"), std::string::npos) << recording;
    // The talk's autosave, made at the moment space reached the boy.
    const std::string sessionAutosave = readFile("save/save9.sav");
    ASSERT_EQ(sessionAutosave.size(), 130942u);
    std::filesystem::remove(gameDir + "/save/save9.sav");

    replay("session.rec", gameDir + "/first.sav", 345, gameDir + "/first.bmp");
    EXPECT_EQ(readFile("save/save9.sav"), sessionAutosave) << "the replay talks to the boy in the same state";
    replay("session.rec", gameDir + "/second.sav", 345, gameDir + "/second.bmp");
    const std::string first = readFile("first.sav");
    ASSERT_EQ(first.size(), 130942u);
    EXPECT_EQ(readFile("second.sav"), first);
    EXPECT_EQ(readFile("first.bmp").size(), 640u * 480 * 3 + 54);
    EXPECT_EQ(readFile("second.bmp"), readFile("first.bmp"));

    // Without the keys the hero stays where he started: the input is what made the states.
    writeFile("idle.rec", "oath replay 1\n" + recording.substr(14, recording.find('\n', 14) - 14 + 1) + "end 760\n");
    replay("idle.rec", gameDir + "/idle.sav");
    EXPECT_NE(readFile("idle.sav"), first);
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
        {"oath replay 1\n12 key sideways space\n", "line 2: \"down\" or \"up\""},
        {"oath replay 1\n12 key down warpdrive\n", "line 2: unknown key \"warpdrive\""},
        {"oath replay 1\n12 key down 99999\n", "line 2: unknown key"},
        {"oath replay 1\n12 button down 0\n", "line 2: unknown button"},
        {"oath replay 1\n12 motion 3\n", "line 2: motion needs two numbers"},
        {"oath replay 1\n12 jump\n", "line 2: unknown event \"jump\""},
        {"oath replay 1\n12 key down up\n\n# note\n11 key up up\n", "line 5: frames must not go back"},
    };
    for (const BadRecording& c : cases) {
        SCOPED_TRACE(c.text);
        writeFile("bad.rec", c.text);
        ReplayOptions options;
        options.inputPath = "bad.rec";
        testing::internal::CaptureStderr();
        EXPECT_EQ(replayGame(options), 2);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(c.message), std::string::npos) << said;
    }
    ReplayOptions missing;
    missing.inputPath = "nothing.rec";
    testing::internal::CaptureStderr();
    EXPECT_EQ(replayGame(missing), 2);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot read the recording nothing.rec"), std::string::npos);
}

}  // namespace
