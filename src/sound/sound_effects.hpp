// Sound effects: "sounds/NAME.wav" played once over the music, several at a time, and the
// sounds that "sounds.txt" gives to the engine's events. Called by the script's and the
// console's "sound", the attack blocks, start-up, and the places where the events happen.
#pragma once

#include <string>

#include "core/state.hpp"

// The events, in the order of SOUND_EVENT_WORDS; each may name one sound in "sounds.txt".
enum SoundEvent {
    EVENT_CURSOR,      // a menu or battle cursor moves
    EVENT_CONFIRM,     // a choice is taken with space
    EVENT_CANCEL,      // a menu or picker is left with escape or backspace
    EVENT_HIT,         // a blow lands
    EVENT_MISS,        // a blow misses
    EVENT_HEAL,        // hit or magic points are given back
    EVENT_DEFEATED,    // an enemy is defeated
    EVENT_VICTORY,     // a battle is won
    EVENT_LEVELUP,     // a member gains a level
    EVENT_TYPEWRITER,  // the dialogue box types on
};

// The words of "sounds.txt" for the events, by SoundEvent.
inline constexpr const char* SOUND_EVENT_WORDS[SOUND_EVENT_COUNT] = {
    "cursor", "confirm", "cancel", "hit", "miss", "heal", "defeated", "victory", "levelup", "typewriter"};

// The event a word of "sounds.txt" names (letter case does not count), or -1 for none.
int soundEventNamed(const std::string& word);

// The game path of a sound: ".\sounds\" + name + ".wav".
std::string soundPath(const std::string& name);

// Splits one line of "sounds.txt" into its event word and the sound's name (the rest of the
// line without the blanks around it). False for a line that is a note (first character '#').
bool splitSoundLine(const std::string& line, std::string& event, std::string& name);

// Reads "sounds.txt" into platform.eventSounds (a missing file: no event makes a sound) and
// loads the sounds it names. Called once by start-up, after the device has opened.
void loadEventSounds();

// Plays sounds/NAME.wav once over whatever plays. Silent without a device, and for a file that is
// missing or that the sound file reader refuses (which VALE_DEBUG names once, with the reason).
// Changes no game state and takes no time of the game's.
void playSound(const std::string& name);

// Plays the sound that "sounds.txt" gives the event; nothing when it gives none.
void playEventSound(SoundEvent event);
