// Reading a sound file and checking its RIFF/WAVE header by the game's rules before SDL sees it.
// Called by platform/sound_player, check/sound_check and the sound fuzz target.
#include "sound/sound_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

constexpr uint16_t WAV_FORMAT_PCM = 1;
constexpr uint32_t FORMAT_CHUNK_BYTES = 16;  // the fields of a plain PCM "fmt " chunk
constexpr long long MEGABYTE = 1024 * 1024;

// A sound is counted at the higher of its rate and the device's, and a hundredth more: SDL's
// converter changes a rate only by doubling or halving it (a doubled rate may pass the device's
// by up to 100 Hz, as it compares hundreds), so neither what it makes nor its working buffer is
// ever larger than that count.
constexpr unsigned long long MIXED_MARGIN_PARTS = 100;

uint16_t word16(const uint8_t* at)
{
    return static_cast<uint16_t>(at[0] | at[1] << 8);
}

uint32_t word32(const uint8_t* at)
{
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
           static_cast<uint32_t>(at[3]) << 24;
}

void putWord16(uint8_t* at, uint32_t value)
{
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

void putWord32(uint8_t* at, uint32_t value)
{
    putWord16(at, value);
    putWord16(at + 2, value >> 16);
}

bool chunkIs(const uint8_t* at, const char* id)
{
    return std::memcmp(at, id, 4) == 0;
}

// The rules of the "fmt " chunk's fields, in the order an author would fix them.
SoundRefusal formatRefusal(const WavFormat& format)
{
    if (format.formatTag != WAV_FORMAT_PCM) return SOUND_NOT_PCM;
    if (format.channels != 1 && format.channels != 2) return SOUND_BAD_CHANNELS;
    if (format.bits != 8 && format.bits != 16) return SOUND_BAD_BITS;
    if (format.rate < SOUND_RATE_LOWEST || format.rate > SOUND_RATE_HIGHEST) return SOUND_BAD_RATE;
    if (format.blockAlign != format.channels * format.bits / 8) return SOUND_BAD_BLOCK_ALIGN;
    return SOUND_ACCEPTED;
}

// The usual name of a WAV format code, for the words of SOUND_NOT_PCM.
std::string formatName(uint16_t tag)
{
    switch (tag) {
    case 0x0002: return "MS ADPCM";
    case 0x0003: return "floating point";
    case 0x0006: return "A-law";
    case 0x0007: return "mu-law";
    case 0x0011: return "IMA ADPCM";
    case 0x0031: return "GSM";
    case 0x0055: return "MP3";
    case 0xFFFE: return "extensible";
    default: return "";
    }
}

std::string megabytes(long long bytes)
{
    return std::to_string((bytes + MEGABYTE - 1) / MEGABYTE) + " MB";
}

SoundRefusal closeWith(int fd, SoundRefusal refusal)
{
    ::close(fd);
    return refusal;
}

}  // namespace

