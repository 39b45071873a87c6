// "config.cfg": the screen's mode and the words a game opts into, read into a plain record that
// keeps each value's line, and applied to the game's tables. Called by start-up (initDisplay),
// which applies what it read, and by the content checker, which judges it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/field_lines.hpp"

inline constexpr const char* CONFIG_FILE = "config.cfg";

// The mode the game takes when the file is missing or gives neither width nor height.
constexpr int32_t DEFAULT_SCREEN_WIDTH = 640;
constexpr int32_t DEFAULT_SCREEN_HEIGHT = 480;
constexpr int32_t DEFAULT_SCREEN_DEPTH = 32;
// "scale, N" enlarges the window N times within these; any other N shows the picture as it is.
constexpr int32_t MIN_WINDOW_SCALE = 1;
constexpr int32_t MAX_WINDOW_SCALE = 4;

// The numbers of the mode, each a key with the value after it.
enum ConfigModeNumber { CONFIG_XRES, CONFIG_YRES, CONFIG_DEPTH, CONFIG_SCALE, CONFIG_MODE_NUMBERS };
extern const char* const CONFIG_MODE_NUMBER_WORDS[CONFIG_MODE_NUMBERS];

// A flag key (no value after it) and the SDL 1.2 bits it adds to the mode.
struct ConfigModeFlag {
    const char* word;
    uint32_t bits;
};
constexpr int CONFIG_MODE_FLAG_COUNT = 6;
extern const ConfigModeFlag CONFIG_MODE_FLAGS[CONFIG_MODE_FLAG_COUNT];

// A word a game opts into, with the value after it: the game takes a value from low to high as
// it stands and 0, the base rule, for any other. A switch is the row of 1 to 1, kept as on or off.
struct ConfigAddition {
    const char* word;
    int32_t low, high;
    bool* switchOn;   // a switch's table, or nullptr
    int32_t* number;  // a number's table, or nullptr
    // How the checker speaks of it: the values it takes, and what any other value means.
    const char* wanted;
    const char* leftOff;
    bool zeroWritten;   // 0 is a value an author writes (a switch's off), not a mistake
    bool wholeWritten;  // a value not written as the whole number the game reads is a mistake
};
constexpr int CONFIG_ADDITION_COUNT = 13;
extern const ConfigAddition CONFIG_ADDITIONS[CONFIG_ADDITION_COUNT];

enum ConfigKeyKind { CONFIG_KEY_UNKNOWN, CONFIG_KEY_MODE_NUMBER, CONFIG_KEY_MODE_FLAG, CONFIG_KEY_ADDITION };

// One key of the file and, for the words that take one, the value after it.
struct ConfigEntry {
    std::string key;   // as written
    std::string word;  // without blanks around it and in lower case, as the game compares it
    int32_t keyLine = 0;
    int kind = CONFIG_KEY_UNKNOWN;
    int row = 0;              // the mode number, flag or addition the word names
    bool valueGiven = false;  // false for a word that takes a value: the file ends after the key
    std::string value;        // without blanks around it and in lower case; "" when not given
    int32_t valueLine = 0;    // the key's line when the value is not given
    int32_t number = 0;       // the value as the game reads it: rounded, 0 when not given
};

// Everything the file says, in its order, and the last value of each word.
struct ConfigRecord {
    bool opened = false;  // false: no file could be read
    std::vector<ConfigEntry> entries;
    int32_t modeNumbers[CONFIG_MODE_NUMBERS] = {0, 0, 0, 1};  // "scale" is 1 unless given
    int32_t modeNumberEntry[CONFIG_MODE_NUMBERS] = {-1, -1, -1, -1};  // the entry of each last value
    uint32_t modeFlags = 0;  // the bits of every flag key seen
    int32_t additions[CONFIG_ADDITION_COUNT] = {};  // the last number given, before the row's limits
    int32_t additionEntry[CONFIG_ADDITION_COUNT] = {};  // the entry of each last value, -1: none (set by readConfig)
};

// The mode start-up asks for.
struct ConfigMode {
    int32_t xres = 0, yres = 0, depth = 0, scale = 1;
    uint32_t flags = 0;
    bool defaultTaken = false;  // the file gives neither width nor height (or there is none)
};

// Reads every field of an open reader into record (record.opened tells whether it was open).
// A word that takes a value and ends the file is kept without one, read as 0, as the game reads it.
void readConfig(FieldReader& file, ConfigRecord& record);
// Reads "config.cfg" of the game folder.
ConfigRecord readConfigFile();

// The mode of the record: its last width, height, depth and scale and its flag bits, or, when it
// gives neither width nor height, DEFAULT_SCREEN_WIDTH x DEFAULT_SCREEN_HEIGHT at
// DEFAULT_SCREEN_DEPTH bits with MODE_FLAGS_ALWAYS only.
ConfigMode configMode(const ConfigRecord& record);
// Sets the table of each addition the record gives to its last value within the row's limits;
// the additions it does not give keep their tables as they are.
void applyConfig(const ConfigRecord& record);
// The value an addition's table takes for number.
int32_t additionValue(const ConfigAddition& row, int32_t number);

// The scale a window of xres x yres is shown at when scale is asked: the scale itself from
// MIN_WINDOW_SCALE to MAX_WINDOW_SCALE, 1 otherwise and for a size SDL chooses (a 0).
int32_t settledWindowScale(int32_t scale, int32_t xres, int32_t yres);
// True when the window of xres x yres at scale is one the game asks SDL for: neither side
// negative nor past MAX_SCREEN_EXTENT.
bool windowSizeAsked(int32_t xres, int32_t yres, int32_t scale);
