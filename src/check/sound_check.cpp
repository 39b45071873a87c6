// Checks of the sound effects: "sounds.txt" read line by line as start-up reads it, and the
// files the sound lines name. Called by checkGameFolder and the script and block checks.
#include "check/sound_check.hpp"

#include <SDL.h>

#include "platform/sound_player.hpp"
#include "sound/sound_effects.hpp"

namespace {

const char* const EVENT_SOUNDS_FILE = "sounds.txt";

std::string eventWords()
{
    std::string words;
    for (const char* word : SOUND_EVENT_WORDS) words += (words.empty() ? "" : ", ") + std::string(word);
    return words;
}

}  // namespace

void checkSoundFile(CheckFindings& findings, const std::string& file, int32_t line, const std::string& name,
                    const std::string& what)
{
    if (name.empty()) {
        addError(findings, file, line, "no sound is named: " + what + " plays nothing");
        return;
    }
    const std::string path = soundPath(name);
    const std::string shown = quoted(reportName(path));
    if (!gameFileExists(path)) {
        addError(findings, file, line, "sound " + shown + " does not exist: " + what + " plays nothing");
        return;
    }
    if (!loadableSound(reportName(path))) {
        addError(findings, file, line,
                 "sound " + shown + " is larger than " + std::to_string(SOUND_FILE_LIMIT / (1024 * 1024)) +
                     " MB or not a plain file: the game does not load it and " + what + " plays nothing");
        return;
    }
    SDL_AudioSpec format {};
    Uint8* samples = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(reportName(path).c_str(), &format, &samples, &length)) {
        addError(findings, file, line, "sound " + shown + " is not a WAV file the game can play: " + what + " plays nothing");
        return;
    }
    SDL_FreeWAV(samples);
}

// An unknown event is a warning: the game skips that line and every other line still works (a
// misspelt event only leaves that event silent). A missing sound is an error, as a missing tune
// of "music" is: the author named a file the game folder does not hold.
void checkEventSounds(CheckFindings& findings)
{
    FieldReader file;
    openFieldReader(file, EVENT_SOUNDS_FILE, false, findings);
    if (file.state != CHECKED_FILE_OPEN) return;  // no file: no event makes a sound
    FieldAt field;
    while (nextField(file, field)) {
        std::string event, name;
        if (!splitSoundLine(field.text, event, name)) continue;
        if (soundEventNamed(event) < 0) {
            addWarning(findings, EVENT_SOUNDS_FILE, field.line,
                       "unknown event " + quoted(event) + " is skipped (the events: " + eventWords() + ")");
            continue;
        }
        if (name.empty()) {
            addWarning(findings, EVENT_SOUNDS_FILE, field.line, "the event " + event + " names no sound: it stays silent");
            continue;
        }
        checkSoundFile(findings, EVENT_SOUNDS_FILE, field.line, name, "the event " + event);
    }
    closeFieldReader(file);
}
