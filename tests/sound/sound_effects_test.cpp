// Sound effects: "sound NAME" over the music, several at once, the silent roads (no device, no
// file), "sounds.txt" giving the engine's events their sounds through the real menu, dialogue
// and attack-block loops, and the sounds' cache with its play counts.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "battle/attack_blocks.hpp"
#include "battle/formulas.hpp"
#include "core/files.hpp"
#include "core/frame.hpp"
#include "core/input.hpp"
#include "core/state.hpp"
#include "menu/game_menu.hpp"
#include "platform/clock.hpp"
#include "platform/sound_player.hpp"
#include "render/image.hpp"
#include "render/map_view.hpp"
#include "render/text.hpp"
#include "script/script_fixture.hpp"
#include "sound/music.hpp"
#include "sound/sound_effects.hpp"
#include "support/screen_text.hpp"

namespace {

// A quiet square wave of 16-bit mono samples at 22050 Hz, `seconds` long: long enough to be still
// playing whenever a test looks at the channels.
std::string squareWave(int seconds)
{
    const uint32_t rate = 22050, samples = rate * static_cast<uint32_t>(seconds);
    auto word32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto word16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    std::string data;
    data.reserve(samples * 2);
    for (uint32_t i = 0; i < samples; ++i) data += word16(static_cast<uint16_t>((i / 50) % 2 ? 2000 : -2000));
    return "RIFF" + word32(36 + samples * 2) + "WAVE" + "fmt " + word32(16) + word16(1) + word16(1) + word32(rate) +
           word32(rate * 2) + word16(2) + word16(16) + "data" + word32(samples * 2) + data;
}

// Times the sound of that name started playing; -1 when it is not in the cache.
long long playsOf(const std::string& name)
{
    for (const SoundChunk& sound : platform.soundChunks)
        if (sound.name == name) return sound.plays;
    return -1;
}

class SoundTest : public ScriptTest {
  protected:
    void TearDown() override
    {
        closeMusicDevice();
        ScriptTest::TearDown();
    }

