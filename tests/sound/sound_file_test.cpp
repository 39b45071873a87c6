// Hostile sound files through the game's own start-up ("sounds.txt" loads its sounds before the
// first picture): each refused one is silent, named by the debug output, and the game goes on;
// what is not a plain file is never opened; the bounds on a sound's size after conversion and on
// the sounds' cache act before anything is converted.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/state.hpp"
#include "game/startup.hpp"
#include "script/script_fixture.hpp"
#include "sound/hostile_wavs.hpp"
#include "sound/music.hpp"
#include "sound/sound_effects.hpp"
#include "sound/sound_file.hpp"

namespace {

namespace fs = std::filesystem;

constexpr int SOUND_PLAYED = 7;  // the child reached its frames and the sound played
constexpr int SOUND_SILENT = 8;  // the child reached its frames and the sound stayed silent
constexpr int SOUND_WRONG = 9;   // it reached its frames, but the sound did neither
constexpr unsigned CHILD_ALARM_SECONDS = 120;  // a start that waits on a pipe ends here

const SoundChunk* cachedSound(const std::string& name)
{
    for (const SoundChunk& sound : platform.soundChunks)
        if (sound.name == name) return &sound;
    return nullptr;
}

class SoundFileTest : public ScriptTest {
  protected:
    void TearDown() override
    {
        closeMusicDevice();
        ScriptTest::TearDown();
    }

    // The whole start-up in a child, with "sounds.txt" giving the cursor event the sound
    // sounds/cursor.wav as it stands, on to the third frame of the main loop; then the cursor's
    // sound is played once. The child's debug output is left in "said.txt".
    int startWithCursorSound()
    {
        writeStartupFiles();
        writeFile("jrpg.pal", "1,2,3\n63,63,63\n");
        writeFile("config.cfg", "");
        writeFile("sounds.txt", "cursor cursor\n");
        return exitCodeOf([this] {
            alarm(CHILD_ALARM_SECONDS);
            if (!std::freopen("said.txt", "w", stdout)) _exit(2);
            setenv("VALE_DEBUG", "1", 1);
            platform.quitHandler = nullptr;
            stopAtFrame(3);
            try {
                startGame();
            } catch (const FrameLimitReached&) {
            }
            const SoundChunk* cursor = cachedSound("cursor");
            if (!cursor || framesPresented() < 3) _exit(SOUND_WRONG);
            playEventSound(EVENT_CURSOR);
            const int playing = Mix_Playing(-1);
            std::fflush(stdout);
            if (cursor->chunk) _exit(playing == 1 && cursor->plays == 1 ? SOUND_PLAYED : SOUND_WRONG);
            _exit(playing == 0 ? SOUND_SILENT : SOUND_WRONG);
        });
    }

    std::string said() { return readFile("said.txt"); }

    // A header whose data chunk gives `dataBytes` of samples, the file then made that long with a
    // hole (no disk taken).
    void writeLongSound(const std::string& name, uint16_t channels, uint32_t rate, uint16_t bits, uint32_t dataBytes)
    {
        const uint16_t align = static_cast<uint16_t>(channels * bits / 8);
        const std::string header =
            wav::riff(wav::chunk("fmt ", wav::formatFields(1, channels, rate, align, bits))) + "data" + wav::word32(dataBytes);
        writeFile("sounds\\" + name + ".wav", header);
        fs::resize_file(gameDir + "/sounds/" + name + ".wav", header.size() + static_cast<uintmax_t>(dataBytes));
    }
};

TEST_F(SoundFileTest, AHostileSoundIsSilentAtStartUpAndNamedAndTheGameGoesOn)
{
    for (const wav::Case& c : wav::cases()) {
        SCOPED_TRACE(c.name);
        writeFile("sounds\\cursor.wav", c.bytes);
        EXPECT_EQ(startWithCursorSound(), c.reason ? SOUND_SILENT : SOUND_PLAYED);
        if (c.reason) {
            const std::string line = std::string("Sound .\\sounds\\cursor.wav ") + c.reason + ": it is not played\n";
            EXPECT_NE(said().find(line), std::string::npos) << said();
        }
    }
}

TEST_F(SoundFileTest, WhatIsNotAPlainFileIsNeverOpenedAndTheGameGoesOn)
{
    struct Case {
        const char* name;
        void (*make)(const std::string& path);
        int code;
        const char* line;  // what the debug output says
    };
    const Case cases[] = {
        {"a named pipe", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }, SOUND_SILENT,
         "Sound .\\sounds\\cursor.wav is not a plain file: it is not played\n"},
        {"a folder", [](const std::string& path) { fs::create_directory(path); }, SOUND_SILENT,
         "Sound .\\sounds\\cursor.wav is not a plain file: it is not played\n"},
        {"a link to /dev/zero", [](const std::string& path) { fs::create_symlink("/dev/zero", path); }, SOUND_SILENT,
         "Sound .\\sounds\\cursor.wav is not a plain file: it is not played\n"},
        {"a link to nothing", [](const std::string& path) { fs::create_symlink("gone.wav", path); }, SOUND_SILENT,
         "Sound .\\sounds\\cursor.wav is missing or cannot be played\n"},
        {"a link to a sound", [](const std::string& path) { fs::create_symlink("good.wav", path); }, SOUND_PLAYED, ""},
    };
    writeFile("sounds\\good.wav", wav::pcm(1, 22050, 16, 2205));
    const std::string path = gameDir + "/sounds/cursor.wav";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(path);
        c.make(path);
        EXPECT_EQ(startWithCursorSound(), c.code);
        EXPECT_NE(said().find(c.line), std::string::npos) << said();
    }
}

