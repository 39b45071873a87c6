// WAV files built byte by byte for the sound tests: a plain PCM file with any field set as a
// hostile author or a broken tool would set it, and the table of such files with what the game's
// reader must say of each. Used by tests/sound and tests/check/sound_check_test.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace wav {

// Gives the low 16 bits of v as two bytes, low byte first, the order RIFF uses: 0x1234 becomes 34
// 12. Higher bits are dropped without complaint, and word32 relies on that.
inline std::string word16(uint32_t v)
{
    // The braces build the string from a list of characters, so it is two bytes long even when one
    // or both are zero.
    return std::string{char(v & 0xFF), char((v >> 8) & 0xFF)};
}

// Four bytes, low half first: 1000 (0x3E8) becomes E8 03 00 00.
inline std::string word32(uint32_t v)
{
    // The first call needs no mask, since word16 ignores the upper half of v.
    return word16(v) + word16(v >> 16);
}

// One RIFF chunk: id, size, body, and a zero pad byte after a body of odd length. The size field
// leaves the pad out, so "abc" gives a size of 3 in a chunk of 12 bytes. The id must be four
// characters; nothing here checks it.
inline std::string chunk(const std::string& id, const std::string& body)
{
    // The pad is built by count because the literal "\0" would convert to an empty string and add
    // nothing.
    return id + word32(static_cast<uint32_t>(body.size())) + body + (body.size() % 2 ? std::string(1, '\0') : "");
}

// The 16 bytes of a "fmt " chunk's body.
inline std::string formatFields(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t blockAlign, uint16_t bits)
{
    // The bytes per second are worked out from the rate and block align given, even when those are
    // absurd. The product wraps at 32 bits: 0x7fffffff Hz with a block align of 4 is written as
    // 0xfffffffc.
    return word16(tag) + word16(channels) + word32(rate) + word32(rate * blockAlign) + word16(blockAlign) + word16(bits);
}

// RIFF and WAVE around the chunks given, the RIFF size as a careful tool writes it.
inline std::string riff(const std::string& chunks)
{
    // The 4 counts the word WAVE; the RIFF id and the size field itself are not counted. Bytes a
    // case appends after this call lie outside the stated size.
    return "RIFF" + word32(static_cast<uint32_t>(4 + chunks.size())) + "WAVE" + chunks;
}

// A plain PCM file of `samples` frames of silence.
inline std::string pcm(uint16_t channels, uint32_t rate, uint16_t bits, uint32_t frames)
{
    // Bytes a frame: 2 channels of 16 bits give 4.
    const uint16_t align = static_cast<uint16_t>(channels * bits / 8);
    // 8-bit WAV samples are unsigned with their middle at 128, while 16-bit ones are signed around
    // 0.
    const char silence = bits == 8 ? char(128) : char(0);
    // Widening frames first keeps the product from wrapping at 32 bits where size_t is larger.
    return riff(chunk("fmt ", formatFields(1, channels, rate, align, bits)) +
                chunk("data", std::string(static_cast<size_t>(frames) * align, silence)));
}

// A file with these format fields and 400 bytes of samples.
inline std::string withFormat(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t blockAlign, uint16_t bits)
{
    // The data chunk is whole and not empty whatever the fields say, so only the format can be the
    // reason for refusing the file.
    return riff(chunk("fmt ", formatFields(tag, channels, rate, blockAlign, bits)) + chunk("data", std::string(400, '\0')));
}

struct Case {
    const char* name;
    // A string with its own length, because the files hold zero bytes.
    std::string bytes;
    // What oath --check says of the file after the sound's name; nullptr: the game plays it.
    const char* reason;
};

