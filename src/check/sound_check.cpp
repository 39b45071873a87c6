// Checks of the sound effects: "sounds.txt" read line by line as start-up reads it, and the
// files the sound lines name. Called by checkGameFolder and the script and block checks.
#include "check/sound_check.hpp"

#include <vector>

#include "platform/paths.hpp"
#include "platform/sound_player.hpp"
#include "sound/sound_effects.hpp"
#include "sound/sound_file.hpp"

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
    const std::string shown = "sound " + quoted(reportName(path)) + " ";
    std::vector<uint8_t> bytes;
    WavFormat format{};
    // Read as the game reads it, and measured against the device format the game asks for.
    SoundRefusal refusal = readSoundFile(platformPath(path), bytes, format);
    if (refusal == SOUND_ACCEPTED)
        refusal = measureMixedSound(format, SOUND_DEVICE_RATE, SOUND_DEVICE_CHANNELS, SOUND_DEVICE_BYTES_PER_SAMPLE);
    const std::string reason = soundRefusalText(refusal, format);
    switch (refusal) {
    case SOUND_ACCEPTED: return;
    // Nothing of the file is there to load, or the words already say that the game cannot play it.
    case SOUND_MISSING:
    case SOUND_NOT_WAVE: addError(findings, file, line, shown + reason + ": " + what + " plays nothing"); return;
    default: addError(findings, file, line, shown + reason + ": the game does not load it and " + what + " plays nothing");
    }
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