SoundRefusal readWavHeader(const uint8_t* bytes, size_t size, WavFormat& format)
{
    format = {};
    format.fileBytes = static_cast<long long>(size);
    if (!bytes || size < 12 || !chunkIs(bytes, "RIFF") || !chunkIs(bytes + 8, "WAVE")) return SOUND_NOT_WAVE;
    bool formatRead = false;
    size_t at = 12;  // never past size
    for (int chunk = 0;; ++chunk) {
        if (at == size) return formatRead ? SOUND_NO_DATA : SOUND_NO_FORMAT;
        if (size - at < 8) return SOUND_CHUNK_CUT;
        const uint8_t* header = bytes + at;
        const uint32_t length = word32(header + 4);
        const size_t body = at + 8;
        const size_t left = size - body;
        if (chunkIs(header, "data")) {
            if (!formatRead) return SOUND_NO_FORMAT;
            format.dataOffset = body;
            format.dataDeclared = length;
            format.dataAvailable = left;
            if (length > left) return SOUND_DATA_CUT;
            format.dataBytes = length - length % format.blockAlign;
            return format.dataBytes == 0 ? SOUND_NO_SAMPLES : SOUND_ACCEPTED;
        }
        if (chunk == SOUND_CHUNKS_WALKED) return SOUND_TOO_MANY_CHUNKS;
        if (length > left) return SOUND_CHUNK_CUT;
        // The first "fmt " counts; another one later is skipped like any chunk the game does not use.
        if (chunkIs(header, "fmt ") && !formatRead) {
            formatRead = true;
            format.formatBytes = length;
            if (length < FORMAT_CHUNK_BYTES) return SOUND_FORMAT_SHORT;
            const uint8_t* field = bytes + body;
            format.formatTag = word16(field);
            format.channels = word16(field + 2);
            format.rate = word32(field + 4);
            format.blockAlign = word16(field + 12);
            format.bits = word16(field + 14);
            const SoundRefusal refusal = formatRefusal(format);
            if (refusal != SOUND_ACCEPTED) return refusal;
        }
        // An odd chunk is followed by one pad byte, which the last chunk of a file may leave out.
        at = body + length;
        if (length % 2 == 1 && at < size) ++at;
    }
}

SoundRefusal readSoundFile(const std::string& path, std::vector<uint8_t>& bytes, WavFormat& format)
{
    format = {};
    bytes.clear();
    if (path.empty()) return SOUND_MISSING;
    struct stat info {};
    // A named pipe or a device is refused before it is opened: opening either can wait or act.
    if (::stat(path.c_str(), &info) != 0) return errno == ENOENT || errno == ENOTDIR ? SOUND_MISSING : SOUND_UNREADABLE;
    if (!S_ISREG(info.st_mode)) return SOUND_NOT_PLAIN_FILE;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? SOUND_MISSING : SOUND_UNREADABLE;
    // The kind and size are taken again from the open descriptor: nothing can be swapped in between.
    if (::fstat(fd, &info) != 0) return closeWith(fd, SOUND_UNREADABLE);
    if (!S_ISREG(info.st_mode)) return closeWith(fd, SOUND_NOT_PLAIN_FILE);
    format.fileBytes = static_cast<long long>(info.st_size);
    if (info.st_size > SOUND_FILE_LIMIT) return closeWith(fd, SOUND_FILE_TOO_LARGE);
    // No more than the size measured is read: a file that grows meanwhile is not followed.
    bytes.resize(static_cast<size_t>(info.st_size));
    size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            bytes.clear();
            return closeWith(fd, SOUND_UNREADABLE);
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    bytes.resize(got);
    return readWavHeader(bytes.data(), bytes.size(), format);
}

SoundRefusal measureMixedSound(WavFormat& format, uint32_t rate, int channels, int bytesPerSample)
{
    const unsigned long long frames = format.blockAlign ? format.dataBytes / format.blockAlign : 0;
    const unsigned long long from = format.rate ? format.rate : 1;
    const unsigned long long to = std::max<unsigned long long>(rate, from);
    // At most 16 M frames times a 32-bit rate, times at most 8 channels of 4 bytes: inside 63 bits.
    unsigned long long mixedFrames = (frames * to + from - 1) / from;
    mixedFrames += mixedFrames / MIXED_MARGIN_PARTS + 1;
    const unsigned long long frameBytes =
        static_cast<unsigned long long>(std::clamp(channels, 1, 8)) * static_cast<unsigned long long>(std::clamp(bytesPerSample, 1, 4));
    format.mixedBytes = static_cast<long long>(mixedFrames * frameBytes);
    return format.mixedBytes > SOUND_MIXED_LIMIT ? SOUND_TOO_LONG : SOUND_ACCEPTED;
}

