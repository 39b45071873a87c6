// make_tunes: turns a tune source of content/music/ (tempo, tracks, lines of notes) into a
// Standard MIDI File of format 1. The build runs it once per tune: make_tunes SOURCE OUTPUT.
//
// Source format, one statement per line, ';' starts a comment:
//   tempo 88                 quarter notes per minute (may appear once, before the tracks)
//   meter 3/4                time signature written into the file (default 4/4)
//   track NAME [program P] [channel C] [volume V] [pan P] [velocity V] [gate G] [drums]
//                            starts a track; every later note line belongs to it. Channels
//                            default to 0, 1, 2, ... skipping 9; "drums" means channel 9.
//                            gate is the sounding part of each note in percent (default 90).
//   any other line           notes of the current track, separated by blanks:
//     C4 F#3 Bb5 n42         a pitch (C4 is middle C, key 60; nK is MIDI key K)
//     C4:8 E4+G4:4.          ":LEN" sets the length: 1 whole, 2 half, 4 quarter, 8, 16, 32,
//                            with "." for dotted and "t" for triplet; "+" sounds a chord
//     r  r:2                 a rest
//     v=70                   velocity of the following notes
//     ( ... )x4              the notes in the brackets played 4 times (brackets may nest)
//     |                      a bar line: the tool checks that it falls between two bars
//   A note without ":LEN" keeps the length of the note before it (a quarter at the start).
//   Every track must end at the same time as the others, and the tune ends where its last note
//   ends: rests after it in every track are refused, since a tune that loops would go silent there.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Turns the text of a tune into the bytes of a MIDI file in two passes. readTune splits the source
// into a Tune whose tracks keep their note words unparsed, each with its line number, and settles
// the channels. writeMidi then has trackChunk play each track's words through playTokens, which
// collects events at absolute ticks; these are sorted and written as time differences. A first
// chunk with tempo and meter goes ahead of the tracks. A fault in the source ends the program
// through fail, which needs sourceName set beforehand.
constexpr int TICKS_PER_QUARTER = 480;
constexpr int DRUM_CHANNEL = 9;

// One channel message at an absolute tick counted from the start of the track. The bytes hold the
// status and data only; trackChunk works out the time difference in front of them after sorting,
// so events may be added in any order.
struct NoteEvent {
    long tick;
    int order;  // note-offs (0) before controls (1) before note-ons (2) at one tick
    std::vector<uint8_t> bytes;
};

struct Track {
    std::string name;
    int program = 0;
    // -1 means that the source gave no channel. readTune replaces it before returning, so the code
    // that builds status bytes can rely on 0 to 15.
    int channel = -1;
    int volume = 100;
    int pan = 64;
    int velocity = 80;
    int gate = 90;
    std::vector<std::string> tokens;
    // Runs parallel to tokens, one line number for each word; both must grow together, because
    // playTokens reads them with the same index.
    std::vector<int> tokenLines;
};

struct Tune {
    double tempo = 100;
    int meterTop = 4;
    int meterBottom = 4;
    std::vector<Track> tracks;
};

std::string sourceName;

// Does not return, so code after a failed check may rely on the condition that was checked.
[[noreturn]] void fail(int line, const std::string& message)
{
    std::cerr << sourceName << ":" << line << ": " << message << "\n";
    std::exit(1);
}

int parseInt(const std::string& text, int line, int low, int high)
{
    char* end = nullptr;
    long value = std::strtol(text.c_str(), &end, 10);
    // The test for empty text is needed because strtol gives 0 for it and stops at the terminator,
    // which would pass wherever 0 is in range. Trailing characters, as in "12x", leave end short
    // of the terminator. A number too big for long comes back as the largest long and fails the
    // range test.
    if (text.empty() || *end != 0 || value < low || value > high)
        fail(line, "expected a number from " + std::to_string(low) + " to " + std::to_string(high) +
                       ", found '" + text + "'");
    return static_cast<int>(value);
}

