// Tests of the sound effects: the shipped sounds of the built game folder read back as audio
// (header, length, loudness, no clipping), the shipped sounds.txt, and the tool that writes them
// (tools/make_sound.cpp) run on small sources of its own.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "content/content_reading.hpp"
#include "sound/sound_effects.hpp"
#include "support/game_fixture.hpp"

using namespace content;

namespace {

// The tools are built beside the game folder.
const std::string soundTool = gameDir + "/../tools/make_sound";

// Samples per second, mono. In whole-number arithmetic, SAMPLE_RATE / 1000 gives 22 samples for
// one millisecond.
constexpr int SAMPLE_RATE = 22050;

// Puts four bytes together with the lowest first, whatever the byte order of the machine. Each
// goes through unsigned char because a plain char may be signed, and a byte of 0x80 or more would
// then smear ones over the higher bits. The caller must make sure that at + 3 is inside the
// string.
uint32_t le32(const std::string& b, size_t at)
{
    return static_cast<uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

// The two bytes are joined as int, at most 65535, so the cast back to 16 bits loses nothing.
uint16_t le16(const std::string& b, size_t at)
{
    return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}

// A WAV file as the tool writes it: its header checked, its samples read.
struct Wave {
    // Stays false until every header check has passed; samples are to be trusted only when it is
    // true.
    bool valid = false;
    // The first check that failed, for the test's message; empty in a valid wave.
    std::string problem;
    std::vector<int16_t> samples;
};

// Reads the header at fixed offsets and stops at the first mismatch, so a file with extra chunks
// before its data is refused. Each failing return uses the comma operator: it sets the problem,
// then returns w with valid still false.
Wave readWave(const std::string& bytes)
{
    Wave w;
    // Must come first: the reads below go up to byte 43 without a check of their own.
    if (bytes.size() < 44) return w.problem = "shorter than a WAV header", w;
    if (bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 8, "WAVEfmt ") != 0 || bytes.compare(36, 4, "data") != 0)
        return w.problem = "not a RIFF WAVE file with fmt and data", w;
    // The RIFF size leaves out the first eight bytes, the tag and the size field itself.
    if (le32(bytes, 4) != bytes.size() - 8) return w.problem = "the RIFF size is not the file's", w;
    if (le32(bytes, 16) != 16 || le16(bytes, 20) != 1) return w.problem = "not plain PCM", w;
    if (le16(bytes, 22) != 1) return w.problem = "not mono", w;
    // The second field is bytes per second: 22050 samples of two bytes make 44100.
    if (le32(bytes, 24) != SAMPLE_RATE || le32(bytes, 28) != SAMPLE_RATE * 2) return w.problem = "not 22050 Hz", w;
    if (le16(bytes, 32) != 2 || le16(bytes, 34) != 16) return w.problem = "not 16-bit", w;
    const uint32_t data = le32(bytes, 40);
    // The even size also keeps the loop below, which takes two bytes at a time, from reading past
    // the end.
    if (data != bytes.size() - 44 || data % 2 != 0) return w.problem = "the data size is not the file's", w;
    // The cast brings the sign back: 0xFFFF becomes -1.
    for (size_t at = 44; at < bytes.size(); at += 2) w.samples.push_back(static_cast<int16_t>(le16(bytes, at)));
    w.valid = true;
    return w;
}

// Largest distance from zero, 0 for no samples. It works in int because the magnitude of -32768
// does not fit in 16 bits.
int peakOf(const std::vector<int16_t>& samples)
{
    int peak = 0;
    for (int16_t s : samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    return peak;
}

// 11025 samples give 500 ms; the 1000.0 keeps the division from dropping fractions.
double millisecondsOf(const Wave& w)
{
    return w.samples.size() * 1000.0 / SAMPLE_RATE;
}

}  // namespace

TEST(ContentSounds, EveryShippedSoundIsAQuietShortWaveThatNeverClipsAndEndsInSilence)
{
    namespace fs = std::filesystem;
    std::set<std::string> names;
    for (const auto& file : fs::directory_iterator(gameDir + "/sounds")) {
        if (file.path().extension() != ".wav") continue;
        const std::string name = file.path().stem().string();
        names.insert(name);
        SCOPED_TRACE(name);
        const Wave w = readWave(readWhole(file.path().string()));
        ASSERT_TRUE(w.valid) << w.problem;
        EXPECT_GE(millisecondsOf(w), 10.0);
        EXPECT_LE(millisecondsOf(w), 1500.0) << "an effect, not a tune";
        const int peak = peakOf(w.samples);
        EXPECT_GE(peak, 1500) << "too faint to hear";
        // Well under full scale: a sound plays over the music and beside other sounds.
        EXPECT_LE(peak, 16000) << "loud enough to clip when mixed";
        EXPECT_LT(peak, 32767);
        // The last millisecond fades to (nearly) nothing: no click at the end.
        for (size_t i = w.samples.size() - SAMPLE_RATE / 1000; i < w.samples.size(); ++i)
            ASSERT_LE(std::abs(static_cast<int>(w.samples[i])), peak / 8) << "sample " << i;
    }
    // The check goes one way: each event word needs a wave of its name, while further waves are
    // allowed.
    for (const char* event : SOUND_EVENT_WORDS) EXPECT_TRUE(names.count(event)) << event;
    // The sounds the story and the attack blocks ask for by name.
    const struct {
        const char* name;
        // Used only in the failure message, to tell who would go without a sound.
        const char* playedBy;
    } named[] = {
        {"fire", "Rowan's Fire"},
        {"door", "a door opening"},
        {"chest", "a chest opening"},
        {"arrow", "Wren's Arrow"},
        {"thorns", "Wren's Snare"},
        {"roar", "the Blight Stag"},
        {"chime", "the White Stag, the tablet and the rain"},
    };
    for (const auto& n : named) EXPECT_TRUE(names.count(n.name)) << n.name << ": " << n.playedBy << " plays it";
}

// The sounds of a fight play over the fight's music many times a minute: they stay soft (at most
// about -10 dBFS, where the fight tunes peak near -8, so that the two together stay under full
// scale) and carry little of the highs: a wave's steps from one sample to the next hold at most
// an eighth of its energy, as a sine of about 1.2 kHz does (white noise's steps hold twice its
// energy).
TEST(ContentSounds, TheFightsSoundsAreSoftAndFilteredSoThatTheySitWithTheMusic)
{
    for (const char* name : {"hit", "miss", "defeated", "fire", "arrow", "thorns", "roar"}) {
        SCOPED_TRACE(name);
        const Wave w = readWave(readWhole(gameDir + "/sounds/" + name + ".wav"));
        ASSERT_TRUE(w.valid) << w.problem;
        EXPECT_LE(peakOf(w.samples), 10000);
        double energy = 0, steps = 0;
        for (size_t i = 0; i < w.samples.size(); ++i) {
            energy += static_cast<double>(w.samples[i]) * w.samples[i];
            if (i > 0) steps += std::pow(static_cast<double>(w.samples[i]) - w.samples[i - 1], 2);
        }
        ASSERT_GT(energy, 0);
        EXPECT_LE(steps / energy, 1.0 / 8) << "harsh: the highs carry too much of the sound";
    }
}

TEST(ContentSounds, ShippedSoundsTxtGivesEveryEventItsSound)
{
    const std::string text = readWhole(gameDir + "/sounds.txt");
    std::set<std::string> events;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::string event, name;
        // Lines that do not split into an event and a name are passed over, so an event lost that
        // way shows up only in the loop after this one.
        if (!splitSoundLine(line, event, name)) continue;
        EXPECT_GE(soundEventNamed(event), 0) << line;
        EXPECT_TRUE(std::filesystem::exists(gameDir + "/sounds/" + name + ".wav")) << line;
        events.insert(event);
    }
    for (const char* event : SOUND_EVENT_WORDS) EXPECT_TRUE(events.count(event)) << event;
}

