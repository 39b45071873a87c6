// Reading "config.cfg" into its record, the mode it asks for and its additions applied to the tables.
#include "core/config_file.hpp"

#include <algorithm>
#include <climits>
#include <iterator>
#include <utility>

#include "core/state.hpp"
#include "core/text.hpp"

// Turns the fields of the config file into a record, then turns that record into a display mode
// and into settings in gameState. Words are matched against three tables, and a word's row in its
// table is also its index into the record's arrays, so table order and the enum or count beside it
// must stay in step. Reading changes no game state; only applyConfig writes through the pointers
// held in the additions table. The last two functions are plain arithmetic on a window's size and
// scale and need no record.
const char* const CONFIG_MODE_NUMBER_WORDS[CONFIG_MODE_NUMBERS] = {"xres", "yres", "depth", "scale"};

// "sdl_swsurface" adds no bits, but its row makes the word a known flag instead of an unknown key.
const ConfigModeFlag CONFIG_MODE_FLAGS[CONFIG_MODE_FLAG_COUNT] = {
    {"sdl_hwsurface", 0x1},         {"sdl_swsurface", 0x0},   {"sdl_doublebuf", 0x40000000},
    {"sdl_fullscreen", 0x80000000}, {"sdl_hwaccel", 0x100},   {"sdl_hwpalette", 0x20000000},
};

namespace {

constexpr const char* SWITCH_VALUES = "0 or 1";
constexpr const char* SWITCH_OFF = "it stays off";

// With low and high both 1, additionValue turns any number but 1 into 0, so "continue, 2" switches
// off just as "continue, 0" does.
constexpr ConfigAddition switchRow(const char* word, bool* table)
{
    return {word, 1, 1, table, nullptr, SWITCH_VALUES, SWITCH_OFF, true, true};
}

}  // namespace

const ConfigAddition CONFIG_ADDITIONS[] = {
    switchRow("waitrelease", &gameState.spaceWaitsForRelease),
    switchRow("continue", &gameState.continueListed),
    switchRow("hideemptyitems", &gameState.emptyItemsHidden),
    switchRow("continuefirst", &gameState.continueFirst),
    switchRow("savesalike", &gameState.savesAlike),
    switchRow("exitanswers", &gameState.exitAnswersShown),
    switchRow("battlewait", &gameState.battleWaits),
    switchRow("battlecues", &gameState.battleCues),
    switchRow("quickkeys", &gameState.quickPressesKept),
    switchRow("dialoguecamera", &gameState.dialogueCameraRaised),
    switchRow("slidecorners", &gameState.heroSlides),
    // Knocked-out members stand up after a won fight with this percent of their maximum hit points.
    {"standafterwin", 1, 100, nullptr, &gameState.standAfterWinPercent, "a percent 1 to 100",
     "knocked-out members stay down", false, true},
    // A palette colour for the rain. A value the game rounds is no mistake here: it is a colour either way.
    {"raincolour", 1, 255, nullptr, &gameState.rainColour, "a palette colour 1 to 255", "the rain stays black", false,
     false},
};
// The loops and the record's arrays run to CONFIG_ADDITION_COUNT, so a new row needs that count
// raised with it.
static_assert(sizeof CONFIG_ADDITIONS / sizeof CONFIG_ADDITIONS[0] == CONFIG_ADDITION_COUNT);

namespace {

std::string normalised(const std::string& field)
{
    return toLowerAscii(trimLeft(trimRight(field)));
}

// Which table row the word names: its kind and row.
void nameWord(ConfigEntry& entry)
{
    for (int i = 0; i < CONFIG_MODE_NUMBERS; ++i)
        if (entry.word == CONFIG_MODE_NUMBER_WORDS[i]) {
            entry.kind = CONFIG_KEY_MODE_NUMBER;
            entry.row = i;
            return;
        }
    for (int i = 0; i < CONFIG_ADDITION_COUNT; ++i)
        if (entry.word == CONFIG_ADDITIONS[i].word) {
            entry.kind = CONFIG_KEY_ADDITION;
            entry.row = i;
            return;
        }
    for (int i = 0; i < CONFIG_MODE_FLAG_COUNT; ++i)
        if (entry.word == CONFIG_MODE_FLAGS[i].word) {
            entry.kind = CONFIG_KEY_MODE_FLAG;
            entry.row = i;
            return;
        }
}

}  // namespace