    void writeSound(const std::string& name, int seconds = 10) { writeFile("sounds\\" + name + ".wav", squareWave(seconds)); }
};

TEST_F(SoundTest, SoundsPlayOverTheMusicAndSeveralAtOnce)
{
    ASSERT_EQ(openMusicDevice(), -1);
    writeSound("bell");
    writeSound("drum");
    writeFile("music\\tune.wav", squareWave(10));

    runLines("musicloop tune.wav\nsound bell\nSOUND   drum  \nsound bell");
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    EXPECT_EQ(Mix_Playing(-1), 3) << "each sound takes a channel of its own";
    EXPECT_EQ(playsOf("bell"), 2);
    EXPECT_EQ(playsOf("drum"), 1);
    // Loaded once each, however often they play.
    EXPECT_EQ(platform.soundChunks.size(), 2u);
}

TEST_F(SoundTest, AMissingSoundIsSilentAndNamedOnceWhenDiagnosticsAreOn)
{
    ASSERT_EQ(openMusicDevice(), -1);
    writeSound("bell");
    debugOutput = true;
    testing::internal::CaptureStdout();
    runLines("sound gone\nsound gone\nsound ..\\bell\nsound\nsound bell");
    const std::string said = testing::internal::GetCapturedStdout();

    EXPECT_EQ(Mix_Playing(-1), 1) << "only the sound that exists plays";
    EXPECT_EQ(playsOf("gone"), 0);
    EXPECT_EQ(playsOf("bell"), 1);
    EXPECT_EQ(playsOf("..\\bell"), -1) << "a name outside the game folder is never looked for";
    const std::string missing = "Sound .\\sounds\\gone.wav is missing or cannot be played\n";
    ASSERT_NE(said.find(missing), std::string::npos) << said;
    EXPECT_EQ(said.find(missing), said.rfind(missing)) << "said more than once:\n" << said;
    EXPECT_NE(said.find("Refused a path outside the game folder"), std::string::npos) << said;
}

TEST_F(SoundTest, ASoundFileLargerThanItsBoundOrNotAPlainFileIsNotRead)
{
    ASSERT_EQ(openMusicDevice(), -1);
    writeSound("bell");
    std::filesystem::copy_file(gameDir + "/sounds/bell.wav", gameDir + "/sounds/huge.wav");
    std::filesystem::resize_file(gameDir + "/sounds/huge.wav", 16LL * 1024 * 1024 + 1);  // a hole: no disk taken
    std::filesystem::create_directories(gameDir + "/sounds/folder.wav");
    runLines("sound huge\nsound folder\nsound bell");
    EXPECT_EQ(playsOf("huge"), 0);
    EXPECT_EQ(playsOf("folder"), 0);
    EXPECT_EQ(playsOf("bell"), 1);
}

TEST_F(SoundTest, WithoutAnAudioDeviceNothingIsLoadedOrPlayed)
{
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    const std::string previous = driver ? driver : "";
    setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    const bool opened = openMusicDevice() == -1;
    if (driver) setenv("SDL_AUDIODRIVER", previous.c_str(), 1);
    else unsetenv("SDL_AUDIODRIVER");
    ASSERT_FALSE(opened);
    writeSound("bell");
    writeFile("sounds.txt", "cursor bell\n");
    loadEventSounds();
    runLines("sound bell\nmusicloop tune.wav");
    playEventSound(EVENT_CURSOR);
    EXPECT_TRUE(platform.soundChunks.empty());
    EXPECT_EQ(platform.eventSounds[EVENT_CURSOR], "bell");
}

// A replay runs on the virtual clock and must come out the same with or without sound.
TEST_F(SoundTest, PlayingASoundTakesNoTimeAndNoFrame)
{
    ASSERT_EQ(openMusicDevice(), -1);
    writeSound("bell");
    const uint32_t ticks = platformTicks();
    const long long frames = framesPresented();
    runLines("sound bell\nsound gone\nsound bell");
    EXPECT_EQ(platformTicks(), ticks);
    EXPECT_EQ(framesPresented(), frames);
    EXPECT_EQ(playsOf("bell"), 2);
}

TEST_F(SoundTest, ClosingTheDeviceFreesEverySound)
{
    ASSERT_EQ(openMusicDevice(), -1);
    writeSound("bell");
    runLines("sound bell\nsound gone");
    ASSERT_EQ(platform.soundChunks.size(), 2u);
    EXPECT_EQ(closeMusicDevice(), -1);
    EXPECT_TRUE(platform.soundChunks.empty());
    // A device opened again loads the sound anew.
    ASSERT_EQ(openMusicDevice(), -1);
    runLines("sound bell");
    EXPECT_EQ(playsOf("bell"), 1);
}

// An attack block reads its lines in lower case: "sound Zap" plays sounds/zap.wav.
TEST_F(SoundTest, AnAttackBlockPlaysItsSoundByTheLowerCaseName)
{
    ASSERT_EQ(openMusicDevice(), -1);
    writeSound("zap");
    writeFile("battles1.jss", "hero\nattack 1\nSpark\nsound Zap\nend\nend hero\n");
    setFixedText(party[1].name, "hero");
    int32_t member = 1;
    EXPECT_EQ(runBattleScript(member, 1), 1);
    EXPECT_EQ(playsOf("zap"), 1);
    EXPECT_EQ(Mix_Playing(-1), 1);
}

TEST_F(SoundTest, SoundsTxtNamesASoundForEachKnownEvent)
{
    writeFile("sounds.txt",
              "# the game's sounds\n\n  CURSOR   soft blip  \nhit thud\nthunder bolt\nconfirm\nhit whack\n"
              "typewriter tick\r\n");
    loadEventSounds();
    const char* expected[SOUND_EVENT_COUNT] = {"soft blip", "", "", "whack", "", "", "", "", "", "tick"};
    for (int event = 0; event < SOUND_EVENT_COUNT; ++event)
        EXPECT_EQ(platform.eventSounds[event], expected[event]) << SOUND_EVENT_WORDS[event];
}

class SoundEventTest : public SoundTest {
  protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        openScreen();
        useTestPalette();
        setFrameRate(60);
        useCodedFont();
        writeSheet("data/back2x.bmp", 60);
        backSheet = loadImage("data/back2x.bmp");
        rememberedPvPVarX = rememberedPvPVarY = 1;
        updateVisibleRange();
        setFixedText(party[1].name, "ana");
        party[1].present = 1;
        for (const char* name : {"blip", "yes", "no", "tick"}) writeSound(name);
    }

