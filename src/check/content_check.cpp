// The content checker's top: the start-up files (configuration, palette, font, sheets), then
// the maps, "script1" and "battles1.jss", and the report. Called by main for `oath --check`.
#include "check/content_check.hpp"

#include <dirent.h>
#include <unistd.h>

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <vector>

#include "check/battle_check.hpp"
#include "check/map_check.hpp"
#include "check/script_check.hpp"
#include "check/sound_check.hpp"
#include "core/state.hpp"
#include "core/text.hpp"
#include "platform/video_driver.hpp"

namespace {

const char* const CONFIG_FILE = "config.cfg";
const char* const PALETTE_FILE = "jrpg.pal";
const char* const FONT_FILE = ".\\data\\chars.spr";
const char* const TILE_SHEET = "data/back2x.bmp";
const char* const SPRITE_SHEET = "data/spr2x.bmp";
const char* const TRUETYPE_FONT = "data/vera.ttf";
// Written by content/CMakeLists.txt (game_content) when a content build starts, removed when it ends.
const char* const BUILD_UNFINISHED_MARK = ".build-unfinished";
constexpr int PALETTE_NUMBERS = 256 * 3;
constexpr int FONT_NUMBERS = (90 - 32 + 1) * 6;

// The screen the game opens when it takes its default mode: no configuration, or neither size.
constexpr int32_t DEFAULT_SCREEN_WIDTH = 640;
constexpr int32_t DEFAULT_SCREEN_HEIGHT = 480;

// The "config.cfg" words a game opts into with 1; any other value leaves them off.
const char* const SWITCH_WORDS[] = {"waitrelease", "continue",  "hideemptyitems", "continuefirst", "savesalike",
                                    "exitanswers", "battlewait", "battlecues",     "quickkeys",     "dialoguecamera"};

bool isSwitchWord(const std::string& name)
{
    for (const char* word : SWITCH_WORDS)
        if (name == word) return true;
    return false;
}

// Reports the configuration's problems and gives the screen's size in width and height: 0 for
// both when the game leaves the size to SDL or cannot open the screen it asks for.
void checkConfig(CheckFindings& findings, int32_t& screenWidth, int32_t& screenHeight)
{
    screenWidth = DEFAULT_SCREEN_WIDTH;
    screenHeight = DEFAULT_SCREEN_HEIGHT;
    FieldReader file;
    openFieldReader(file, CONFIG_FILE, false, findings);
    if (file.state != CHECKED_FILE_OPEN) return;  // a missing file: the game then takes its default mode
    static const char* const FLAG_KEYS[] = {"sdl_hwsurface", "sdl_swsurface", "sdl_doublebuf",
                                            "sdl_fullscreen", "sdl_hwaccel", "sdl_hwpalette"};
    bool width = false, height = false;
    int32_t widthLine = 1;
    // The last value of each key wins, as in the game.
    int32_t xres = 0, yres = 0, depth = 0, depthLine = 0;
    // "continuefirst, 1" puts first a "Continue" that only "continue, 1" lists.
    bool continueOn = false;
    int32_t continueFirstLine = 0;
    FieldAt key, value;
    while (nextField(file, key)) {
        const std::string name = toLowerAscii(trimLeft(trimRight(key.text)));
        if (name == "xres" || name == "yres" || name == "depth" || name == "scale") {
            if (!nextField(file, value)) {
                addError(findings, CONFIG_FILE, key.line, quoted(name) + " has no value after it");
                break;
            }
            const int32_t number = roundToInt(parseNumber(toLowerAscii(trimLeft(trimRight(value.text)))));
            if (name == "depth") {
                depth = number;
                depthLine = value.line;
                continue;
            }
            if (name == "scale") {
                // The game shows the picture 1 to 4 times larger; any other scale shows it as it is.
                if (number < 1 || number > 4)
                    addWarning(findings, CONFIG_FILE, value.line,
                               "scale " + formatInt(number) + " is not 1 to 4: the game shows the picture unscaled");
                continue;
            }
            if (number <= 0) addError(findings, CONFIG_FILE, value.line, "the value of " + quoted(name) + " is not a positive number");
            if (name == "xres") width = true, widthLine = key.line, xres = number;
            if (name == "yres") height = true, widthLine = key.line, yres = number;
            continue;
        }
        if (name == "raincolour") {
            // A palette colour for the rain; any other value keeps the rain black.
            if (!nextField(file, value)) {
                addWarning(findings, CONFIG_FILE, key.line, "\"raincolour\" has no value after it: the rain stays black");
                break;
            }
            const std::string setting = toLowerAscii(trimLeft(trimRight(value.text)));
            const int32_t number = roundToInt(parseNumber(setting));
            if (number < 1 || number > 255)
                addWarning(findings, CONFIG_FILE, value.line,
                           "\"raincolour\" is " + quoted(setting) + ", not a palette colour 1 to 255: the rain stays black");
            continue;
        }
        if (name == "standafterwin") {
            // The percent of their maximum hit points with which knocked-out members get up after
            // a won fight; any other value leaves them down.
            if (!nextField(file, value)) {
                addWarning(findings, CONFIG_FILE, key.line, "\"standafterwin\" has no value after it: knocked-out members stay down");
                break;
            }
            const std::string setting = toLowerAscii(trimLeft(trimRight(value.text)));
            const int32_t number = roundToInt(parseNumber(setting));
            if (number < 1 || number > 100 || formatInt(number) != setting)
                addWarning(findings, CONFIG_FILE, value.line,
                           "\"standafterwin\" is " + quoted(setting) + ", not a percent 1 to 100: " +
                               (number >= 1 && number <= 100 ? "the game reads it as " + formatInt(number)
                                                             : std::string("knocked-out members stay down")));
            continue;
        }
        if (isSwitchWord(name)) {
            // Words a game opts into: 1 turns each on, any other value leaves it off.
            if (!nextField(file, value)) {
                addWarning(findings, CONFIG_FILE, key.line, quoted(name) + " has no value after it: it stays off");
                break;
            }
            const std::string setting = toLowerAscii(trimLeft(trimRight(value.text)));
            const int32_t number = roundToInt(parseNumber(setting));
            if (name == "continue") continueOn = number == 1;
            if (name == "continuefirst") continueFirstLine = number == 1 ? key.line : 0;
            if ((number != 0 && number != 1) || formatInt(number) != setting)
                addWarning(findings, CONFIG_FILE, value.line,
                           quoted(name) + " is " + quoted(setting) + ", not 0 or 1: " +
                               (number == 1 ? "the game reads it as 1" : "it stays off"));
            continue;
        }
        bool flag = false;
        for (const char* k : FLAG_KEYS) flag = flag || name == k;
        if (!flag) addWarning(findings, CONFIG_FILE, key.line, "unknown key " + quoted(key.text) + " is skipped");
    }
    closeFieldReader(file);
    if (continueFirstLine != 0 && !continueOn)
        addWarning(findings, CONFIG_FILE, continueFirstLine,
                   "\"continuefirst\" without \"continue, 1\" does nothing: there is no Continue to put first");
    if (xres != 0 || yres != 0) {
        screenWidth = xres > 0 && yres > 0 ? xres : 0;
        screenHeight = xres > 0 && yres > 0 ? yres : 0;
    }
    if (width != height)
        addError(findings, CONFIG_FILE, widthLine, "only one of xres and yres is given: the other is 0");
    // Without a size the game takes its whole default mode, depth 32 included. The game's own
    // rule: a depth it never asks for is refused whatever the driver.
    if (depthLine != 0 && (xres != 0 || yres != 0) && depthToAsk(depth, "") < 0)
        addWarning(findings, CONFIG_FILE, depthLine,
                   "depth " + formatInt(depth) + " is not 0, 8, 15, 16, 24 or 32: the game does not open its window");
}

void checkNumberFile(const std::string& path, int wanted, int low, int high, const std::string& what,
                     CheckFindings& findings)
{
    const FieldsOfFile file = readFirstFields(path, true, static_cast<size_t>(wanted) + 1, findings);
    const std::string name = reportName(path);
    if (file.state == CHECKED_FILE_TOO_LARGE) return;
    if (!file.opened) {
        addError(findings, name, 1, quoted(name) + " is missing: " + what + " reads as zeros");
        return;
    }
    const long long got = file.count;
    if (got != wanted)
        addError(findings, name, got > wanted ? file.fields[wanted].line : file.lastLine,
                 "the file holds " + std::to_string(got) + " numbers; " + what + " needs " + formatInt(wanted));
    for (long long i = 0; i < got && i < wanted; ++i)
        if (file.fields[i].value < low || file.fields[i].value > high) {
            addWarning(findings, name, file.fields[i].line,
                       "the number " + formatInt(file.fields[i].value) + " is outside " + formatInt(low) + " to " +
                           formatInt(high));
            break;
        }
}

// The number of 40-pixel cells in a sheet; 0 after an error when the game cannot load it.
int32_t checkSheet(const std::string& path, CheckFindings& findings)
{
    if (!gameFileExists(path)) {
        addError(findings, path, 1, quoted(path) + " is missing: the game ends at start-up");
        return 0;
    }
    SDL_Surface* sheet = SDL_LoadBMP(path.c_str());
    if (!sheet || sheet->w <= 0 || sheet->h <= 0) {
        if (sheet) SDL_FreeSurface(sheet);
        addError(findings, path, 1, quoted(path) + " is not a BMP the game can load: the game ends at start-up");
        return 0;
    }
    const int32_t cells = sheet->w / CELL_SIZE;
    if (sheet->w % CELL_SIZE != 0 || sheet->h < CELL_SIZE)
        addWarning(findings, path, 1, quoted(path) + " is not a row of whole 40-pixel cells");
    SDL_FreeSurface(sheet);
    return cells;
}

// The first source of a map (maps/NAME.map or maps/NAME.objects) in the folder, by name; empty
// when there is none.
std::string firstMapSource()
{
    std::vector<std::string> sources;
    DIR* folder = opendir("maps");
    if (!folder) return {};
    while (const dirent* item = readdir(folder)) {
        const std::string path = std::string("maps/") + item->d_name;
        const size_t dot = path.rfind('.');
        const std::string extension = dot == std::string::npos ? "" : path.substr(dot);
        if ((extension == ".map" || extension == ".objects") && gameFileExists(path)) sources.push_back(path);
    }
    closedir(folder);
    return sources.empty() ? std::string() : *std::min_element(sources.begin(), sources.end());
}

// The content's own folder (the repository's content/) holds the sources the build makes the game
// folder from: map drawings and objects, but neither sheet, which only the build paints. Checked
// as a game folder it would give an error for every file the build has not made yet.
bool isSourceFolder(std::string& source)
{
    if (gameFileExists(TILE_SHEET) || gameFileExists(SPRITE_SHEET)) return false;
    source = firstMapSource();
    return !source.empty();
}

}  // namespace