// The hostile files and, first, files a careful reader must still take.
inline std::vector<Case> cases()
{
    // A sound format of one byte a frame, for the cases whose fault lies elsewhere. The chunk
    // takes 24 bytes.
    const std::string fmt8k = chunk("fmt ", formatFields(1, 1, 8000, 1, 8));
    std::string manyChunks;
    // An empty body makes each chunk exactly 8 bytes, so substr(8) below drops one whole chunk and
    // leaves 63. With the format chunk that makes 64 before the samples, the most accepted; all 64
    // notes and the format make 65.
    for (int i = 0; i < 64; ++i) manyChunks += chunk("note", "");
    // The data header is written by hand because chunk() would state the true size: this one
    // promises 1000 bytes and 10 follow.
    std::string dataThenCut = riff(fmt8k + "data" + word32(1000) + std::string(10, '\0'));
    // Some files have several faults, and the reason expected fixes which one is named: the format
    // code comes before bits and block align, and channels or bits before block align. So 0
    // channels with block align 0 is reported for its channels. The cut header keeps 30 of 36
    // bytes, which leaves 10 of the 16 format bytes; "abc" is 3 bytes where a frame takes 4.
    return {
        {"8-bit mono at 8000 Hz", pcm(1, 8000, 8, 800), nullptr},
        {"16-bit stereo at 96000 Hz", pcm(2, 96000, 16, 9600), nullptr},
        {"16-bit mono at 4000 Hz", pcm(1, 4000, 16, 400), nullptr},
        {"chunks of odd size with their pad bytes before the format and the samples",
         riff(chunk("LIST", "abc") + fmt8k + chunk("note", "x") + chunk("data", std::string(801, char(128)))), nullptr},
        {"a format chunk longer than 16 bytes and a RIFF size of 0",
         "RIFF" + word32(0) + "WAVE" + chunk("fmt ", formatFields(1, 1, 8000, 1, 8) + word16(0)) +
             chunk("data", std::string(100, char(128))),
         nullptr},
        {"samples without their last pad byte", riff(fmt8k) + "data" + word32(99) + std::string(99, char(128)), nullptr},
        {"63 chunks before the format", riff(manyChunks.substr(8) + fmt8k + chunk("data", std::string(8, char(128)))),
         nullptr},

        {"PCM at 0 Hz", withFormat(1, 1, 0, 2, 16), "plays at 0 Hz, not 4000 to 96000 Hz"},
        {"PCM at 1 Hz", withFormat(1, 1, 1, 2, 16), "plays at 1 Hz, not 4000 to 96000 Hz"},
        {"PCM at 0x7fffffff Hz", withFormat(1, 2, 0x7fffffff, 4, 16),
         "plays at 2147483647 Hz, not 4000 to 96000 Hz"},
        {"PCM at 3999 Hz", withFormat(1, 1, 3999, 1, 8), "plays at 3999 Hz, not 4000 to 96000 Hz"},
        {"PCM at 96001 Hz", withFormat(1, 1, 96001, 1, 8), "plays at 96001 Hz, not 4000 to 96000 Hz"},
        {"0 channels", withFormat(1, 0, 22050, 0, 16), "has 0 channels, not 1 (mono) or 2 (stereo)"},
        {"6 channels", withFormat(1, 6, 22050, 12, 16), "has 6 channels, not 1 (mono) or 2 (stereo)"},
        {"MS ADPCM with block align 0", withFormat(2, 1, 22050, 0, 4),
         "is compressed (format 2, MS ADPCM), not plain PCM"},
        {"IMA ADPCM with block align 0", withFormat(0x11, 1, 22050, 0, 4),
         "is compressed (format 17, IMA ADPCM), not plain PCM"},
        {"floating point", withFormat(3, 1, 22050, 4, 32),
         "is compressed (format 3, floating point), not plain PCM"},
        {"an unknown format code", withFormat(0x1234, 1, 22050, 2, 16),
         "is compressed (format 4660), not plain PCM"},
        {"24 bits a sample", withFormat(1, 1, 22050, 3, 24), "has 24 bits a sample, not 8 or 16"},
        {"0 bits a sample", withFormat(1, 1, 22050, 0, 0), "has 0 bits a sample, not 8 or 16"},
        {"PCM with block align 0", withFormat(1, 2, 22050, 0, 16),
         "gives 0 bytes a sample frame, where 2 channels of 16 bits take 4"},
        {"PCM with block align 3 for mono 8-bit", withFormat(1, 1, 22050, 3, 8),
         "gives 3 bytes a sample frame, where 1 channel of 8 bits takes 1"},
        {"samples cut short", dataThenCut, "is cut short (its data chunk gives 1000 bytes of samples and 10 follow)"},
        {"a data size of 0xffffffff", riff(fmt8k + "data" + word32(0xffffffff) + std::string(64, '\0')),
         "is cut short (its data chunk gives 4294967295 bytes of samples and 64 follow)"},
        {"a chunk that runs past the end", riff("LIST" + word32(0xfffffff0) + fmt8k),
         "is cut short (a chunk before its samples runs past the end of the file)"},
        {"a header cut inside the format", riff(fmt8k).substr(0, 30),
         "is cut short (a chunk before its samples runs past the end of the file)"},
        {"a chunk header cut short", riff(fmt8k) + "da",
         "is cut short (a chunk before its samples runs past the end of the file)"},
        {"a format chunk of 14 bytes", riff(chunk("fmt ", formatFields(1, 1, 8000, 1, 8).substr(0, 14)) +
                                            chunk("data", std::string(100, char(128)))),
         "has a format chunk of 14 bytes, fewer than the 16 a format takes"},
        {"samples without a format", riff(chunk("data", std::string(100, char(128)))),
         "has no format chunk (\"fmt \") before its samples"},
        {"samples before the format", riff(chunk("data", std::string(100, char(128))) + fmt8k),
         "has no format chunk (\"fmt \") before its samples"},
        {"a format without samples", riff(fmt8k), "has no data chunk (its samples)"},
        {"64 chunks before the format", riff(manyChunks + fmt8k + chunk("data", std::string(8, char(128)))),
         "has more than 64 chunks before its samples"},
        {"no samples", riff(fmt8k + chunk("data", "")), "holds no samples"},
        {"half a frame of 16-bit stereo", riff(chunk("fmt ", formatFields(1, 2, 8000, 4, 16)) + chunk("data", "abc")),
         "holds no samples"},
        {"an empty file", "", "is not a WAV file the game can play"},
        {"RIFF alone", "RIFF", "is not a WAV file the game can play"},
        {"a text file", "not a sound at all\n", "is not a WAV file the game can play"},
        {"RIFF of another kind", "RIFF" + word32(4) + "AVI ", "is not a WAV file the game can play"},
    };
}

}  // namespace wav
