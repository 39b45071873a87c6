// Background music: the sequencer device and one tune at a time under the alias "mymidifile".
// Called by start-up and shutdown (device) and by the script command "music" (tunes).
#include "sound/music.hpp"

#include "platform/midi_player.hpp"

namespace {

constexpr const char* MUSIC_ALIAS = "mymidifile";

int32_t truth(bool value)
{
    return value ? -1 : 0;
}

}  // namespace

int32_t openMusicDevice()
{
    return truth(midiOpenDevice());
}

int32_t closeMusicDevice()
{
    return truth(midiCloseDevice());
}

int32_t playMusic(const std::string& path)
{
    return truth(midiOpenAndPlay(path, MUSIC_ALIAS));
}

int32_t stopMusic()
{
    return truth(midiStopAndClose(MUSIC_ALIAS));
}