Tune readTune(std::istream& in)
{
    Tune tune;
    std::string rawLine;
    int lineNumber = 0;
    while (std::getline(in, rawLine)) {
        ++lineNumber;
        // Without a ';', find gives npos and substr keeps the whole line.
        std::string line = rawLine.substr(0, rawLine.find(';'));
        std::istringstream words(line);
        std::vector<std::string> tokens;
        for (std::string w; words >> w;) tokens.push_back(w);
        if (tokens.empty()) continue;

        if (tokens[0] == "tempo") {
            if (tokens.size() != 2) fail(lineNumber, "tempo takes one number");
            tune.tempo = parseInt(tokens[1], lineNumber, 20, 300);
        } else if (tokens[0] == "meter") {
            // A wrong number of words is treated like a missing slash, so both end in the same
            // message.
            size_t slash = tokens.size() == 2 ? tokens[1].find('/') : std::string::npos;
            if (slash == std::string::npos) fail(lineNumber, "meter takes TOP/BOTTOM");
            tune.meterTop = parseInt(tokens[1].substr(0, slash), lineNumber, 1, 32);
            tune.meterBottom = parseInt(tokens[1].substr(slash + 1), lineNumber, 1, 32);
        } else if (tokens[0] == "track") {
            if (tokens.size() < 2) fail(lineNumber, "track needs a name");
            Track track;
            track.name = tokens[1];
            for (size_t i = 2; i < tokens.size(); ++i) {
                const std::string& key = tokens[i];
                // "drums" is the one setting without a value, so it must be handled before the
                // next word is taken as one.
                if (key == "drums") {
                    track.channel = DRUM_CHANNEL;
                    continue;
                }
                if (i + 1 >= tokens.size()) fail(lineNumber, key + " needs a value");
                const std::string& value = tokens[++i];
                if (key == "program") track.program = parseInt(value, lineNumber, 0, 127);
                else if (key == "channel") track.channel = parseInt(value, lineNumber, 0, 15);
                else if (key == "volume") track.volume = parseInt(value, lineNumber, 0, 127);
                else if (key == "pan") track.pan = parseInt(value, lineNumber, 0, 127);
                else if (key == "velocity") track.velocity = parseInt(value, lineNumber, 1, 127);
                else if (key == "gate") track.gate = parseInt(value, lineNumber, 10, 100);
                else fail(lineNumber, "unknown track setting '" + key + "'");
            }
            tune.tracks.push_back(track);
        } else {
            // A line that starts with no known keyword counts as notes. A misspelt statement is
            // therefore reported here when no track has begun, and otherwise only when playTokens
            // reads its words.
            if (tune.tracks.empty()) fail(lineNumber, "notes before the first track");
            for (const std::string& t : tokens) {
                tune.tracks.back().tokens.push_back(t);
                tune.tracks.back().tokenLines.push_back(lineNumber);
            }
        }
    }
    if (tune.tracks.empty()) fail(lineNumber, "no tracks");

    // Channels are given out after the whole source is read, in track order, and only tracks
    // without one use up a number: a plain track, a drums track and another plain track get 0, 9
    // and 1.
    int nextChannel = 0;
    for (Track& track : tune.tracks) {
        if (track.channel >= 0) continue;
        if (nextChannel == DRUM_CHANNEL) ++nextChannel;
        if (nextChannel > 15) fail(lineNumber, "too many tracks");
        track.channel = nextChannel++;
    }
    return tune;
}