void readConfig(FieldReader& file, ConfigRecord& record)
{
    record = ConfigRecord{};
    // Entry 0 is a real entry, so the array's zeros would make applyConfig take absent words as
    // given.
    std::fill(std::begin(record.additionEntry), std::end(record.additionEntry), -1);
    record.opened = file.state == FIELD_FILE_OPEN;
    FieldAt key, value;
    while (nextField(file, key)) {
        ConfigEntry entry;
        entry.key = key.text;
        entry.word = normalised(key.text);
        entry.keyLine = key.line;
        entry.valueLine = key.line;
        nameWord(entry);
        // The position this entry gets when it is pushed at the end of the pass.
        const int index = static_cast<int>(record.entries.size());
        if (entry.kind == CONFIG_KEY_MODE_FLAG) record.modeFlags |= CONFIG_MODE_FLAGS[entry.row].bits;
        // Flags and unknown words take no value, so the field after them is read as a key: "foo,
        // 5" gives two unknown entries. A number word takes whatever field follows, even another
        // key's word.
        if (entry.kind == CONFIG_KEY_MODE_NUMBER || entry.kind == CONFIG_KEY_ADDITION) {
            // Past the end the game's field reader gives an empty field, which reads as 0.
            entry.valueGiven = nextField(file, value);
            if (entry.valueGiven) {
                entry.value = normalised(value.text);
                entry.valueLine = value.line;
            }
            entry.number = roundToInt(parseNumber(entry.value));
            if (entry.kind == CONFIG_KEY_MODE_NUMBER) {
                // A repeated word overwrites the earlier one: "xres, 320, xres, 640" leaves 640
                // and entry 1, while both entries stay in the list.
                record.modeNumbers[entry.row] = entry.number;
                record.modeNumberEntry[entry.row] = index;
            } else {
                record.additions[entry.row] = entry.number;
                record.additionEntry[entry.row] = index;
            }
        }
        record.entries.push_back(std::move(entry));
    }
}

ConfigRecord readConfigFile()
{
    FieldReader file;
    // LLONG_MAX sets no limit of its own, so lines are counted up to the file's size at opening.
    // If the open fails, readConfig finds no field and returns the defaults with opened false.
    openFieldLines(file, CONFIG_FILE, false, LLONG_MAX);
    ConfigRecord record;
    readConfig(file, record);
    closeFieldReader(file);
    return record;
}

ConfigMode configMode(const ConfigRecord& record)
{
    ConfigMode mode;
    mode.xres = record.modeNumbers[CONFIG_XRES];
    mode.yres = record.modeNumbers[CONFIG_YRES];
    mode.depth = record.modeNumbers[CONFIG_DEPTH];
    mode.scale = record.modeNumbers[CONFIG_SCALE];
    mode.flags = record.modeFlags;
    // Both must be 0: 800 by 0 is kept as given. The default replaces depth and flags too, so
    // "sdl_fullscreen" without a size is dropped, while scale stays as read.
    if (mode.xres == 0 && mode.yres == 0) {
        mode.defaultTaken = true;
        mode.xres = DEFAULT_SCREEN_WIDTH;
        mode.yres = DEFAULT_SCREEN_HEIGHT;
        mode.depth = DEFAULT_SCREEN_DEPTH;
        mode.flags = MODE_FLAGS_ALWAYS;
    }
    return mode;
}

int32_t additionValue(const ConfigAddition& row, int32_t number)
{
    // For "standafterwin", 50 stays 50 but 150 becomes 0, not the nearest limit of 100.
    return number >= row.low && number <= row.high ? number : 0;
}

void applyConfig(const ConfigRecord& record)
{
    for (int i = 0; i < CONFIG_ADDITION_COUNT; ++i) {
        // An absent word must not be treated as 0, which would switch its setting off.
        if (record.additionEntry[i] < 0) continue;
        const ConfigAddition& row = CONFIG_ADDITIONS[i];
        const int32_t value = additionValue(row, record.additions[i]);
        if (row.switchOn) *row.switchOn = value != 0;
        if (row.number) *row.number = value;
    }
}

int32_t settledWindowScale(int32_t scale, int32_t xres, int32_t yres)
{
    // At 640 by 480 a scale of 3 stays 3 and 5 becomes 1, not 4.
    return scale < MIN_WINDOW_SCALE || scale > MAX_WINDOW_SCALE || xres == 0 || yres == 0 ? 1 : scale;
}

bool windowSizeAsked(int32_t xres, int32_t yres, int32_t scale)
{
    // Widened before multiplying, since 2000000000 times 4 does not fit in 32 bits.
    const long long width = static_cast<long long>(xres) * scale;
    const long long height = static_cast<long long>(yres) * scale;
    return xres >= 0 && yres >= 0 && width <= MAX_SCREEN_EXTENT && height <= MAX_SCREEN_EXTENT;
}
