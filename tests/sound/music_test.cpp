// Music: the device and the one tune under its alias, heard through SDL's disk audio driver,
// and the silent road where no sound device opens.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/state.hpp"
#include "platform/midi_player.hpp"
#include "sound/music.hpp"
#include "support/game_fixture.hpp"

namespace {

// One note of half a second: a tune that ends soon.
const unsigned char SHORT_TUNE[] = {
    'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0,
    'M', 'T', 'r', 'k', 0, 0, 0, 16,
    0x00, 0xC0, 0x00,              // piano
    0x00, 0x90, 0x3C, 0x64,        // middle C on
    0x83, 0x60, 0x80, 0x3C, 0x00,  // off after a beat (480 ticks at 120 per minute)
    0x00, 0xFF, 0x2F, 0x00,
};

// A knock of a woodblock on each beat at 120 a minute, four beats, the track ending as the
// last beat does: two seconds a pass.
const unsigned char KNOCKS_TUNE[] = {
    'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0,
    'M', 'T', 'r', 'k', 0, 0, 0, 43,
    0x00, 0xC0, 0x73,        // woodblock
    0x00, 0x90, 0x48, 0x64,  // a knock, off after a sixteenth (120 ticks), the beat's rest after it
    0x78, 0x80, 0x48, 0x00,
    0x82, 0x68, 0x90, 0x48, 0x64,
    0x78, 0x80, 0x48, 0x00,
    0x82, 0x68, 0x90, 0x48, 0x64,
    0x78, 0x80, 0x48, 0x00,
    0x82, 0x68, 0x90, 0x48, 0x64,
    0x78, 0x80, 0x48, 0x00,
    0x82, 0x68, 0xFF, 0x2F, 0x00,  // the end of the track, at the fourth beat's end
};

class MusicTest : public GameTest {
  protected:
    void SetUp() override
    {
        GameTest::SetUp();
        for (const char* name :
             {"SDL_AUDIODRIVER", "SDL_DISKAUDIOFILE", "SDL_DISKAUDIODELAY", "SDL_SOUNDFONTS", "SDL_FORCE_SOUNDFONTS"}) {
            const char* value = std::getenv(name);
            savedEnvironment.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
        }
        std::filesystem::create_directories(gameDir + "/music");
        for (const char* tune : {"village.mid", "title.mid"}) {
            std::string built = std::string(VALE_GAME_DIR) + "/music/" + tune;
            ASSERT_TRUE(std::filesystem::exists(built)) << built << " is made by the build from content/music";
            std::filesystem::copy_file(built, gameDir + "/music/" + tune);
        }
        std::ofstream(gameDir + "/music/short.mid", std::ios::binary)
            .write(reinterpret_cast<const char*>(SHORT_TUNE), sizeof SHORT_TUNE);
        std::ofstream(gameDir + "/music/knocks.mid", std::ios::binary)
            .write(reinterpret_cast<const char*>(KNOCKS_TUNE), sizeof KNOCKS_TUNE);
    }

    void TearDown() override
    {
        closeMusicDevice();
        for (const auto& [name, value] : savedEnvironment) {
            if (value) setenv(name.c_str(), value->c_str(), 1);
            else unsetenv(name.c_str());
        }
        GameTest::TearDown();
    }

    // Sends the device's output to a file, written about five times faster than real time.
    void useDiskAudio()
    {
        diskFile = gameDir + "/audio.raw";
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", diskFile.c_str(), 1);
        setenv("SDL_DISKAUDIODELAY", "10", 1);
    }

    std::string diskBytes() { return readFile("audio.raw"); }

    // Waits in real time (the audio thread runs on it) until the disk file holds at least
    // `size` bytes; false after a long while, so that a stuck device fails instead of hanging.
    bool waitForDiskSize(size_t size)
    {
        for (int waited = 0; waited < 20000; waited += 10) {
            if (diskBytes().size() >= size) return true;
            SDL_Delay(10);
        }
        return false;
    }

    // Waits until a sample after `from` is not 0.
    bool waitForSound(size_t from)
    {
        for (int waited = 0; waited < 20000; waited += 10) {
            std::string bytes = diskBytes();
            for (size_t i = from; i + 1 < bytes.size(); ++i)
                if (bytes[i] != 0) return true;
            SDL_Delay(10);
        }
        return false;
    }

    // True when everything written from `from` on, over at least `span` bytes, is silence.
    bool silentFrom(size_t from, size_t span)
    {
        if (!waitForDiskSize(from + span)) return false;
        std::string bytes = diskBytes();
        for (size_t i = from; i < bytes.size(); ++i)
            if (bytes[i] != 0) return false;
        return true;
    }

