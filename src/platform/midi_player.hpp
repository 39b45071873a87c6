// The music back-end: SDL_mixer playing MIDI files through a General MIDI soundfont, one tune
// at a time under one alias; in a web page, the same tunes rendered at build time as Ogg files.
// Called by sound/music.cpp only. Each returns true on success.
#pragma once

#include <string>

// Opens the audio device. Without a sound device this fails and changes nothing else: every
// later operation then fails quietly and the game goes on in silence.
bool midiOpenDevice();

// Closes the device, first stopping and freeing an open tune. Fails when the device is not open.
bool midiCloseDevice();

// Opens the tune file (a game path) under the alias and plays it once, or over and over when
// loops is -1 (SDL_mixer's loop count): a MIDI tune then comes back to its start at its end of
// track, without waiting for its last notes to die away. Fails, without touching what plays now, when the device
// is not open, the alias already names a tune, or the file is missing or not a tune.
bool midiOpenAndPlay(const std::string& path, const std::string& alias, int loops = 0);

// Stops the tune open under the alias and frees it. Fails without effect when none is open.
bool midiStopAndClose(const std::string& alias);

// True while a tune plays: one played once until it ends, one that loops until it is stopped.
bool midiPlaying();