// Length text ("4", "8.", "4t") in ticks.
long parseLength(const std::string& text, int line)
{
    std::string digits = text;
    bool dotted = false, triplet = false;
    // Takes the marks off the end in either order, leaving the digits for parseInt. A dot and a
    // "t" together cancel out: "4.t" is 480 * 3 / 2 = 720, then 720 * 2 / 3 = 480.
    while (!digits.empty() && (digits.back() == '.' || digits.back() == 't')) {
        (digits.back() == '.' ? dotted : triplet) = true;
        digits.pop_back();
    }
    int division = parseInt(digits, line, 1, 64);
    // A power of two has a single bit set, so clearing its lowest bit leaves 0: 8 & 7 is 0, but 12
    // & 11 is 8 and is refused.
    if ((division & (division - 1)) != 0) fail(line, "length must be 1, 2, 4, 8, 16, 32 or 64");
    // A whole note is 1920 ticks, which 64 divides exactly (30), so no accepted division loses a
    // fraction. "8." gives 240 * 3 / 2 = 360 and "4t" gives 480 * 2 / 3 = 320.
    long ticks = 4L * TICKS_PER_QUARTER / division;
    if (dotted) ticks = ticks * 3 / 2;
    if (triplet) ticks = ticks * 2 / 3;
    if (ticks <= 0) fail(line, "length too short");
    return ticks;
}

// One pitch ("C4", "F#3", "Bb5", "n42") as a MIDI key.
int parsePitch(const std::string& text, int line)
{
    if (text.size() >= 2 && text[0] == 'n') return parseInt(text.substr(1), line, 0, 127);
    // Semitones above C, indexed from the letter A. Octave numbers change at C, so A and B lie at
    // the top of their octave with 9 and 11.
    static const int STEPS[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (text.empty() || text[0] < 'A' || text[0] > 'G') fail(line, "bad pitch '" + text + "'");
    int key = STEPS[text[0] - 'A'];
    size_t i = 1;
    for (; i < text.size() && (text[i] == '#' || text[i] == 'b'); ++i) key += text[i] == '#' ? 1 : -1;
    // What follows the sharps and flats must be the octave; a bare "C" leaves empty text, which
    // parseInt refuses.
    int octave = parseInt(text.substr(i), line, -1, 9);
    // Octave -1 begins at key 0, hence the added 1. "F#3" is 5 + 1 + 4 * 12 = 54 and "Bb5" is 11 -
    // 1 + 6 * 12 = 82.
    key += (octave + 1) * 12;
    // Still needed after the octave check: "Cb-1" comes to -1 and "G#9" to 128.
    if (key < 0 || key > 127) fail(line, "pitch out of range '" + text + "'");
    return key;
}

struct TrackCursor {
    long barTicks = 4 * TICKS_PER_QUARTER;
    long tick = 0;
    long length = TICKS_PER_QUARTER;
    int velocity = 80;
    long lastNoteEnd = 0;  // where the track's last note ends as written (its gate aside)
};

void addNote(std::vector<NoteEvent>& events, const Track& track, int key, long start, long ticks,
             int velocity)
{
    // The gate shortens the sound, not the step to the next note: a quarter at gate 90 sounds for
    // 480 * 90 / 100 = 432 ticks, while playTokens still advances by 480.
    long sounding = std::max(1L, ticks * track.gate / 100);
    uint8_t ch = static_cast<uint8_t>(track.channel);
    events.push_back({start, 2, {static_cast<uint8_t>(0x90 | ch), static_cast<uint8_t>(key),
                                 static_cast<uint8_t>(velocity)}});
    // At gate 100 this lands on the tick where the next note starts. Its order 0 puts it ahead of
    // that note-on, so a repeated key is released before it is struck again.
    events.push_back({start + sounding, 0, {static_cast<uint8_t>(0x80 | ch), static_cast<uint8_t>(key), 0}});
}

// Plays tokens [from, to) of the track; returns after a closing bracket's repeat is done.
void playTokens(const Track& track, size_t from, size_t to, TrackCursor& cursor,
                std::vector<NoteEvent>& events)
{
    for (size_t i = from; i < to; ++i) {
        const std::string& token = track.tokens[i];
        int line = track.tokenLines[i];
        if (token == "|") {
            if (cursor.tick % cursor.barTicks != 0) fail(line, "bar line in the middle of a bar");
            continue;
        }
        if (token == "(") {
            int depth = 1;
            size_t close = i + 1;
            for (; close < to; ++close) {
                if (track.tokens[close] == "(") ++depth;
                else if (track.tokens[close].rfind(")", 0) == 0 && --depth == 0) break;
            }
            if (close >= to) fail(line, "'(' without ')'");
            const std::string& closing = track.tokens[close];
            int times = 1;
            if (closing.size() > 1) {
                if (closing[1] != 'x') fail(track.tokenLines[close], "write ')x3' to repeat");
                times = parseInt(closing.substr(2), track.tokenLines[close], 1, 64);
            }
            for (int t = 0; t < times; ++t) playTokens(track, i + 1, close, cursor, events);
            i = close;
            continue;
        }
        if (token[0] == ')') fail(line, "')' without '('");
        if (token.rfind("v=", 0) == 0) {
            cursor.velocity = parseInt(token.substr(2), line, 1, 127);
            continue;
        }
        std::string pitches = token;
        size_t colon = token.find(':');
        if (colon != std::string::npos) {
            cursor.length = parseLength(token.substr(colon + 1), line);
            pitches = token.substr(0, colon);
        }
        if (pitches != "r") {
            std::stringstream chord(pitches);
            for (std::string p; std::getline(chord, p, '+');)
                addNote(events, track, parsePitch(p, line), cursor.tick, cursor.length, cursor.velocity);
            cursor.lastNoteEnd = cursor.tick + cursor.length;
        }
        cursor.tick += cursor.length;
    }
}

// Writes seven bits a byte, highest group first, with the top bit set on every byte but the last:
// 480 becomes 0x83 0x60. The groups are found lowest first, so they are gathered in an array and
// written backwards. Zero still gives one byte. The array has room for values below 2 to the power
// 35.
void putVarLen(std::vector<uint8_t>& out, unsigned long value)
{
    uint8_t bytes[5];
    int n = 0;
    do {
        bytes[n++] = value & 0x7F;
        value >>= 7;
    } while (value != 0);
    while (n > 1) out.push_back(bytes[--n] | 0x80);
    out.push_back(bytes[0]);
}

// Writes the lowest `bytes` bytes of value, highest first, and drops anything above them; 480 in
// two bytes is 0x01 0xE0.
void putBigEndian(std::vector<uint8_t>& out, unsigned long value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i) out.push_back((value >> (8 * i)) & 0xFF);
}

