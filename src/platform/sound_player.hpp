// The sound-effect back-end: SDL_mixer chunks loaded once by name and mixed on channels over the
// music. Called by sound/sound_effects.cpp and sound/music.cpp; the cache lives in platform
// (core/state.hpp).
#pragma once

#include <string>

#include "core/state.hpp"

// The channel kept for sounds that cut their own previous play (the typewriter's tick); every
// other sound takes the first free channel of the rest.
constexpr int OWN_SOUND_CHANNEL = 0;

// The format the game asks the audio device for (platform/midi_player opens it): 16-bit samples
// at this rate and with these channels. Sounds are converted to what the device gives; the
// checker measures them against this.
constexpr int SOUND_DEVICE_RATE = 44100;
constexpr int SOUND_DEVICE_CHANNELS = 2;
constexpr int SOUND_DEVICE_BYTES_PER_SAMPLE = 2;

// Makes the mixing channels ready once the device is open. Fails when it is not.
bool soundOpenChannels();

// The cached sound of that name, loading the file at path (a game path) the first time through
// the sound file reader (sound/sound_file): a file that is missing or refused by its rules is
// remembered as a null chunk, so it is looked for only once, and `refusal` says why in words
// (empty when it loaded). A sound that would pass SOUND_CACHE_BYTES_LIMIT with those loaded
// before is refused too. Null when the device is not open or the cache is full. firstLook tells
// that this call made the entry.
SoundChunk* soundChunkFor(const std::string& name, const std::string& path, bool& firstLook, std::string& refusal);

// Starts the chunk once, on `channel` (which stops what that channel played) or, with -1, on the
// first free channel. False, playing nothing, when the entry has no chunk or no channel is free.
bool soundStart(SoundChunk& sound, int channel);

// Stops every sound and frees every chunk of the cache. Called before the device closes.
void soundFreeAll();
