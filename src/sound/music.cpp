// Background music: the sequencer device and one tune at a time under the alias "mymidifile".
// Called by start-up and shutdown (device) and by the script commands "music" and "musicloop"
// (tunes).
#include "sound/music.hpp"

#include "platform/midi_player.hpp"
#include "platform/sound_player.hpp"

namespace {

constexpr const char* MUSIC_ALIAS = "mymidifile";

int32_t truth(bool value)
{
    return value ? -1 : 0;
}

}  // namespace

int32_t openMusicDevice()
{
    if (!midiOpenDevice()) return 0;
    soundOpenChannels();
    return -1;
}

int32_t closeMusicDevice()
{
    soundFreeAll();
    return truth(midiCloseDevice());
}

int32_t playMusic(const std::string& path)
{
    return truth(midiOpenAndPlay(path, MUSIC_ALIAS));
}

int32_t loopMusic(const std::string& path)
{
    return truth(midiOpenAndPlay(path, MUSIC_ALIAS, -1));
}

int32_t stopMusic()
{
    return truth(midiStopAndClose(MUSIC_ALIAS));
}
