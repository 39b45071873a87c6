// SDL_mixer chunks of the sound effects: the cache by name, the channels they play on.
// Called by the sound layer (sound/); the state lives in platform (core/state.hpp).
#include "platform/sound_player.hpp"

#include <SDL.h>
#include <SDL_mixer.h>
#include <sys/stat.h>

#include "platform/paths.hpp"

namespace {

// Channels mixed at once: one kept for the typewriter, the others for everything else. Sounds
// asked for while all are busy are skipped.
constexpr int SOUND_CHANNELS = 16;

// Distinct sound names kept loaded. Content names a few dozen at most; a script that names
// ever new ones (each a file to read) plays nothing more once this many are cached.
constexpr size_t SOUND_CACHE_LIMIT = 256;

}  // namespace

bool loadableSound(const std::string& file)
{
    struct stat info{};
    return !file.empty() && ::stat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           info.st_size <= SOUND_FILE_LIMIT;
}

bool soundOpenChannels()
{
    if (!platform.audioOpen) return false;
    Mix_AllocateChannels(SOUND_CHANNELS);
    Mix_ReserveChannels(OWN_SOUND_CHANNEL + 1);
    return true;
}

SoundChunk* soundChunkFor(const std::string& name, const std::string& path, bool& firstLook)
{
    firstLook = false;
    if (!platform.audioOpen) return nullptr;
    for (SoundChunk& sound : platform.soundChunks)
        if (sound.name == name) return &sound;
    if (platform.soundChunks.size() >= SOUND_CACHE_LIMIT) return nullptr;
    const std::string file = platformPath(path);
    Mix_Chunk* chunk = loadableSound(file) ? Mix_LoadWAV(file.c_str()) : nullptr;
    platform.soundChunks.push_back({name, chunk, 0});
    firstLook = true;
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