CheckFindings checkGameFolder()
{
    CheckFindings findings;
    std::string source;
    if (isSourceFolder(source)) {
        addError(findings, source, 1,
                 "this is the content's source folder, not a game folder: the build makes the game folder from it; "
                 "check that one instead (build/game in the repository: build/oath --check build/game)");
        closeFindings(findings);
        return findings;
    }
    // A content build writes this mark before its tools run and removes it once the game folder
    // is whole: a mark left behind means a tool failed (or the build was stopped), and the files
    // here may be older than their sources.
    if (gameFileExists(BUILD_UNFINISHED_MARK))
        addError(findings, BUILD_UNFINISHED_MARK, 1,
                 "the last content build of this folder did not finish (a tool failed or the build was stopped): "
                 "what is checked here may be older than its sources; mend what the build reported and build again");
    int32_t screenWidth = 0, screenHeight = 0;
    checkConfig(findings, screenWidth, screenHeight);
    checkNumberFile(PALETTE_FILE, PALETTE_NUMBERS, 0, 63, "the palette", findings);
    checkNumberFile(FONT_FILE, FONT_NUMBERS, 0, 511, "the bitmap font", findings);
    const int32_t tileCells = checkSheet(TILE_SHEET, findings);
    const int32_t spriteCells = checkSheet(SPRITE_SHEET, findings);
    if (!gameFileExists(TRUETYPE_FONT))
        addError(findings, TRUETYPE_FONT, 1, quoted(TRUETYPE_FONT) + " is missing: the game ends at start-up");

    ScriptModel script = readScriptModel(findings);
    const std::map<int32_t, MapIndexEntry> index = readMapIndex(findings);
    std::set<int32_t> mapNumbers;
    for (const auto& entry : index) mapNumbers.insert(entry.first);
    checkScript(script, mapNumbers, spriteCells, findings);
    checkMaps(index, script, tileCells, spriteCells, screenWidth, screenHeight, findings);
    checkBattleScript(script, findings);
    checkEventSounds(findings);
    checkEntriesAreNamed(script, findings);
    closeFindings(findings);
    return findings;
}

int runContentCheck(const std::string& folder)
{
    if (!folder.empty() && chdir(folder.c_str()) != 0) {
        std::printf("%s:1: error: the game folder cannot be opened\n1 errors, 0 warnings\n", folder.c_str());
        return 1;
    }
    const CheckFindings findings = checkGameFolder();
    for (const CheckFinding& f : findings.list)
        std::printf("%s:%d: %s: %s\n", f.file.c_str(), f.line, f.error ? "error" : "warning", f.text.c_str());
    // The count takes in the findings left out of the list.
    std::printf("%lld errors, %lld warnings\n", findings.errors, findings.warnings);
    std::fflush(stdout);
    return findings.errors > 0 ? 1 : 0;
}
