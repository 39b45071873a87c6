// make_sound: writes a sound effect, a 16-bit mono WAV file at 22050 Hz, from a text source.
// Usage: make_sound SOURCE.sound OUTPUT.wav
//
// The source, one statement a line ('#' starts a note line):
//   volume P      loudness of the whole sound, percent of full scale (1 to 100; 50 when absent)
//   lowpass HZ [N]   smooths the whole sound with N one-pole filters at HZ in a row (1 to 4; 1
//                 when absent): each one more takes the highs down further (absent: no filter)
//   tone KEY=VALUE ...   one segment, played after the segments before it:
//       wave=square|triangle|sine|saw|noise   (square)
//       pitch=HZ      the pitch at the start (440); for noise, how often its value changes
//       to=HZ         the pitch at the end, reached in an even glide of musical steps (pitch)
//       length=MS     the segment's length, its release included (100)
//       attack=MS     rise from silence to full (2)
//       decay=MS      fall from full to the sustain level (0)
//       sustain=P     the level held after the decay, percent of full (100)
//       release=MS    fall to silence over the segment's last MS (10)
//       noise=P       percent of white noise mixed into the wave (0)
//       volume=P      the segment's own loudness, percent (100)
//       duty=P        the part of a square's cycle spent high, percent (50)
//   rest MS       silence of MS
// Every sample stays within the volume: no sound clips. Built with the tools; the content build
// runs it on content/sounds/*.sound.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "source_text.hpp"

