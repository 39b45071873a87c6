// The checker's reading of the sound effects: "sounds.txt" (the engine events' sounds) and the
// sound files that lines of "script1" and "battles1.jss" name. Called by content_check,
// script_check and battle_check.
#pragma once

#include <cstdint>
#include <string>

#include "check/check_report.hpp"

// An error at file:line when sounds/NAME.wav is missing, is not a plain file, or is refused by the
// game's own sound file reader (sound/sound_file), with the reason: what plays it plays nothing.
// `what` says what would have played it ("this line", "the event hit").
void checkSoundFile(CheckFindings& findings, const std::string& file, int32_t line, const std::string& name,
                    const std::string& what);

// Checks the optional "sounds.txt": each line an event the engine knows and a sound that exists.
void checkEventSounds(CheckFindings& findings);
