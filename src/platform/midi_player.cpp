// SDL_mixer back-end of the music layer: device, one open tune, its alias.
// Called by sound/music.cpp; the state lives in platform (core/state.hpp).
#include "platform/midi_player.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "core/state.hpp"
#include "platform/paths.hpp"
#include "platform/sound_player.hpp"

namespace {

constexpr int OUTPUT_BUFFER_SAMPLES = 2048;

#if defined(__EMSCRIPTEN__)
// A browser plays no MIDI: the web build renders every tune at build time, with the same
// soundfont, into an Ogg file of the same name beside it (music/title.mid is also music/title.ogg),
// and that is what plays, under the same rules of playing once or over and over.
void chooseSoundfont() {}

std::string tuneFile(const std::string& name)
{
    const size_t dot = name.find_last_of('.');
    const size_t slash = name.find_last_of('/');
    const bool midi = dot != std::string::npos && (slash == std::string::npos || dot > slash) &&
                      (name.compare(dot, std::string::npos, ".mid") == 0 || name.compare(dot, std::string::npos, ".MID") == 0);
    return midi ? name.substr(0, dot) + ".ogg" : name;
}
#else
// Debian's General MIDI soundfont (package timgm6mb-soundfont), about 6 MB. SDL_mixer hands MIDI
// files to its FluidSynth player, which loads the whole font for every tune it opens.
constexpr const char* GM_SOUNDFONT = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// Debian's SDL_mixer reads no SDL_SOUNDFONTS of its own accord: the first Mix_Init names the
// system's "default-GM.sf3" alternative, and from then on that list wins over the environment
// unless SDL_FORCE_SOUNDFONTS is 1. Where the alternative is a large font (FluidR3 is 148 MB), the
// game would hold it all. So the list is handed to SDL_mixer itself, before any tune is opened: the
// player's own SDL_SOUNDFONTS when set, otherwise GM_SOUNDFONT where it is installed; with neither,
// SDL_mixer keeps its own choice.
void chooseSoundfont()
{
    const char* own = std::getenv("SDL_SOUNDFONTS");
    if (own && *own) {
        Mix_SetSoundFonts(own);
        return;
    }
    std::error_code ignored;
    if (std::filesystem::is_regular_file(GM_SOUNDFONT, ignored)) Mix_SetSoundFonts(GM_SOUNDFONT);
}

std::string tuneFile(const std::string& name)
{
    return name;
}
#endif

void freeOpenTune()
{
    Mix_HaltMusic();
    Mix_FreeMusic(platform.openTune);
    platform.openTune = nullptr;
    platform.openTuneAlias.clear();
    platform.openTuneLoops = 0;
}

}  // namespace

bool midiOpenDevice()
{
    if (platform.audioOpen) return false;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) < 0) return false;
    chooseSoundfont();
    if (Mix_OpenAudio(SOUND_DEVICE_RATE, AUDIO_S16SYS, SOUND_DEVICE_CHANNELS, OUTPUT_BUFFER_SAMPLES) < 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    platform.audioOpen = true;
    return true;
}

bool midiCloseDevice()
{
    if (!platform.audioOpen) return false;
    if (platform.openTune) freeOpenTune();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    platform.audioOpen = false;
    return true;
}

bool midiOpenAndPlay(const std::string& path, const std::string& alias, int loops)
{
    if (!platform.audioOpen || platform.openTune) return false;
    const std::string name = tuneFile(platformPath(path));
    Mix_Music* tune = openableAsFile(name) ? Mix_LoadMUS(name.c_str()) : nullptr;
    if (!tune) return false;
    platform.openTune = tune;
    platform.openTuneAlias = alias;
    // Played once unless asked otherwise: a tune that ends leaves silence until the next one.
    // Any loop count but -1 plays once.
    platform.openTuneLoops = loops == -1 ? -1 : 0;
    return Mix_PlayMusic(tune, platform.openTuneLoops) == 0;
}

bool midiStopAndClose(const std::string& alias)
{
    if (!platform.openTune || alias != platform.openTuneAlias) return false;
    freeOpenTune();
    return true;
}

// GCC tells of AddressSanitizer with __SANITIZE_ADDRESS__, clang through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define VALE_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VALE_ADDRESS_SANITIZER 1
#endif
#endif

#if defined(VALE_ADDRESS_SANITIZER)
// Leak checking skips SDL_mixer: its FluidSynth loader keeps no pointer to the copy of each MIDI
// file it reads (a few kilobytes per tune), which only the library itself could free.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libSDL_mixer-1.2.so\n";
}
#endif