// The leading 0 is the time difference, so the event falls at the same moment as whatever was
// written before it.
void putMeta(std::vector<uint8_t>& out, uint8_t type, const std::vector<uint8_t>& data)
{
    out.push_back(0);
    out.push_back(0xFF);
    out.push_back(type);
    putVarLen(out, data.size());
    out.insert(out.end(), data.begin(), data.end());
}

// The length is taken from body, which must be complete, end-of-track event included. The id must
// have at least four characters.
void putChunk(std::vector<uint8_t>& file, const char* id, const std::vector<uint8_t>& body)
{
    file.insert(file.end(), id, id + 4);
    putBigEndian(file, body.size(), 4);
    file.insert(file.end(), body.begin(), body.end());
}

// The track's events; endTick is where it ends and lastNoteEnd where its last note ends.
std::vector<uint8_t> trackChunk(const Tune& tune, const Track& track, long& endTick, long& lastNoteEnd)
{
    std::vector<NoteEvent> events;
    uint8_t ch = static_cast<uint8_t>(track.channel);
    events.push_back({0, 1, {static_cast<uint8_t>(0xC0 | ch), static_cast<uint8_t>(track.program)}});
    events.push_back({0, 1, {static_cast<uint8_t>(0xB0 | ch), 7, static_cast<uint8_t>(track.volume)}});
    events.push_back({0, 1, {static_cast<uint8_t>(0xB0 | ch), 10, static_cast<uint8_t>(track.pan)}});
    TrackCursor cursor;
    cursor.barTicks = 4L * TICKS_PER_QUARTER * tune.meterTop / tune.meterBottom;
    cursor.velocity = track.velocity;
    playTokens(track, 0, track.tokens.size(), cursor, events);
    endTick = cursor.tick;
    lastNoteEnd = cursor.lastNoteEnd;

    std::stable_sort(events.begin(), events.end(), [](const NoteEvent& a, const NoteEvent& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
    });
    std::vector<uint8_t> body;
    putMeta(body, 0x03, std::vector<uint8_t>(track.name.begin(), track.name.end()));
    long now = 0;
    for (const NoteEvent& e : events) {
        putVarLen(body, e.tick - now);
        now = e.tick;
        body.insert(body.end(), e.bytes.begin(), e.bytes.end());
    }
    putVarLen(body, std::max(0L, endTick - now));
    body.insert(body.end(), {0xFF, 0x2F, 0x00});
    return body;
}