    // The in-game menu through its real loop with the keys tapped four frames apart, then escape
    // once its first thirty passes are over.
    void runMenu(const std::vector<int>& keys)
    {
        const long long base = framesPresented() + 1;
        for (size_t i = 0; i < keys.size(); ++i) tapKeyAt(base + 4 * static_cast<long long>(i), keys[i], 2);
        tapKeyAt(base + 4 * static_cast<long long>(keys.size()) + 40, KEY_ESCAPE, 2);
        stopAtFrame(base + 4 * static_cast<long long>(keys.size()) + 200);
        ASSERT_NO_THROW(gameMenu()) << "escape did not close the menu";
    }
};

TEST_F(SoundEventTest, MenuKeysPlayTheSoundsOfSoundsTxtAndNoneWithoutIt)
{
    struct Case {
        bool withFile;
        long long blips, yeses, nos;
    };
    const Case cases[] = {{true, 5, 1, 1}, {false, -1, -1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.withFile ? "with sounds.txt" : "without sounds.txt");
        closeMusicDevice();
        if (c.withFile) writeFile("sounds.txt", "cursor blip\nconfirm yes\ncancel no\n");
        else std::filesystem::remove(gameDir + "/sounds.txt");
        ASSERT_EQ(openMusicDevice(), -1);
        loadEventSounds();
        // Five cursor moves, then space on the Stats column (which does nothing there); escape.
        runMenu({KEY_RIGHT, KEY_RIGHT, KEY_UP, KEY_LEFT, KEY_LEFT, KEY_SPACE});
        EXPECT_EQ(playsOf("blip"), c.blips);
        EXPECT_EQ(playsOf("yes"), c.yeses);
        EXPECT_EQ(playsOf("no"), c.nos);
        if (!c.withFile) {
            EXPECT_TRUE(platform.soundChunks.empty());
            EXPECT_EQ(Mix_Playing(-1), 0);
        }
    }
}

TEST_F(SoundEventTest, ABlowPlaysHitOrMissAndTheBlowThatTakesAnEnemyOutPlaysDefeatedToo)
{
    writeFile("sounds.txt", "hit yes\nmiss no\ndefeated blip\n");
    ASSERT_EQ(openMusicDevice(), -1);
    loadEventSounds();
    party[1].attack = 10;
    Enemy& enemy = enemies[1];
    enemy.objectRow = 5;
    enemy.alive = 1;
    struct Case {
        int32_t defence, hp;
        long long hits, misses, defeats;  // counted from the start
    };
    // A roll lies between the attack and three times it.
    const Case cases[] = {{0, 1000, 1, 0, 0}, {1000, 1000, 1, 1, 0}, {0, 5, 2, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "defence " << c.defence << ", hit points " << c.hp);
        enemy.defence = c.defence;
        enemy.hp = c.hp;
        hurtThis(1, 1);
        EXPECT_EQ(playsOf("yes"), c.hits);
        EXPECT_EQ(playsOf("no"), c.misses);
        EXPECT_EQ(playsOf("blip"), c.defeats);
    }
    EXPECT_EQ(enemy.alive, 0);
}

TEST_F(SoundEventTest, TheDialogueBoxTicksAsItTypesOnOneChannel)
{
    writeFile("sounds.txt", "typewriter tick\n");
    ASSERT_EQ(openMusicDevice(), -1);
    loadEventSounds();
    showParagraph("Hello there, friend. The well is dry and the wood is quiet.");
    EXPECT_GE(playsOf("tick"), 10);
    // Each tick cuts the one before: however many were typed, one channel sounds.
    EXPECT_EQ(Mix_Playing(-1), 1);
    EXPECT_EQ(Mix_Playing(OWN_SOUND_CHANNEL), 1);
}

}  // namespace