TEST_F(SoundFileTest, ASoundTooLargeOnceConvertedIsRefusedFromItsHeaderBeforeAnythingIsConverted)
{
    ASSERT_EQ(openMusicDevice(), -1);
    // 16 MB of 8-bit mono at 4,000 Hz would be about 700 MB at the device's 44,100 Hz 16-bit stereo.
    writeLongSound("long", 1, 4000, 8, static_cast<uint32_t>(SOUND_FILE_LIMIT - 100));
    // The file: 16 MB of 16-bit mono at 1,000 Hz, over a gigabyte converted.
    writeLongSound("slow", 1, 1000, 16, static_cast<uint32_t>(SOUND_FILE_LIMIT - 100));
    writeFile("sounds\\bell.wav", wav::pcm(1, 22050, 16, 2205));
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    debugOutput = true;
    testing::internal::CaptureStdout();
    runLines("sound long\nsound slow\nsound bell");
    const std::string said = testing::internal::GetCapturedStdout();
    rusage after{};
    getrusage(RUSAGE_SELF, &after);

    ASSERT_NE(cachedSound("long"), nullptr);
    EXPECT_EQ(cachedSound("long")->chunk, nullptr);
    EXPECT_EQ(cachedSound("slow")->chunk, nullptr);
    EXPECT_EQ(cachedSound("bell")->plays, 1);
    EXPECT_NE(said.find("Sound .\\sounds\\long.wav would take 713 MB once converted for the sound device, more than "
                        "the 32 MB a sound may take: it is not played\n"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("Sound .\\sounds\\slow.wav plays at 1000 Hz, not 4000 to 96000 Hz: it is not played\n"),
              std::string::npos)
        << said;
    // Each file is read whole (16 MB); a conversion would have taken hundreds of MB more.
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 200L * 1024) << "kilobytes";
}

// SDL's converter doubles and halves rates: 4,000 Hz becomes 32,000, 96,000 becomes 48,000, and
// 37,000 stays. The count is never less than what it makes, and within about twice it.
TEST_F(SoundFileTest, TheSizeCountedFromTheHeaderIsNeverLessThanTheMixerMakes)
{
    ASSERT_EQ(openMusicDevice(), -1);
    struct Case {
        uint16_t channels;
        uint32_t rate;
        uint16_t bits;
    };
    const Case cases[] = {{1, 4000, 8}, {1, 8000, 8}, {2, 11025, 16}, {1, 22050, 16}, {2, 44100, 16},
                          {1, 48000, 8}, {2, 96000, 16}, {1, 37000, 16}, {1, 22099, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << " channels at " << c.rate << " Hz, " << c.bits << " bits");
        const std::string name = "s" + std::to_string(c.rate) + "_" + std::to_string(c.channels) + "_" + std::to_string(c.bits);
        writeFile("sounds\\" + name + ".wav", wav::pcm(c.channels, c.rate, c.bits, c.rate));  // one second
        playSound(name);
        const SoundChunk* sound = cachedSound(name);
        ASSERT_NE(sound, nullptr);
        ASSERT_NE(sound->chunk, nullptr);
        const long long mixed = sound->chunk->alen;
        EXPECT_GE(sound->bytes, mixed);
        EXPECT_LE(sound->bytes, mixed * 21 / 10) << "the mixer's " << mixed << " bytes";
    }
}

TEST_F(SoundFileTest, TheSoundsLoadedTogetherStayWithinTheirBoundAndTheOnePastItIsSilent)
{
    ASSERT_EQ(openMusicDevice(), -1);
    // 15 MB of 16-bit mono at the device's rate: 30 MB and a little more each once stereo.
    const uint32_t fifteen = 15 * 1024 * 1024;
    for (const char* name : {"one", "two", "three"}) writeLongSound(name, 1, 44100, 16, fifteen);
    writeFile("sounds\\bell.wav", wav::pcm(1, 22050, 16, 2205));
    debugOutput = true;
    testing::internal::CaptureStdout();
    runLines("sound one\nsound two\nsound three\nsound bell\nsound three");
    const std::string said = testing::internal::GetCapturedStdout();

    EXPECT_EQ(cachedSound("one")->plays, 1);
    EXPECT_EQ(cachedSound("two")->plays, 1);
    EXPECT_EQ(cachedSound("three")->chunk, nullptr);
    EXPECT_EQ(cachedSound("three")->plays, 0);
    EXPECT_EQ(cachedSound("bell")->plays, 1) << "a short sound still fits";
    long long counted = 0, mixed = 0;
    for (const SoundChunk& sound : platform.soundChunks) {
        counted += sound.bytes;
        if (sound.chunk) mixed += sound.chunk->alen;
    }
    EXPECT_LE(counted, SOUND_CACHE_BYTES_LIMIT);
    EXPECT_LE(mixed, SOUND_CACHE_BYTES_LIMIT);
    const std::string line = "Sound .\\sounds\\three.wav does not fit (with its 31 MB the sounds loaded would take more "
                             "than 64 MB): it is not played\n";
    ASSERT_NE(said.find(line), std::string::npos) << said;
    EXPECT_EQ(said.find(line), said.rfind(line)) << "the refused sound is looked at once";
}

}  // namespace
