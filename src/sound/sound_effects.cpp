// Sound effects by name and by engine event, over the chunk cache of platform/sound_player.
// Called by the script and console command "sound", the attack blocks, start-up (sounds.txt)
// and the menus, battles and dialogue box (events).
#include "sound/sound_effects.hpp"

#include "core/diagnostics.hpp"
#include "core/files.hpp"
#include "core/text.hpp"
#include "platform/sound_player.hpp"
#include "sound/sound_file.hpp"

namespace {

constexpr const char* SOUND_FOLDER = ".\\sounds\\";
constexpr const char* EVENT_SOUNDS_FILE = "sounds.txt";

// More lines than there are events: the rest of a longer file is not read.
constexpr int EVENT_LINES_READ = 1000;

// Without the blanks, tabs and carriage returns around it.
std::string trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The cached entry of a sound, loaded on first use; null (after a diagnostic, where one helps)
// when nothing can play.
SoundChunk* soundNamed(const std::string& name)
{
    if (!platform.audioOpen) return nullptr;  // start-up has already said so
    if (name.empty()) {
        debugPrint("A sound without a name plays nothing");
        return nullptr;
    }
    const std::string path = soundPath(name);
    if (refuseOutsidePath(path)) return nullptr;
    bool firstLook = false;
    std::string refusal;
    SoundChunk* sound = soundChunkFor(name, path, firstLook, refusal);
    if (!sound) debugPrint("Sound " + path + " is not played: too many different sounds are loaded");
    else if (firstLook && !sound->chunk && refusal == soundRefusalText(SOUND_MISSING, {}))
        debugPrint("Sound " + path + " is missing or cannot be played");
    else if (firstLook && !sound->chunk) debugPrint("Sound " + path + " " + refusal + ": it is not played");
    return sound;
}

}  // namespace

int soundEventNamed(const std::string& word)
{
    const std::string lower = toLowerAscii(word);
    for (int event = 0; event < SOUND_EVENT_COUNT; ++event)
        if (lower == SOUND_EVENT_WORDS[event]) return event;
    return -1;
}

std::string soundPath(const std::string& name)
{
    return SOUND_FOLDER + name + ".wav";
}

bool splitSoundLine(const std::string& line, std::string& event, std::string& name)
{
    const std::string text = trimmed(line);
    event.clear();
    name.clear();
    if (text.empty() || text[0] == '#') return false;
    const size_t blank = text.find_first_of(" \t");
    event = text.substr(0, blank);
    if (blank != std::string::npos) name = trimmed(text.substr(blank));
    return true;
}

void loadEventSounds()
{
    for (std::string& name : platform.eventSounds) name.clear();
    FileHandle file = openTextFile(EVENT_SOUNDS_FILE);
    if (file == 0) return;  // no file: the events stay silent
    for (int line = 0; line < EVENT_LINES_READ && !atEndOfFile(file); ++line) {
        std::string event, name;
        if (!splitSoundLine(readTextField(file), event, name)) continue;
        const int which = soundEventNamed(event);
        if (which < 0) {
            debugPrint("Unknown event \"" + event + "\" in " + EVENT_SOUNDS_FILE + " is skipped");
            continue;
        }
        // The last line of an event wins.
        platform.eventSounds[which] = name;
    }
    closeFile(file);
    // Loaded now, so that the first cursor move or typed character reads no file.
    for (const std::string& name : platform.eventSounds)
        if (!name.empty()) soundNamed(name);
}

void playSound(const std::string& name)
{
    if (SoundChunk* sound = soundNamed(name)) soundStart(*sound, -1);
}

void playEventSound(SoundEvent event)
{
    if (event < 0 || event >= SOUND_EVENT_COUNT) return;
    const std::string& name = platform.eventSounds[event];
    if (name.empty() || !platform.audioOpen) return;
    SoundChunk* sound = soundNamed(name);
    if (!sound) return;
    // The typewriter ticks many times a second: each tick cuts the one before instead of
    // taking another channel.
    soundStart(*sound, event == EVENT_TYPEWRITER ? OWN_SOUND_CHANNEL : -1);
}
