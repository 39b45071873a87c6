// SDL_mixer back-end of the music layer: device, one open tune, its alias, and the game's own
// sequencer for MIDI tunes that loop. Called by sound/music.cpp; the state lives in platform
// (core/state.hpp).
#include "platform/midi_player.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>
#include <vector>

#if !defined(__EMSCRIPTEN__)
#include <dlfcn.h>
#endif

#include "core/state.hpp"
#include "platform/paths.hpp"
#include "platform/sound_player.hpp"

namespace {

constexpr int OUTPUT_BUFFER_SAMPLES = 2048;

#if defined(__EMSCRIPTEN__)
// A browser plays no MIDI: the web build renders every tune at build time, with the same
// soundfont, into an Ogg file of the same name beside it (music/title.mid is also music/title.ogg),
// and that is what plays, under the same rules of playing once or over and over. A tune that
// loops plays music/title.loop.ogg, which ends where the track ends, without the ring-out after it.
void chooseSoundfont() {}

std::string tuneFile(const std::string& name, bool looped)
{
    const size_t dot = name.find_last_of('.');
    const size_t slash = name.find_last_of('/');
    const bool midi = dot != std::string::npos && (slash == std::string::npos || dot > slash) &&
                      (name.compare(dot, std::string::npos, ".mid") == 0 || name.compare(dot, std::string::npos, ".MID") == 0);
    if (!midi) return name;
    const std::string loop = name.substr(0, dot) + ".loop.ogg";
    return looped && openableAsFile(loop) ? loop : name.substr(0, dot) + ".ogg";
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

std::string tuneFile(const std::string& name, bool)
{
    return name;
}
#endif

#if defined(__EMSCRIPTEN__)
bool startLoopedTune(const std::string&)
{
    return false;
}

void freeLoopedTune() {}
#else
// SDL_mixer's MIDI player is FluidSynth's, and FluidSynth waits at the end of a file until every
// voice has died away and then two seconds more before it calls the file done; only then does
// SDL_mixer start a loop again. That is a hole of two seconds or more in every loop. So a MIDI
// tune that loops is played here instead: the same library's synthesizer, fed to SDL_mixer's music
// hook, and a file player on it that plays the file once; the moment that player reaches the
// file's last tick (its end of track) a new one starts the file again on the same synthesizer,
// while the last notes still ring. The library is the one SDL_mixer itself is built on, found at
// run time: where it is not there, SDL_mixer loops the tune as before.
struct FluidApi {
    void* (*newSettings)();
    void (*deleteSettings)(void*);
    int (*settingsSetnum)(void*, const char*, double);
    void* (*newSynth)(void*);
    void (*deleteSynth)(void*);
    int (*synthSfload)(void*, const char*, int);
    int (*synthWriteS16)(void*, int, void*, int, int, void*, int, int);
    void* (*newPlayer)(void*);
    void (*deletePlayer)(void*);
    int (*playerAddMem)(void*, const void*, size_t);
    int (*playerPlay)(void*);
    int (*playerStop)(void*);
    int (*playerGetCurrentTick)(void*);
    int (*playerGetTotalTicks)(void*);
};

// The library's name on the systems the game builds on (Debian's libfluidsynth3).
constexpr const char* FLUID_LIBRARY = "libfluidsynth.so.3";

// The synthesizer's loudness. SDL_mixer's own player sets the library's gain from the music volume
// (the tunes that play once); this matches it, measured through the disk audio driver.
constexpr double LOOP_GAIN = 0.8;

// The sequencer looks at the file's position after every this many sample frames: the loop comes
// back within about a millisecond and a half of the end of the track.
constexpr int LOOP_STEP_FRAMES = 64;

}  // namespace

struct LoopedTune {
    void* library;
    FluidApi api;
    void* settings;
    void* synth;
    void* player;  // the pass now playing; null once a new pass could not start
    std::vector<char> file;
};

namespace {

bool findFluidApi(void* library, FluidApi& api)
{
    struct Entry {
        const char* name;
        void** slot;
    };
    const Entry entries[] = {
        {"new_fluid_settings", reinterpret_cast<void**>(&api.newSettings)},
        {"delete_fluid_settings", reinterpret_cast<void**>(&api.deleteSettings)},
        {"fluid_settings_setnum", reinterpret_cast<void**>(&api.settingsSetnum)},
        {"new_fluid_synth", reinterpret_cast<void**>(&api.newSynth)},
        {"delete_fluid_synth", reinterpret_cast<void**>(&api.deleteSynth)},
        {"fluid_synth_sfload", reinterpret_cast<void**>(&api.synthSfload)},
        {"fluid_synth_write_s16", reinterpret_cast<void**>(&api.synthWriteS16)},
        {"new_fluid_player", reinterpret_cast<void**>(&api.newPlayer)},
        {"delete_fluid_player", reinterpret_cast<void**>(&api.deletePlayer)},
        {"fluid_player_add_mem", reinterpret_cast<void**>(&api.playerAddMem)},
        {"fluid_player_play", reinterpret_cast<void**>(&api.playerPlay)},
        {"fluid_player_stop", reinterpret_cast<void**>(&api.playerStop)},
        {"fluid_player_get_current_tick", reinterpret_cast<void**>(&api.playerGetCurrentTick)},
        {"fluid_player_get_total_ticks", reinterpret_cast<void**>(&api.playerGetTotalTicks)},
    };
    for (const Entry& e : entries) {
        *e.slot = dlsym(library, e.name);
        if (!*e.slot) return false;
    }
    return true;
}

// The first soundfont of SDL_mixer's list (chooseSoundfont set it) that is a file.
std::string loopSoundfont()
{
    const char* list = Mix_GetSoundFonts();
    std::string fonts = list ? list : "";
    size_t start = 0;
    while (start <= fonts.size()) {
        size_t end = fonts.find(';', start);
        if (end == std::string::npos) end = fonts.size();
        const std::string font = fonts.substr(start, end - start);
        std::error_code ignored;
        if (!font.empty() && std::filesystem::is_regular_file(font, ignored)) return font;
        start = end + 1;
    }
    return "";
}

bool isMidiFile(const std::vector<char>& bytes)
{
    return bytes.size() >= 14 && std::equal(bytes.begin(), bytes.begin() + 4, "MThd");
}

void endPass(LoopedTune& tune)
{
    if (!tune.player) return;
    tune.api.playerStop(tune.player);
    tune.api.deletePlayer(tune.player);
    tune.player = nullptr;
}

// A new file player on the tune's synthesizer, playing the file from its first tick at the
// synthesizer's next step. False, with no player, when the library refuses.
bool startPass(LoopedTune& tune)
{
    tune.player = tune.api.newPlayer(tune.synth);
    if (!tune.player) return false;
    if (tune.api.playerAddMem(tune.player, tune.file.data(), tune.file.size()) == 0 && tune.api.playerPlay(tune.player) == 0)
        return true;
    endPass(tune);
    return false;
}

// Runs on the audio thread, under SDL's audio lock: renders the synthesizer into the device's
// buffer (which the sound effects are then mixed over) and starts the file again at its last tick.
void mixLoopedTune(void* data, Uint8* stream, int length)
{
    LoopedTune& tune = *static_cast<LoopedTune*>(data);
    int16_t* out = reinterpret_cast<int16_t*>(stream);
    int frames = length / 4;
    while (frames > 0) {
        const int step = std::min(frames, LOOP_STEP_FRAMES);
        tune.api.synthWriteS16(tune.synth, step, out, 0, 2, out, 1, 2);
        out += 2 * step;
        frames -= step;
        if (!tune.player) continue;
        // The length is known once the player has read the file, at its first step; a file it
        // cannot read has none and plays silence once, never again.
        const int last = tune.api.playerGetTotalTicks(tune.player);
        if (last > 0 && tune.api.playerGetCurrentTick(tune.player) >= last) {
            endPass(tune);
            startPass(tune);
        }
    }
}

void deleteLoopedTune(LoopedTune* tune)
{
    endPass(*tune);
    if (tune->synth) tune->api.deleteSynth(tune->synth);
    if (tune->settings) tune->api.deleteSettings(tune->settings);
    if (tune->library) dlclose(tune->library);
    delete tune;
}

// Starts the MIDI file `name` looping through the game's sequencer. False, with nothing started,
// where the file is no MIDI file, the device is not 16-bit stereo, or the library or a soundfont
// is missing: the caller then lets SDL_mixer play it.
bool startLoopedTune(const std::string& name)
{
    int rate = 0, channels = 0;
    Uint16 format = 0;
    if (Mix_QuerySpec(&rate, &format, &channels) == 0 || format != AUDIO_S16SYS || channels != 2) return false;
    std::ifstream in(name, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!isMidiFile(bytes)) return false;
    const std::string font = loopSoundfont();
    if (font.empty()) return false;

    LoopedTune* tune = new LoopedTune{};
    tune->library = dlopen(FLUID_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    bool ready = tune->library && findFluidApi(tune->library, tune->api);
    if (ready) tune->settings = tune->api.newSettings();
    if (tune->settings) {
        tune->api.settingsSetnum(tune->settings, "synth.sample-rate", rate);
        tune->api.settingsSetnum(tune->settings, "synth.gain", LOOP_GAIN);
        tune->synth = tune->api.newSynth(tune->settings);
    }
    ready = tune->synth && tune->api.synthSfload(tune->synth, font.c_str(), 1) >= 0;
    tune->file = std::move(bytes);
    if (!ready || !startPass(*tune)) {
        deleteLoopedTune(tune);
        return false;
    }
    platform.loopedTune = tune;
    Mix_HookMusic(mixLoopedTune, tune);
    return true;
}

void freeLoopedTune()
{
    if (!platform.loopedTune) return;
    // Once the hook is taken back (under the audio lock) the audio thread no longer reads the tune.
    Mix_HookMusic(nullptr, nullptr);
    deleteLoopedTune(platform.loopedTune);
    platform.loopedTune = nullptr;
}
#endif

void freeOpenTune()
{
    freeLoopedTune();
    if (platform.openTune) {
        Mix_HaltMusic();
        Mix_FreeMusic(platform.openTune);
    }
    platform.openTune = nullptr;
    platform.openTuneAlias.clear();
    platform.openTuneLoops = 0;
}

bool tuneIsOpen()
{
    return platform.openTune || platform.loopedTune;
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
    if (tuneIsOpen()) freeOpenTune();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    platform.audioOpen = false;
    return true;
}

bool midiOpenAndPlay(const std::string& path, const std::string& alias, int loops)
{
    if (!platform.audioOpen || tuneIsOpen()) return false;
    const std::string name = tuneFile(platformPath(path), loops == -1);
    if (loops == -1 && openableAsFile(name) && startLoopedTune(name)) {
        platform.openTuneAlias = alias;
        platform.openTuneLoops = -1;
        return true;
    }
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
    if (!tuneIsOpen() || alias != platform.openTuneAlias) return false;
    freeOpenTune();
    return true;
}

bool midiPlaying()
{
    return platform.loopedTune || (platform.openTune && Mix_PlayingMusic());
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