// Fixture that runs the real tool as a separate process. Each call of make replaces errors and
// wave, so a test reads them after the call they belong to. The command names its files
// relatively, which is why the expected messages begin with plain "test.sound".
class SoundTool : public GameTest {
  protected:
    // Runs the tool on `source` (written to test.sound); its exit code, its error output in
    // `errors` and what it wrote in `wave`.
    int make(const std::string& source)
    {
        writeFile("test.sound", source);
        // Without this, the output of an earlier call could pass for this one's; removing a file
        // that is not there does no harm.
        std::filesystem::remove(gameDir + "/out/test.wav");
        // Leak detection is off so that, in an AddressSanitizer build, a leak report changes
        // neither the exit code nor the error text.
        const std::string command =
            "ASAN_OPTIONS=detect_leaks=0 '" + soundTool + "' test.sound out/test.wav 2> errors.txt";
        const int status = std::system(command.c_str());
        errors = readFile("errors.txt");
        // With no output file, wave is reset to an invalid, empty one instead of keeping the last
        // result.
        wave = fileExists("out/test.wav") ? readWave(readFile("out/test.wav")) : Wave{};
        // std::system gives a wait status, not the exit code. A tool ended by a signal yields -1,
        // which matches neither the 0 nor the 1 the tests expect.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string errors;
    Wave wave;
};

TEST_F(SoundTool, WritesSegmentsInSequenceAtTheirLengthsAndVolume)
{
    ASSERT_EQ(make("# a test\nvolume 50\n"
                   "tone wave=sine pitch=441 length=1000 attack=0 release=0\n"
                   "rest 500\n"
                   "tone wave=square pitch=100 length=200 volume=50 attack=0 release=0\n"),
              0)
        << errors;
    ASSERT_TRUE(wave.valid) << wave.problem;
    // 1000 + 500 + 200 ms is 1.7 seconds, so 22050 * 17 / 10 = 37485 samples.
    ASSERT_EQ(wave.samples.size(), static_cast<size_t>(SAMPLE_RATE * 17 / 10));
    const std::vector<int16_t>& s = wave.samples;
    // The slices meet without overlap: the sine is samples 0 to 22049, the rest runs to 33074 and
    // the square to 37484.
    const std::vector<int16_t> sine(s.begin(), s.begin() + SAMPLE_RATE);
    const std::vector<int16_t> rest(s.begin() + SAMPLE_RATE, s.begin() + SAMPLE_RATE * 3 / 2);
    const std::vector<int16_t> square(s.begin() + SAMPLE_RATE * 3 / 2, s.end());
    // Half of full scale (32000), and a quarter for the square at half of that.
    EXPECT_NEAR(peakOf(sine), 16000, 160);
    EXPECT_EQ(peakOf(rest), 0);
    EXPECT_NEAR(peakOf(square), 8000, 80);
    // 441 Hz over a second: 882 crossings of zero upward and downward.
    int crossings = 0;
    // Adds one for each change of sign between neighbours, with zero counted as positive.
    for (size_t i = 1; i < sine.size(); ++i) crossings += (sine[i - 1] < 0) != (sine[i] < 0);
    EXPECT_NEAR(crossings, 882, 4);
}

TEST_F(SoundTool, FullVolumeNoiseWithAttackAndReleaseNeverClips)
{
    // Neither tone names an attack, so the fade-in checked at the end has to come from the tool's
    // defaults. The saw sweeps up to 11025 Hz, half the sample rate.
    ASSERT_EQ(make("volume 100\ntone wave=noise pitch=9000 to=50 length=300 noise=100\n"
                   "tone wave=saw pitch=50 to=11025 length=300 noise=50\nlowpass 8000\n"),
              0)
        << errors;
    ASSERT_TRUE(wave.valid) << wave.problem;
    EXPECT_LE(peakOf(wave.samples), 32000);
    // A lower bound too, since silence would pass the clipping check.
    EXPECT_GT(peakOf(wave.samples), 8000);
    EXPECT_EQ(wave.samples.front(), 0) << "the attack starts from silence";
}

// Filters in a row take a high tone down further than one, and never past what the wave reached.
TEST_F(SoundTool, MoreLowpassStagesTakeTheHighsDownFurther)
{
    int previous = 32767;
    for (const char* stages : {"", " 2", " 4"}) {
        SCOPED_TRACE(stages);
        ASSERT_EQ(make(std::string("volume 100\nlowpass 500") + stages +
                       "\ntone wave=sine pitch=4000 length=200 attack=0 release=0\n"),
                  0)
            << errors;
        ASSERT_TRUE(wave.valid) << wave.problem;
        // After the first 100 ms, once the filters have settled on the tone.
        const int peak = peakOf(std::vector<int16_t>(wave.samples.begin() + SAMPLE_RATE / 10, wave.samples.end()));
        EXPECT_LT(peak, previous);
        EXPECT_GT(peak, 0);
        previous = peak;
    }
    EXPECT_LT(previous, 32000 / 1000) << "four stages at 500 Hz leave a 4 kHz sine under a thousandth";
}

TEST_F(SoundTool, ABadSourceStopsWithItsFileAndLine)
{
    struct Case {
        const char* source;
        const char* said;
    };
    const Case cases[] = {
        {"tone wave=square\ntone wave=organ\n", "test.sound:2: wave \"organ\" is none of"},
        {"volume 101\ntone\n", "test.sound:1: volume 101 is outside 1 to 100"},
        {"tone pitch=10\n", "test.sound:1: pitch 10 is outside 20 to 11025"},
        {"tone colour=red\n", "test.sound:1: unknown key \"colour\""},
        {"tone length\n", "test.sound:1: \"length\" is not KEY=VALUE"},
        {"tone length=1e3\n", "test.sound:1: length \"1e3\" is not a whole number"},
        {"beep 3\n", "test.sound:1: unknown statement \"beep\""},
        {"rest\n", "test.sound:1: rest takes one number"},
        {"lowpass\ntone\n", "test.sound:1: lowpass takes a pitch and, if wanted, a number of stages"},
        {"lowpass 800 5\ntone\n", "test.sound:1: stages 5 is outside 1 to 4"},
        {"lowpass 800 2 2\ntone\n", "test.sound:1: lowpass takes a pitch"},
        {"# nothing\n", "test.sound: has no tone and no rest"},
        {"rest 15000\nrest 6000\n", "test.sound:2: the sound is longer than 20000 ms"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(make(c.source), 1);
        EXPECT_NE(errors.find(c.said), std::string::npos) << errors;
        EXPECT_FALSE(fileExists("out/test.wav"));
    }
}
