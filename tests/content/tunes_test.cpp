// Tests of the tunes: the MIDI files of the built game folder read back (each ends where its last
// note does, so a loop has no hole; the victory is a fanfare of a few seconds), and the tool that
// writes them (tools/make_tunes.cpp) run on small sources of its own.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "content/content_reading.hpp"
#include "support/game_fixture.hpp"

using namespace content;

namespace {

// The tools are built beside the game folder.
const std::string tuneTool = gameDir + "/../tools/make_tunes";

// What the tests need of a Standard MIDI File: when each track ends, when its notes start and
// stop, and the tempo map that turns ticks into seconds.
struct Tune {
    bool valid = false;
    std::string problem;
    int format = -1;
    int division = 0;
    std::vector<long> trackEnds;             // the tick of each track's end of track
    std::vector<long> noteOns, noteOffs;     // ticks, over all tracks
    std::map<long, long> tempoAt;            // tick: microseconds a quarter from there on
};

struct Reader {
    const std::string& bytes;
    size_t at;
    bool failed = false;

    int byte()
    {
        if (at >= bytes.size()) {
            failed = true;
            return 0;
        }
        return static_cast<unsigned char>(bytes[at++]);
    }
    long bigEndian(int count)
    {
        long value = 0;
        for (int i = 0; i < count; ++i) value = value << 8 | byte();
        return value;
    }
    long varLen()
    {
        long value = 0;
        for (int i = 0; i < 4; ++i) {
            const int b = byte();
            value = value << 7 | (b & 0x7F);
            if (!(b & 0x80)) return value;
        }
        failed = true;
        return value;
    }
};

Tune readTune(const std::string& bytes)
{
    Tune tune;
    Reader r{bytes, 0};
    if (bytes.compare(0, 4, "MThd") != 0) return tune.problem = "no MThd header", tune;
    r.at = 4;
    if (r.bigEndian(4) != 6) return tune.problem = "a header that is not 6 bytes", tune;
    tune.format = static_cast<int>(r.bigEndian(2));
    const long tracks = r.bigEndian(2);
    tune.division = static_cast<int>(r.bigEndian(2));
    for (long t = 0; t < tracks; ++t) {
        if (bytes.compare(r.at, 4, "MTrk") != 0) return tune.problem = "track " + std::to_string(t) + " is no MTrk", tune;
        r.at += 4;
        const size_t end = r.at + 4 + r.bigEndian(4);
        if (end > bytes.size()) return tune.problem = "track " + std::to_string(t) + " runs past the file", tune;
        long tick = 0;
        int status = 0;
        bool ended = false;
        while (r.at < end && !r.failed && !ended) {
            tick += r.varLen();
            int first = r.byte();
            if (first == 0xFF) {
                const int type = r.byte();
                const long length = r.varLen();
                if (type == 0x2F) {
                    ended = true;
                    tune.trackEnds.push_back(tick);
                }
                if (type == 0x51 && length == 3) tune.tempoAt[tick] = r.bigEndian(3);
                else r.at += length;
                continue;
            }
            if (first == 0xF0 || first == 0xF7) {
                r.at += r.varLen();
                continue;
            }
            if (first & 0x80) status = first, first = r.byte();
            const int kind = status & 0xF0;
            const int second = kind == 0xC0 || kind == 0xD0 ? 0 : r.byte();
            if (kind == 0x90 && second > 0) tune.noteOns.push_back(tick);
            if (kind == 0x80 || (kind == 0x90 && second == 0)) tune.noteOffs.push_back(tick);
        }
        if (r.failed || !ended) return tune.problem = "track " + std::to_string(t) + " has no end of track", tune;
        r.at = end;
    }
    tune.valid = tune.division > 0 && !tune.trackEnds.empty();
    if (!tune.valid) tune.problem = "no ticks a quarter or no tracks";
    return tune;
}

// Seconds from the start to `tick`, through the tempo map (120 a minute before any tempo).
double secondsAt(const Tune& tune, long tick)
{
    double seconds = 0;
    long from = 0, micros = 500000;
    for (const auto& [at, tempo] : tune.tempoAt) {
        if (at >= tick) break;
        seconds += (at - from) * micros / 1e6 / tune.division;
        from = at;
        micros = tempo;
    }
    return seconds + (tick - from) * micros / 1e6 / tune.division;
}

long tuneEnd(const Tune& tune)
{
    return *std::max_element(tune.trackEnds.begin(), tune.trackEnds.end());
}

// A last note's release: the part of its length that its track's gate leaves silent. The
// shipped tunes' gates are 50 to 100 percent; more than this is a rest after the last note.
constexpr double LONGEST_RELEASE_SECONDS = 0.3;

}  // namespace

