// Commands that present a scene: dialogue pages, pictures, blank frames, weather, night, timed
// waits, music and sounds. The executor's command table and the developer console call them.
#pragma once

#include <cstdint>
#include <string>

#include "script/executor.hpp"

// Shows a whole-screen picture at the top-left corner and presents it. A missing picture ends the
// game inside loadImage.
void showPicture(const std::string& path);

// frames + 1 presented frames (none when frames is below 0), each on the bare background colour
// when r + g + b is below 0, else over the screen as it stands.
void blankScreenFor(int32_t r, int32_t g, int32_t b, int32_t frames);

// Leaves its last page in execution.dialogueLines.
void commandParagraph(const std::string& line, Execution& execution);
void commandTxtsleep(const std::string& line, Execution& execution);
void commandFulsp(const std::string& line, Execution& execution);
void commandPscrl(const std::string& line, Execution& execution);
void commandRain(const std::string& line, Execution& execution);
void commandSnow(const std::string& line, Execution& execution);
// Clears the falling particles too, except at the console.
void commandNorain(const std::string& line, Execution& execution);
void commandNight(const std::string& line, Execution& execution);
void commandDay(const std::string& line, Execution& execution);
void commandObjectshadows(const std::string& line, Execution& execution);
// Neither draws nor takes events while it waits; the console counts from a whole second. With a
// third word "key" (`pause N key`) it reads the keys while it waits and a press ends it.
void commandPause(const std::string& line, Execution& execution);
void commandMusic(const std::string& line, Execution& execution);
// As music, but the tune plays over and over until the next music command.
void commandMusicloop(const std::string& line, Execution& execution);
// Plays sounds/NAME.wav once over the music; the rest of the line is the name.
void commandSound(const std::string& line, Execution& execution);
// gradient, stpal and sleep take their arguments and change nothing.
void commandNothing(const std::string& line, Execution& execution);