size_t writeCanonicalHeader(std::vector<uint8_t>& bytes, const WavFormat& format)
{
    const size_t start = format.dataOffset - WAV_CANONICAL_HEADER;
    uint8_t* at = bytes.data() + start;
    const uint32_t dataBytes = static_cast<uint32_t>(format.dataBytes);
    std::memcpy(at, "RIFF", 4);
    putWord32(at + 4, static_cast<uint32_t>(WAV_CANONICAL_HEADER - 8) + dataBytes);
    std::memcpy(at + 8, "WAVEfmt ", 8);
    putWord32(at + 16, FORMAT_CHUNK_BYTES);
    putWord16(at + 20, WAV_FORMAT_PCM);
    putWord16(at + 22, format.channels);
    putWord32(at + 24, format.rate);
    putWord32(at + 28, format.rate * format.blockAlign);
    putWord16(at + 32, format.blockAlign);
    putWord16(at + 34, format.bits);
    std::memcpy(at + 36, "data", 4);
    putWord32(at + 40, dataBytes);
    return start;
}

std::string soundRefusalText(SoundRefusal refusal, const WavFormat& format)
{
    const std::string rates = std::to_string(SOUND_RATE_LOWEST) + " to " + std::to_string(SOUND_RATE_HIGHEST) + " Hz";
    switch (refusal) {
    case SOUND_ACCEPTED: return "";
    case SOUND_MISSING: return "does not exist";
    case SOUND_NOT_PLAIN_FILE: return "is not a plain file";
    case SOUND_UNREADABLE: return "cannot be read";
    case SOUND_FILE_TOO_LARGE: return "is larger than " + megabytes(SOUND_FILE_LIMIT) + " or not a plain file";
    case SOUND_NOT_WAVE: return "is not a WAV file the game can play";
    case SOUND_CHUNK_CUT: return "is cut short (a chunk before its samples runs past the end of the file)";
    case SOUND_TOO_MANY_CHUNKS:
        return "has more than " + std::to_string(SOUND_CHUNKS_WALKED) + " chunks before its samples";
    case SOUND_NO_FORMAT: return "has no format chunk (\"fmt \") before its samples";
    case SOUND_FORMAT_SHORT:
        return "has a format chunk of " + std::to_string(format.formatBytes) + " bytes, fewer than the " +
               std::to_string(FORMAT_CHUNK_BYTES) + " a format takes";
    case SOUND_NOT_PCM: {
        const std::string name = formatName(format.formatTag);
        return "is compressed (format " + std::to_string(format.formatTag) + (name.empty() ? "" : ", " + name) +
               "), not plain PCM";
    }
    case SOUND_BAD_BITS: return "has " + std::to_string(format.bits) + " bits a sample, not 8 or 16";
    case SOUND_BAD_CHANNELS:
        return "has " + std::to_string(format.channels) + " channels, not 1 (mono) or 2 (stereo)";
    case SOUND_BAD_RATE: return "plays at " + std::to_string(format.rate) + " Hz, not " + rates;
    case SOUND_BAD_BLOCK_ALIGN:
        return "gives " + std::to_string(format.blockAlign) + " bytes a sample frame, where " +
               std::to_string(format.channels) + " channel" + (format.channels == 1 ? "" : "s") + " of " +
               std::to_string(format.bits) + " bits take" + (format.channels == 1 ? "s " : " ") + std::to_string(format.channels * format.bits / 8);
    case SOUND_NO_DATA: return "has no data chunk (its samples)";
    case SOUND_DATA_CUT:
        return "is cut short (its data chunk gives " + std::to_string(format.dataDeclared) + " bytes of samples and " +
               std::to_string(format.dataAvailable) + " follow)";
    case SOUND_NO_SAMPLES: return "holds no samples";
    case SOUND_TOO_LONG:
        return "would take " + megabytes(format.mixedBytes) + " once converted for the sound device, more than the " +
               megabytes(SOUND_MIXED_LIMIT) + " a sound may take";
    case SOUND_CACHE_FULL:
        return "does not fit (with its " + megabytes(format.mixedBytes) + " the sounds loaded would take more than " +
               megabytes(SOUND_CACHE_BYTES_LIMIT) + ")";
    case SOUND_NOT_DECODED: return "cannot be decoded by the mixer";
    }
    return "";
}