TEST(ContentTunes, EveryShippedTuneEndsWhereItsLastNoteEndsSoThatALoopHasNoHole)
{
    namespace fs = std::filesystem;
    int tunes = 0;
    for (const auto& file : fs::directory_iterator(gameDir + "/music")) {
        if (file.path().extension() != ".mid") continue;
        ++tunes;
        SCOPED_TRACE(file.path().filename().string());
        const Tune tune = readTune(readWhole(file.path().string()));
        ASSERT_TRUE(tune.valid) << tune.problem;
        EXPECT_EQ(tune.format, 1);
        ASSERT_FALSE(tune.noteOffs.empty());
        const long end = tuneEnd(tune);
        for (long trackEnd : tune.trackEnds) EXPECT_EQ(trackEnd, end) << "every track ends with the tune";
        const long lastOff = *std::max_element(tune.noteOffs.begin(), tune.noteOffs.end());
        ASSERT_LE(lastOff, end);
        const double tail = secondsAt(tune, end) - secondsAt(tune, lastOff);
        EXPECT_LE(tail, LONGEST_RELEASE_SECONDS) << "the track goes on " << tail << " s after its last note stops";
        EXPECT_EQ(*std::min_element(tune.noteOns.begin(), tune.noteOns.end()), 0) << "the tune starts on a note";
    }
    EXPECT_GE(tunes, 10) << "the game folder lacks its tunes";
}

TEST(ContentTunes, TheVictoryIsAFanfareOfAFewSeconds)
{
    const Tune tune = readTune(readWhole(gameDir + "/music/victory.mid"));
    ASSERT_TRUE(tune.valid) << tune.problem;
    const double seconds = secondsAt(tune, tuneEnd(tune));
    EXPECT_GE(seconds, 3.0);
    EXPECT_LE(seconds, 8.0);
    // A tune, not a held chord: notes start at many moments.
    std::vector<long> starts = tune.noteOns;
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    EXPECT_GE(starts.size(), 16u);
}

class TuneTool : public GameTest {
  protected:
    // Runs the tool on `source` (written to test.tune); its exit code, its error output in
    // `errors` and what it wrote in `tune`.
    int make(const std::string& source)
    {
        writeFile("test.tune", source);
        std::filesystem::create_directories(gameDir + "/out");
        std::filesystem::remove(gameDir + "/out/test.mid");
        const std::string command =
            "ASAN_OPTIONS=detect_leaks=0 '" + tuneTool + "' test.tune out/test.mid > said.txt 2> errors.txt";
        const int status = std::system(command.c_str());
        errors = readFile("errors.txt");
        tune = fileExists("out/test.mid") ? readTune(readFile("out/test.mid")) : Tune{};
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string errors;
    Tune tune;
};

TEST_F(TuneTool, TheTrackEndsAtTheEndOfItsLastNote)
{
    ASSERT_EQ(make("tempo 120\ntrack a gate 50\n| C4:4 D4 E4 F4 | G4:1\n"
                   "track b\n| r:1 | C3:2 G2:2\n"),
              0)
        << errors;
    ASSERT_TRUE(tune.valid) << tune.problem;
    EXPECT_EQ(tune.trackEnds, (std::vector<long>{2 * 1920, 2 * 1920, 2 * 1920}));  // and the conductor
    EXPECT_DOUBLE_EQ(secondsAt(tune, tuneEnd(tune)), 4.0);
    // The whole G sounds for half its length, the bass's last G to 90 percent of its own.
    EXPECT_EQ(*std::max_element(tune.noteOffs.begin(), tune.noteOffs.end()), 1920 + 960 + 864);
}

TEST_F(TuneTool, RestsAfterTheLastNoteOfEveryTrackAreRefused)
{
    struct Case {
        const char* source;
        const char* said;
    };
    const Case cases[] = {
        {"tempo 100\ntrack a\n| C4:1 | r:1\n", "test.tune:3: the tune ends in 2.4 s of rests after its last note"},
        {"tempo 120\ntrack a\n| C4:2 r:2\ntrack b\n| E4:4 r:4 r:2\n", "test.tune:5: the tune ends in 1.0 s of rests"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(make(c.source), 1);
        EXPECT_NE(errors.find(c.said), std::string::npos) << errors;
        EXPECT_FALSE(fileExists("out/test.mid"));
    }
    // One track still sounding at the end is enough.
    EXPECT_EQ(make("tempo 120\ntrack a\n| C4:2 r:2\ntrack b\n| E4:1\n"), 0) << errors;
}
