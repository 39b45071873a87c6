// The sound-effect back-end: SDL_mixer chunks loaded once by name and mixed on channels over the
// music. Called by sound/sound_effects.cpp and sound/music.cpp; the cache lives in platform
// (core/state.hpp).
#pragma once

#include <string>

#include "core/state.hpp"

// The channel kept for sounds that cut their own previous play (the typewriter's tick); every
// other sound takes the first free channel of the rest.
constexpr int OWN_SOUND_CHANNEL = 0;

// The largest sound file loaded: a minute of CD-quality stereo is about 10 MB, and a sound
// effect is a second or two. A larger file is not read (a sound is decoded whole into memory).
constexpr long long SOUND_FILE_LIMIT = 16LL * 1024 * 1024;

// True for a plain file (this system's path) of at most SOUND_FILE_LIMIT bytes.
bool loadableSound(const std::string& file);

// Makes the mixing channels ready once the device is open. Fails when it is not.
bool soundOpenChannels();

// The cached sound of that name, loading the file at path (a game path) the first time; a file
// that is missing or no sound is remembered as a null chunk, so it is looked for only once.
// Null when the device is not open or the cache is full. firstLook tells that this call made
// the entry.
SoundChunk* soundChunkFor(const std::string& name, const std::string& path, bool& firstLook);

// Starts the chunk once, on `channel` (which stops what that channel played) or, with -1, on the
// first free channel. False, playing nothing, when the entry has no chunk or no channel is free.
bool soundStart(SoundChunk& sound, int channel);

// Stops every sound and frees every chunk of the cache. Called before the device closes.
void soundFreeAll();
