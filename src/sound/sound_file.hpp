// The one reader of sound files ("sounds/NAME.wav"): the plain-file read and the RIFF/WAVE header
// rules a sound must meet before SDL sees a byte of it. Called by platform/sound_player (the
// game), check/sound_check (oath --check) and the sound fuzz target.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The largest sound file read: a minute of CD-quality stereo is about 10 MB, and a sound effect
// is a second or two. A larger file is not read (a sound is decoded whole into memory).
constexpr long long SOUND_FILE_LIMIT = 16LL * 1024 * 1024;

// The rates a sound may have. Below 4,000 Hz nothing is left of a sound worth hearing (the
// telephone's 8,000 Hz is half the lowest); 96,000 Hz is the highest rate recorders write. Past
// either end SDL's converter runs away (0 and 1 Hz, 0x7fffffff Hz crash it).
constexpr uint32_t SOUND_RATE_LOWEST = 4000;
constexpr uint32_t SOUND_RATE_HIGHEST = 96000;

// The most chunks read before the samples: a WAV file from an editor holds two to five (format,
// data, notes, a list of tags). Each chunk is at least 8 bytes, so the walk is bounded anyway.
constexpr int SOUND_CHUNKS_WALKED = 64;

// The largest sound once converted to the device's format: 32 MB is three minutes of 44,100 Hz
// 16-bit stereo, far past any sound effect. Counted from the header before anything is converted
// (measureMixedSound): an 8-bit mono file of 16 MB at 4,000 Hz would take 700 MB.
constexpr long long SOUND_MIXED_LIMIT = 32LL * 1024 * 1024;

// The most that every sound loaded takes together once converted (the cache keeps each sound
// until the audio device closes). The shipped sounds take about 2 MB; a game that names one long
// sound after another gets silence for the ones past 64 MB instead of the machine's memory.
constexpr long long SOUND_CACHE_BYTES_LIMIT = 64LL * 1024 * 1024;

// What a sound file is, or the first rule it breaks. The words for each are soundRefusalText's.
enum SoundRefusal {
    SOUND_ACCEPTED,
    SOUND_MISSING,           // nothing at the path (or a link to nothing)
    SOUND_NOT_PLAIN_FILE,    // a folder, a named pipe, a device (also through a link)
    SOUND_UNREADABLE,        // there, but it cannot be opened or read
    SOUND_FILE_TOO_LARGE,    // more than SOUND_FILE_LIMIT bytes
    SOUND_NOT_WAVE,          // does not begin "RIFF" .... "WAVE"
    SOUND_CHUNK_CUT,         // a chunk before the samples runs past the end of the file
    SOUND_TOO_MANY_CHUNKS,   // more than SOUND_CHUNKS_WALKED chunks before the samples
    SOUND_NO_FORMAT,         // no "fmt " chunk before the "data" chunk
    SOUND_FORMAT_SHORT,      // a "fmt " chunk of fewer than 16 bytes
    SOUND_NOT_PCM,           // compressed (ADPCM, float, ...), not plain PCM
    SOUND_BAD_BITS,          // not 8 or 16 bits a sample
    SOUND_BAD_CHANNELS,      // not 1 or 2 channels
    SOUND_BAD_RATE,          // outside SOUND_RATE_LOWEST..SOUND_RATE_HIGHEST
    SOUND_BAD_BLOCK_ALIGN,   // bytes a frame other than channels x bits / 8
    SOUND_NO_DATA,           // no "data" chunk
    SOUND_DATA_CUT,          // the data chunk gives more bytes than the file holds
    SOUND_NO_SAMPLES,        // the data chunk holds not one whole frame
    SOUND_TOO_LONG,          // more than SOUND_MIXED_LIMIT bytes once converted
    SOUND_CACHE_FULL,        // (the game only) with the sounds loaded, past SOUND_CACHE_BYTES_LIMIT
    SOUND_NOT_DECODED,       // (the game only) the mixer could not take it after all
};

// What the header says, as far as it was read (a field not reached stays 0), and where the
// samples are. dataOffset is at least WAV_CANONICAL_HEADER bytes into the file when accepted.
struct WavFormat {
    uint16_t formatTag;
    uint16_t channels;
    uint32_t rate;
    uint16_t blockAlign;
    uint16_t bits;
    uint32_t formatBytes;     // the size of the "fmt " chunk
    size_t dataOffset;        // where the samples begin in the file
    uint32_t dataDeclared;    // the size the "data" chunk gives
    size_t dataAvailable;     // the bytes of the file from dataOffset on
    size_t dataBytes;         // the samples taken: whole frames of the declared size
    long long fileBytes;      // the size of the file (SOUND_FILE_TOO_LARGE names it)
    long long mixedBytes;     // the samples once converted (SOUND_TOO_LONG, SOUND_CACHE_FULL)
    long long cacheBytes;     // what the sounds loaded before take (SOUND_CACHE_FULL)
};

// The size of the plain header the game hands to SDL in place of the file's own.
constexpr size_t WAV_CANONICAL_HEADER = 44;

// Reads the header of the WAV file in bytes[0, size): RIFF, then chunks walked in order (an odd
// size is followed by one pad byte) until "data", which must come after "fmt " and fit the file.
// The size the RIFF header gives is not trusted (editors write it wrongly); the file's own is.
// Fills format with what was read; SOUND_ACCEPTED only for plain PCM that meets every rule above.
SoundRefusal readWavHeader(const uint8_t* bytes, size_t size, WavFormat& format);

// Reads the sound file at path (as this system spells it) whole into bytes, then its header.
// Only a plain file is opened, and without waiting: a named pipe, a folder or a device (also
// behind a link) is SOUND_NOT_PLAIN_FILE, and nothing is read from it.
SoundRefusal readSoundFile(const std::string& path, std::vector<uint8_t>& bytes, WavFormat& format);

// Counts into format.mixedBytes, before anything is converted, the most the accepted sound can
// take once converted to `rate` Hz and `channels` channels of `bytesPerSample` bytes (the
// device's format): never less than the converter makes, nor than its working buffer.
// SOUND_TOO_LONG when that is more than SOUND_MIXED_LIMIT, else SOUND_ACCEPTED.
SoundRefusal measureMixedSound(WavFormat& format, uint32_t rate, int channels, int bytesPerSample);

// Writes a plain 44-byte PCM header over the WAV_CANONICAL_HEADER bytes before the samples of an
// accepted sound (whatever chunks stood there are not needed any more), and gives where the
// plain file so made begins; its length is WAV_CANONICAL_HEADER + format.dataBytes. What SDL
// then reads holds nothing but what the rules above have checked.
size_t writeCanonicalHeader(std::vector<uint8_t>& bytes, const WavFormat& format);

// The refusal in words an author understands, said of the file (the sound's name goes before
// it): "plays at 0 Hz, not 4000 to 96000 Hz". Empty for SOUND_ACCEPTED.
std::string soundRefusalText(SoundRefusal refusal, const WavFormat& format);
