// "config.cfg" judged by the rules start-up applies: the record is the game's own reading of it.
#include "check/config_check.hpp"

#include <string>

#include "core/config_file.hpp"
#include "core/state.hpp"
#include "core/text.hpp"
#include "platform/video_driver.hpp"

namespace {

// A mode number's value, reported where it stands.
void checkModeNumber(const ConfigEntry& entry, CheckFindings& findings)
{
    if (!entry.valueGiven) {
        addError(findings, CONFIG_FILE, entry.keyLine, quoted(entry.word) + " has no value after it");
        return;
    }
    if (entry.row == CONFIG_DEPTH) return;  // judged once, by its last value
    if (entry.row == CONFIG_SCALE) {
        if (entry.number < MIN_WINDOW_SCALE || entry.number > MAX_WINDOW_SCALE)
            addWarning(findings, CONFIG_FILE, entry.valueLine,
                       "scale " + formatInt(entry.number) + " is not 1 to 4: the game shows the picture unscaled");
        return;
    }
    if (entry.number <= 0)
        addError(findings, CONFIG_FILE, entry.valueLine, "the value of " + quoted(entry.word) + " is not a positive number");
}

// An addition's value against its row: the values it takes, and how the author wrote it.
void checkAddition(const ConfigEntry& entry, CheckFindings& findings)
{
    const ConfigAddition& row = CONFIG_ADDITIONS[entry.row];
    if (!entry.valueGiven) {
        addWarning(findings, CONFIG_FILE, entry.keyLine, quoted(entry.word) + " has no value after it: " + row.leftOff);
        return;
    }
    const bool taken = additionValue(row, entry.number) != 0;
    const bool meant = taken || (row.zeroWritten && entry.number == 0);
    if (meant && (!row.wholeWritten || formatInt(entry.number) == entry.value)) return;
    addWarning(findings, CONFIG_FILE, entry.valueLine,
               quoted(entry.word) + " is " + quoted(entry.value) + ", not " + row.wanted + ": " +
                   (taken ? "the game reads it as " + formatInt(entry.number) : std::string(row.leftOff)));
}

// The value the game gives an addition's table (0 when the file leaves it), and the entry of it.
int32_t additionTaken(const ConfigRecord& config, const char* word, int32_t& line)
{
    line = 0;
    for (int i = 0; i < CONFIG_ADDITION_COUNT; ++i) {
        if (std::string(CONFIG_ADDITIONS[i].word) != word || config.additionEntry[i] < 0) continue;
        line = config.entries[static_cast<size_t>(config.additionEntry[i])].keyLine;
        return additionValue(CONFIG_ADDITIONS[i], config.additions[i]);
    }
    return 0;
}

}  // namespace

void checkConfig(CheckFindings& findings, int32_t& screenWidth, int32_t& screenHeight)
{
    screenWidth = DEFAULT_SCREEN_WIDTH;
    screenHeight = DEFAULT_SCREEN_HEIGHT;
    FieldReader file;
    openFieldReader(file, CONFIG_FILE, false, findings);
    if (file.state != CHECKED_FILE_OPEN) return;  // a missing file: the game then takes its default mode
    ConfigRecord config;
    readConfig(file, config);
    closeFieldReader(file);

    bool width = false, height = false;
    int32_t widthLine = 1;
    for (const ConfigEntry& entry : config.entries) {
        if (entry.kind == CONFIG_KEY_UNKNOWN)
            addWarning(findings, CONFIG_FILE, entry.keyLine, "unknown key " + quoted(entry.key) + " is skipped");
        if (entry.kind == CONFIG_KEY_ADDITION) checkAddition(entry, findings);
        if (entry.kind != CONFIG_KEY_MODE_NUMBER) continue;
        checkModeNumber(entry, findings);
        if (!entry.valueGiven) continue;
        if (entry.row == CONFIG_XRES) width = true, widthLine = entry.keyLine;
        if (entry.row == CONFIG_YRES) height = true, widthLine = entry.keyLine;
    }

    // "continuefirst, 1" puts first a "Continue" that only "continue, 1" lists.
    int32_t continueLine = 0, continueFirstLine = 0;
    const bool continueOn = additionTaken(config, "continue", continueLine) != 0;
    if (additionTaken(config, "continuefirst", continueFirstLine) != 0 && !continueOn)
        addWarning(findings, CONFIG_FILE, continueFirstLine,
                   "\"continuefirst\" without \"continue, 1\" does nothing: there is no Continue to put first");

    const ConfigMode mode = configMode(config);
    if (!mode.defaultTaken) {
        const bool opens = mode.xres > 0 && mode.yres > 0;
        screenWidth = opens ? mode.xres : 0;
        screenHeight = opens ? mode.yres : 0;
    }
    if (width != height)
        addError(findings, CONFIG_FILE, widthLine, "only one of xres and yres is given: the other is 0");
    // A window the game never asks SDL for: the game ends at start-up.
    const int32_t scale = settledWindowScale(mode.scale, mode.xres, mode.yres);
    if (!mode.defaultTaken && mode.xres > 0 && mode.yres > 0 && !windowSizeAsked(mode.xres, mode.yres, scale)) {
        addError(findings, CONFIG_FILE, widthLine,
                 "a window of " + formatInt(mode.xres) + " x " + formatInt(mode.yres) +
                     (scale > 1 ? " shown " + formatInt(scale) + " times larger" : std::string()) + " is past the " +
                     formatInt(MAX_SCREEN_EXTENT) + " pixels a side the game asks for: the game does not open its window");
        screenWidth = screenHeight = 0;
    }
    // Without a size the game takes its whole default mode, depth 32 included. The game's own
    // rule: a depth it never asks for is refused whatever the driver.
    const int32_t depthEntry = config.modeNumberEntry[CONFIG_DEPTH];
    if (depthEntry >= 0 && !mode.defaultTaken && depthToAsk(mode.depth, "") < 0) {
        screenWidth = screenHeight = 0;
        addWarning(findings, CONFIG_FILE, config.entries[static_cast<size_t>(depthEntry)].valueLine,
                   "depth " + formatInt(mode.depth) + " is not 0, 8, 15, 16, 24 or 32: the game does not open its window");
    }
}