    std::string diskFile;
    std::vector<std::pair<std::string, std::optional<std::string>>> savedEnvironment;
};

// Output already mixed when a tune stops may still reach the file: a few device buffers
// (2048 stereo 16-bit frames each) are left out of a silence check.
constexpr size_t BUFFER_BYTES = 2048 * 4;
constexpr size_t MARGIN = 4 * BUFFER_BYTES;

TEST_F(MusicTest, AGeneratedTuneSoundsAndAMissingOneLeavesSilence)
{
    useDiskAudio();
    ASSERT_EQ(openMusicDevice(), -1);
    EXPECT_EQ(playMusic(".\\music\\village.mid"), -1);
    EXPECT_TRUE(waitForSound(0)) << "the village tune produced only silence";

    // The "music" command with a file that does not exist: the old tune stops, silence follows.
    EXPECT_EQ(stopMusic(), -1);
    EXPECT_EQ(playMusic(".\\music\\nowhere.mid"), 0);
    EXPECT_EQ(Mix_PlayingMusic(), 0);
    size_t stoppedAt = diskBytes().size();
    EXPECT_TRUE(silentFrom(stoppedAt + MARGIN, 4 * BUFFER_BYTES));
    EXPECT_EQ(stopMusic(), 0);  // nothing is open under the alias
}

TEST_F(MusicTest, ATuneThatEndsIsNotRestarted)
{
    useDiskAudio();
    ASSERT_EQ(openMusicDevice(), -1);
    ASSERT_EQ(playMusic(".\\music\\short.mid"), -1);
    EXPECT_TRUE(waitForSound(0));
    for (int waited = 0; waited < 20000 && Mix_PlayingMusic(); waited += 10) SDL_Delay(10);
    ASSERT_EQ(Mix_PlayingMusic(), 0) << "the short tune never ended";
    size_t endedAt = diskBytes().size();
    EXPECT_TRUE(silentFrom(endedAt + MARGIN, 8 * BUFFER_BYTES));
    // The ended tune is still open under the alias until the next "music" command closes it.
    EXPECT_EQ(stopMusic(), -1);
}

// "musicloop": the short tune (half a second) is still playing, and still sounding, after
// several times its length of output; "music" after it plays once again.
TEST_F(MusicTest, ALoopedTuneKeepsPlayingPastItsEndUntilTheNextTune)
{
    useDiskAudio();
    ASSERT_EQ(openMusicDevice(), -1);
    ASSERT_EQ(loopMusic(".\\music\\short.mid"), -1);
    EXPECT_EQ(platform.openTuneLoops, -1);
    EXPECT_TRUE(waitForSound(0));
    // Four seconds of 44100 stereo 16-bit frames: eight passes of the tune.
    constexpr size_t FOUR_SECONDS = 4 * 44100 * 4;
    ASSERT_TRUE(waitForDiskSize(FOUR_SECONDS)) << "the device stopped writing";
    EXPECT_TRUE(midiPlaying()) << "the looped tune ended";
    EXPECT_TRUE(waitForSound(FOUR_SECONDS)) << "the tune went silent after its first passes";

    EXPECT_EQ(stopMusic(), -1);
    EXPECT_FALSE(midiPlaying());
    ASSERT_EQ(playMusic(".\\music\\short.mid"), -1);
    EXPECT_EQ(platform.openTuneLoops, 0) << "music plays once, whatever played before it";
    for (int waited = 0; waited < 20000 && Mix_PlayingMusic(); waited += 10) SDL_Delay(10);
    EXPECT_EQ(Mix_PlayingMusic(), 0) << "the tune of music was restarted";
}

// The knocks looped: every knock comes half a second after the one before, also from the last
// knock of one pass to the first of the next (the synthesizer's own player would wait for the
// last knock to die away and two seconds more before it starts again).
TEST_F(MusicTest, ALoopedTuneStartsAgainAtItsEndOfTrackWithoutAHole)
{
    if (!std::filesystem::is_regular_file("/usr/share/sounds/sf2/TimGM6mb.sf2"))
        GTEST_SKIP() << "the game's soundfont is not installed";
    useDiskAudio();
    ASSERT_EQ(openMusicDevice(), -1);
    ASSERT_EQ(loopMusic(".\\music\\knocks.mid"), -1);
    ASSERT_TRUE(waitForSound(0));
    constexpr size_t FRAME_BYTES = 4;
    constexpr size_t RATE = 44100;
    const size_t first = diskBytes().size();
    // Four passes of the tune after the first sound: sixteen knocks.
    ASSERT_TRUE(waitForDiskSize(first + 8 * RATE * FRAME_BYTES)) << "the device stopped writing";
    EXPECT_EQ(stopMusic(), -1);
    const std::string bytes = diskBytes();

    std::vector<int> left;
    for (size_t at = 0; at + FRAME_BYTES <= bytes.size(); at += FRAME_BYTES)
        left.push_back(static_cast<int16_t>(static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8));
    int peak = 0;
    for (int v : left) peak = std::max(peak, std::abs(v));
    ASSERT_GT(peak, 1000) << "the knocks are not heard";
    // A knock starts where the wave passes a quarter of the loudest after a tenth of a second
    // below it.
    std::vector<size_t> knocks;
    size_t lastLoud = 0;
    bool quiet = true;
    for (size_t i = 0; i < left.size(); ++i) {
        if (std::abs(left[i]) < peak / 4) {
            quiet = quiet || i - lastLoud > RATE / 10;
            continue;
        }
        if (quiet) knocks.push_back(i);
        quiet = false;
        lastLoud = i;
    }
    ASSERT_GE(knocks.size(), 12u) << "fewer knocks than three passes hold";
    for (size_t k = 1; k + 1 < knocks.size(); ++k)
        EXPECT_NEAR(static_cast<double>(knocks[k] - knocks[k - 1]), RATE / 2.0, RATE / 100.0)
            << "knock " << k << " comes " << (knocks[k] - knocks[k - 1]) * 1000.0 / RATE << " ms after the one before";
}

TEST_F(MusicTest, TheAliasNamesOneTuneAtATime)
{
    ASSERT_EQ(openMusicDevice(), -1);

    // Two "music" commands in a row: each stops and closes the tune before it.
    stopMusic();
    EXPECT_EQ(playMusic(".\\music\\village.mid"), -1);
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    _Mix_Music* first = platform.openTune;
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(stopMusic(), -1);
    EXPECT_EQ(Mix_PlayingMusic(), 0);
    EXPECT_EQ(platform.openTune, nullptr);
    EXPECT_EQ(playMusic(".\\music\\title.mid"), -1);
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    _Mix_Music* second = platform.openTune;
    EXPECT_NE(second, nullptr);

    // Opening another tune while the alias is taken fails and leaves the open one playing.
    EXPECT_EQ(playMusic(".\\music\\village.mid"), 0);
    EXPECT_EQ(platform.openTune, second);
    EXPECT_EQ(Mix_PlayingMusic(), 1);

    EXPECT_EQ(stopMusic(), -1);
    EXPECT_EQ(Mix_PlayingMusic(), 0);
    EXPECT_EQ(stopMusic(), 0);
}

TEST_F(MusicTest, StopAndCloseFailWithoutEffectWhenNothingIsOpen)
{
    EXPECT_EQ(stopMusic(), 0);
    EXPECT_EQ(closeMusicDevice(), 0);
    ASSERT_EQ(openMusicDevice(), -1);
    EXPECT_EQ(openMusicDevice(), 0);  // already open
    EXPECT_EQ(stopMusic(), 0);
    EXPECT_EQ(playMusic(".\\music\\village.mid"), -1);
    EXPECT_EQ(closeMusicDevice(), -1);  // also stops and frees the open tune
    EXPECT_EQ(platform.openTune, nullptr);
    EXPECT_EQ(stopMusic(), 0);
    EXPECT_EQ(closeMusicDevice(), 0);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

// The soundfonts SDL_mixer's FluidSynth player loads for a tune are those Mix_GetSoundFonts names
// once a tune is open: Debian's SDL_mixer puts its system default there at the first tune unless
// the game has already said otherwise.
TEST_F(MusicTest, TunesUseTheGameSoundfontUnlessThePlayerNamesOne)
{
    const std::string gameFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
    if (!std::filesystem::is_regular_file(gameFont)) GTEST_SKIP() << gameFont << " is not installed";
    unsetenv("SDL_FORCE_SOUNDFONTS");
    // The player's own font: the same file under another name, so that the tune still sounds.
    const std::string ownFont = gameDir + "/own.sf2";
    std::filesystem::create_symlink(gameFont, ownFont);

    struct Case {
        const char* environment;  // SDL_SOUNDFONTS, nullptr: unset
        std::string expected;
    };
    const Case cases[] = {{nullptr, gameFont}, {"", gameFont}, {ownFont.c_str(), ownFont}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.environment ? std::string("SDL_SOUNDFONTS=") + c.environment : "SDL_SOUNDFONTS unset");
        if (c.environment) setenv("SDL_SOUNDFONTS", c.environment, 1);
        else unsetenv("SDL_SOUNDFONTS");
        useDiskAudio();
        ASSERT_EQ(openMusicDevice(), -1);
        ASSERT_EQ(playMusic(".\\music\\village.mid"), -1);
        const char* chosen = Mix_GetSoundFonts();
        ASSERT_NE(chosen, nullptr);
        EXPECT_EQ(std::string(chosen), c.expected);
        EXPECT_TRUE(waitForSound(0)) << "the village tune produced only silence";
        EXPECT_EQ(closeMusicDevice(), -1);
        std::filesystem::remove(diskFile);
    }
}

TEST_F(MusicTest, WithoutASoundDeviceTheGameGoesOnInSilence)
{
    setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    EXPECT_EQ(openMusicDevice(), 0);
    EXPECT_FALSE(platform.audioOpen);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    EXPECT_EQ(playMusic(".\\music\\village.mid"), 0);
    EXPECT_EQ(stopMusic(), 0);
    EXPECT_EQ(playMusic(".\\music\\nowhere.mid"), 0);
    EXPECT_EQ(closeMusicDevice(), 0);

    // A device that appears later opens as usual.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    EXPECT_EQ(openMusicDevice(), -1);
    EXPECT_EQ(playMusic(".\\music\\village.mid"), -1);
}

}  // namespace