std::vector<uint8_t> writeMidi(const Tune& tune)
{
    std::vector<std::vector<uint8_t>> chunks;
    long longest = 0, lastSound = 0;
    int lastLine = 0;
    for (const Track& track : tune.tracks) {
        long end = 0, noteEnd = 0;
        chunks.push_back(trackChunk(tune, track, end, noteEnd));
        if (!track.tokenLines.empty()) lastLine = std::max(lastLine, track.tokenLines.back());
        if (longest != 0 && end != longest)
            fail(track.tokenLines.empty() ? 0 : track.tokenLines.back(),
                 "track " + track.name + " is not as long as the tracks before it");
        longest = std::max(longest, end);
        lastSound = std::max(lastSound, noteEnd);
    }
    // The end of the track is where a looped tune starts again (platform/midi_player): rests
    // after the last note would be a hole in every loop.
    if (lastSound < longest) {
        char silence[32];
        std::snprintf(silence, sizeof silence, "%.1f", (longest - lastSound) * 60.0 / TICKS_PER_QUARTER / tune.tempo);
        fail(lastLine, std::string("the tune ends in ") + silence +
                           " s of rests after its last note: a looped tune would go silent there; end it on its last note");
    }

    std::vector<uint8_t> conductor;
    unsigned long microsPerQuarter = static_cast<unsigned long>(60000000.0 / tune.tempo + 0.5);
    std::vector<uint8_t> tempo;
    putBigEndian(tempo, microsPerQuarter, 3);
    putMeta(conductor, 0x51, tempo);
    int denominatorPower = 0;
    while ((1 << denominatorPower) < tune.meterBottom) ++denominatorPower;
    putMeta(conductor, 0x58, {static_cast<uint8_t>(tune.meterTop), static_cast<uint8_t>(denominatorPower), 24, 8});
    putVarLen(conductor, longest);
    conductor.insert(conductor.end(), {0xFF, 0x2F, 0x00});

    std::vector<uint8_t> file;
    std::vector<uint8_t> header;
    putBigEndian(header, 1, 2);
    putBigEndian(header, chunks.size() + 1, 2);
    putBigEndian(header, TICKS_PER_QUARTER, 2);
    putChunk(file, "MThd", header);
    putChunk(file, "MTrk", conductor);
    for (const auto& chunk : chunks) putChunk(file, "MTrk", chunk);

    double seconds = static_cast<double>(longest) / TICKS_PER_QUARTER * 60.0 / tune.tempo;
    std::printf("%s: %zu tracks, %.3f s\n", sourceName.c_str(), tune.tracks.size(), seconds);
    return file;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: make_tunes SOURCE.tune OUTPUT.mid\n";
        return 2;
    }
    sourceName = argv[1];
    std::ifstream in(argv[1]);
    if (!in) {
        std::cerr << sourceName << ": cannot read\n";
        return 1;
    }
    // The whole file is built in memory before the output is opened, so a fault in the source
    // leaves an earlier output file as it was.
    std::vector<uint8_t> bytes = writeMidi(readTune(in));
    // Binary mode matters on Windows, where text mode would put an extra byte before each byte of
    // value 10.
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::cerr << argv[2] << ": cannot write\n";
        return 1;
    }
    return 0;
}