namespace {

constexpr int SAMPLE_RATE = 22050;
// Full scale leaves a little room below the 16-bit limit.
constexpr double FULL_SCALE = 32000.0;
// A whole sound of at most this long: effects are short.
constexpr long long LONGEST_MS = 20000;
constexpr double PI = 3.14159265358979323846;

enum Wave { WAVE_SQUARE, WAVE_TRIANGLE, WAVE_SINE, WAVE_SAW, WAVE_NOISE };

struct Segment {
    bool rest = false;
    Wave wave = WAVE_SQUARE;
    int pitch = 440;
    int to = -1;  // -1: the start pitch
    int length = 100;
    int attack = 2;
    int decay = 0;
    int sustain = 100;
    int release = 10;
    int noise = 0;
    int volume = 100;
    int duty = 50;
};

struct Sound {
    int volume = 50;
    int lowpass = 0;  // 0: no filter
    int lowpassStages = 1;
    std::vector<Segment> segments;
};

// A number of the source within low..high, or the tool stops naming the line.
int numberIn(const std::string& path, int line, const std::string& what, const std::string& text, int low, int high)
{
    int value = 0;
    if (!parseWhole(text, value)) failAt(path, line, what + " \"" + text + "\" is not a whole number");
    if (value < low || value > high)
        failAt(path, line, what + " " + text + " is outside " + std::to_string(low) + " to " + std::to_string(high));
    return value;
}

Wave waveNamed(const std::string& path, int line, const std::string& name)
{
    static const struct {
        const char* name;
        Wave wave;
    } WAVES[] = {{"square", WAVE_SQUARE}, {"triangle", WAVE_TRIANGLE}, {"sine", WAVE_SINE}, {"saw", WAVE_SAW}, {"noise", WAVE_NOISE}};
    for (const auto& w : WAVES)
        if (name == w.name) return w.wave;
    failAt(path, line, "wave \"" + name + "\" is none of square, triangle, sine, saw, noise");
}

Segment readTone(const std::string& path, int line, const std::vector<std::string>& words)
{
    Segment s;
    for (size_t i = 1; i < words.size(); ++i) {
        const std::string& word = words[i];
        const size_t equals = word.find('=');
        if (equals == std::string::npos) failAt(path, line, "\"" + word + "\" is not KEY=VALUE");
        const std::string key = word.substr(0, equals), value = word.substr(equals + 1);
        if (key == "wave") s.wave = waveNamed(path, line, value);
        else if (key == "pitch") s.pitch = numberIn(path, line, key, value, 20, SAMPLE_RATE / 2);
        else if (key == "to") s.to = numberIn(path, line, key, value, 20, SAMPLE_RATE / 2);
        else if (key == "length") s.length = numberIn(path, line, key, value, 1, LONGEST_MS);
        else if (key == "attack") s.attack = numberIn(path, line, key, value, 0, LONGEST_MS);
        else if (key == "decay") s.decay = numberIn(path, line, key, value, 0, LONGEST_MS);
        else if (key == "sustain") s.sustain = numberIn(path, line, key, value, 0, 100);
        else if (key == "release") s.release = numberIn(path, line, key, value, 0, LONGEST_MS);
        else if (key == "noise") s.noise = numberIn(path, line, key, value, 0, 100);
        else if (key == "volume") s.volume = numberIn(path, line, key, value, 0, 100);
        else if (key == "duty") s.duty = numberIn(path, line, key, value, 1, 99);
        else failAt(path, line, "unknown key \"" + key + "\"");
    }
    if (s.to < 0) s.to = s.pitch;
    return s;
}

Sound readSound(const std::string& path)
{
    Sound sound;
    long long total = 0;
    for (const SourceLine& l : readSourceLines(path)) {
        if (isCommentOrBlank(l.text)) continue;
        const std::vector<std::string> words = splitWords(l.text);
        const std::string& what = words[0];
        if (what == "lowpass") {
            if (words.size() != 2 && words.size() != 3) failAt(path, l.number, "lowpass takes a pitch and, if wanted, a number of stages");
            sound.lowpass = numberIn(path, l.number, what, words[1], 20, SAMPLE_RATE / 2);
            if (words.size() == 3) sound.lowpassStages = numberIn(path, l.number, "stages", words[2], 1, 4);
        } else if (what == "volume" || what == "rest") {
            if (words.size() != 2) failAt(path, l.number, what + " takes one number");
            if (what == "volume") sound.volume = numberIn(path, l.number, what, words[1], 1, 100);
            if (what == "rest") {
                Segment s;
                s.rest = true;
                s.length = numberIn(path, l.number, what, words[1], 1, LONGEST_MS);
                sound.segments.push_back(s);
            }
        } else if (what == "tone") {
            sound.segments.push_back(readTone(path, l.number, words));
        } else {
            failAt(path, l.number, "unknown statement \"" + what + "\" (volume, lowpass, tone, rest)");
        }
        if (what == "rest" || what == "tone") {
            total += sound.segments.back().length;
            if (total > LONGEST_MS) failAt(path, l.number, "the sound is longer than " + std::to_string(LONGEST_MS) + " ms");
        }
    }
    if (sound.segments.empty()) failAt(path, 0, "has no tone and no rest: the sound would be empty");
    return sound;
}

// The same noise on every build: the files come out byte for byte the same.
struct NoiseSource {
    uint32_t state = 0x9E3779B9u;
};

// The next value of the noise, -1 to 1 (a xorshift generator).
double nextNoise(NoiseSource& noise)
{
    noise.state ^= noise.state << 13;
    noise.state ^= noise.state >> 17;
    noise.state ^= noise.state << 5;
    return noise.state / 2147483647.5 - 1.0;
}

// The envelope at ms into a segment: attack, decay and sustain, times the release's fall over
// the last `release` ms, so that every segment ends at silence whatever its lengths.
double envelope(const Segment& s, double ms)
{
    const double sustain = s.sustain / 100.0;
    double level = sustain;
    if (ms < s.attack) level = ms / s.attack;
    else if (ms < s.attack + s.decay) level = 1.0 - (1.0 - sustain) * (ms - s.attack) / s.decay;
    const double left = s.length - ms;
    if (s.release > 0 && left < s.release) level *= std::max(0.0, left / s.release);
    return level;
}

// One value of the wave at a phase of its cycle (0 to 1); noise gives the value it holds.
double waveAt(const Segment& s, double phase, double held)
{
    switch (s.wave) {
    case WAVE_SQUARE: return phase < s.duty / 100.0 ? 1.0 : -1.0;
    case WAVE_TRIANGLE: return phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase;
    case WAVE_SINE: return std::sin(2.0 * PI * phase);
    case WAVE_SAW: return 2.0 * phase - 1.0;
    case WAVE_NOISE: return held;
    }
    return 0.0;
}

std::vector<double> render(const Sound& sound)
{
    std::vector<double> out;
    NoiseSource noise;
    for (const Segment& s : sound.segments) {
        const long long samples = static_cast<long long>(s.length) * SAMPLE_RATE / 1000;
        const double gain = sound.volume / 100.0 * s.volume / 100.0;
        double phase = 0.0, held = nextNoise(noise);
        for (long long i = 0; i < samples; ++i) {
            if (s.rest) {
                out.push_back(0.0);
                continue;
            }
            const double ms = i * 1000.0 / SAMPLE_RATE;
            const double along = static_cast<double>(i) / samples;
            const double hz = s.pitch * std::pow(static_cast<double>(s.to) / s.pitch, along);
            const double wave = waveAt(s, phase, held);
            const double mix = s.noise / 100.0;
            const double value = (1.0 - mix) * wave + mix * nextNoise(noise);
            out.push_back(gain * envelope(s, ms) * value);
            // Noise takes a new value twice a cycle of its pitch.
            const double before = phase;
            phase += hz / SAMPLE_RATE;
            if (phase >= 1.0) phase -= std::floor(phase);
            if (s.wave == WAVE_NOISE && (phase < before || (before < 0.5 && phase >= 0.5))) held = nextNoise(noise);
        }
    }
    if (sound.lowpass > 0) {
        // One pole: y follows x by a fixed part each sample, never past it, so it never
        // overshoots what the wave reached; stages in a row keep that.
        const double a = 1.0 - std::exp(-2.0 * PI * sound.lowpass / SAMPLE_RATE);
        for (int stage = 0; stage < sound.lowpassStages; ++stage) {
            double y = 0.0;
            for (double& x : out) {
                y += a * (x - y);
                x = y;
            }
        }
    }
    return out;
}

void put16(std::string& out, uint32_t v)
{
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

void put32(std::string& out, uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

std::string wavFile(const std::vector<double>& samples)
{
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::string out = "RIFF";
    put32(out, 36 + dataBytes);
    out += "WAVEfmt ";
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, 1);  // mono
    put32(out, SAMPLE_RATE);
    put32(out, SAMPLE_RATE * 2);
    put16(out, 2);
    put16(out, 16);
    out += "data";
    put32(out, dataBytes);
    for (double x : samples) {
        const long v = std::lround(std::clamp(x, -1.0, 1.0) * FULL_SCALE);
        put16(out, static_cast<uint32_t>(static_cast<int16_t>(v)) & 0xFFFF);
    }
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_sound SOURCE.sound OUTPUT.wav\n");
        return 2;
    }
    const Sound sound = readSound(argv[1]);
    writeOutputFile(argv[2], wavFile(render(sound)));
    return 0;
}
