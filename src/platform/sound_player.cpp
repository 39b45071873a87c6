// SDL_mixer chunks of the sound effects: the cache by name, the channels they play on.
// Called by the sound layer (sound/); the state lives in platform (core/state.hpp).
#include "platform/sound_player.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <vector>

#include "platform/paths.hpp"
#include "sound/sound_file.hpp"

namespace {

// Channels mixed at once: one kept for the typewriter, the others for everything else. Sounds
// asked for while all are busy are skipped.
constexpr int SOUND_CHANNELS = 16;

// Distinct sound names kept loaded. Content names a few dozen at most; a script that names
// ever new ones (each a file to read) plays nothing more once this many are cached.
constexpr size_t SOUND_CACHE_LIMIT = 256;

// What the device mixes: SDL_mixer says, on a machine where it can. The browser's mixer cannot
// tell, and plays what the game asked for.
struct DeviceFormat {
    uint32_t rate;
    int channels;
    int bytesPerSample;
};

DeviceFormat deviceFormat()
{
#if defined(__EMSCRIPTEN__)
    return {SOUND_DEVICE_RATE, SOUND_DEVICE_CHANNELS, SOUND_DEVICE_BYTES_PER_SAMPLE};
#else
    int rate = 0, channels = 0;
    Uint16 sampleFormat = 0;
    if (Mix_QuerySpec(&rate, &sampleFormat, &channels) == 0 || rate <= 0 || channels <= 0)
        return {SOUND_DEVICE_RATE, SOUND_DEVICE_CHANNELS, SOUND_DEVICE_BYTES_PER_SAMPLE};
    return {static_cast<uint32_t>(rate), channels, (sampleFormat & 0xFF) / 8};
#endif
}

}  // namespace

bool soundOpenChannels()
{
    if (!platform.audioOpen) return false;
    Mix_AllocateChannels(SOUND_CHANNELS);
    Mix_ReserveChannels(OWN_SOUND_CHANNEL + 1);
    return true;
}

SoundChunk* soundChunkFor(const std::string& name, const std::string& path, bool& firstLook, std::string& refusal)
{
    firstLook = false;
    refusal.clear();
    if (!platform.audioOpen) return nullptr;
    for (SoundChunk& sound : platform.soundChunks)
        if (sound.name == name) return &sound;
    if (platform.soundChunks.size() >= SOUND_CACHE_LIMIT) return nullptr;
    firstLook = true;
    SoundChunk entry{name, nullptr, 0, 0};
    std::vector<uint8_t> bytes;
    WavFormat format{};
    SoundRefusal why = readSoundFile(platformPath(path), bytes, format);
    if (why == SOUND_ACCEPTED) {
        const DeviceFormat device = deviceFormat();
        why = measureMixedSound(format, device.rate, device.channels, device.bytesPerSample);
    }
    if (why == SOUND_ACCEPTED) {
        for (const SoundChunk& sound : platform.soundChunks) format.cacheBytes += sound.bytes;
        if (format.cacheBytes + format.mixedBytes > SOUND_CACHE_BYTES_LIMIT) why = SOUND_CACHE_FULL;
    }
    if (why == SOUND_ACCEPTED) {
        // SDL reads a plain header of the checked fields and the samples, never the file's own
        // chunks.
        const size_t start = writeCanonicalHeader(bytes, format);
        SDL_RWops* samples = SDL_RWFromConstMem(bytes.data() + start, static_cast<int>(WAV_CANONICAL_HEADER + format.dataBytes));
        entry.chunk = samples ? Mix_LoadWAV_RW(samples, 1) : nullptr;
        if (entry.chunk) entry.bytes = format.mixedBytes;
        else why = SOUND_NOT_DECODED;
    }
    refusal = soundRefusalText(why, format);
    platform.soundChunks.push_back(entry);
    return &platform.soundChunks.back();
}

bool soundStart(SoundChunk& sound, int channel)
{
    if (!platform.audioOpen || !sound.chunk) return false;
    if (Mix_PlayChannel(channel, sound.chunk, 0) < 0) return false;
    ++sound.plays;
    return true;
}

void soundFreeAll()
{
    if (platform.audioOpen) Mix_HaltChannel(-1);
    for (SoundChunk& sound : platform.soundChunks)
        if (sound.chunk) Mix_FreeChunk(sound.chunk);
    platform.soundChunks.clear();
}
