// The content checker's top: the start-up files (configuration, palette, font, sheets), then
// the maps, "script1" and "battles1.jss", and the report. Called by main for `oath --check`.
#include "check/content_check.hpp"

#include <unistd.h>

#include <SDL.h>

#include <cstdio>
#include <set>

#include "check/battle_check.hpp"
#include "check/map_check.hpp"
#include "check/script_check.hpp"
#include "core/state.hpp"
#include "core/text.hpp"

namespace {

const char* const CONFIG_FILE = "config.cfg";
const char* const PALETTE_FILE = "jrpg.pal";
const char* const FONT_FILE = ".\\data\\chars.spr";
const char* const TILE_SHEET = "data/back2x.bmp";
const char* const SPRITE_SHEET = "data/spr2x.bmp";
const char* const TRUETYPE_FONT = "data/vera.ttf";
constexpr int PALETTE_NUMBERS = 256 * 3;
constexpr int FONT_NUMBERS = (90 - 32 + 1) * 6;

void checkConfig(CheckFindings& findings)
{
    const FieldsOfFile file = readFieldsWithLines(CONFIG_FILE, false);
    if (!file.opened) return;  // the game then takes its default mode
    static const char* const FLAG_KEYS[] = {"sdl_hwsurface", "sdl_swsurface", "sdl_doublebuf",
                                            "sdl_fullscreen", "sdl_hwaccel", "sdl_hwpalette"};
    bool width = false, height = false;
    int32_t widthLine = 1;
    const std::vector<FieldAt>& f = file.fields;
    for (size_t i = 0; i < f.size(); ++i) {
        const std::string key = toLowerAscii(trimLeft(trimRight(f[i].text)));
        if (key == "xres" || key == "yres" || key == "depth") {
            if (i + 1 >= f.size()) {
                addError(findings, CONFIG_FILE, f[i].line, quoted(key) + " has no value after it");
                continue;
            }
            const int32_t value = roundToInt(parseNumber(toLowerAscii(trimLeft(trimRight(f[i + 1].text)))));
            if (value <= 0) addError(findings, CONFIG_FILE, f[i + 1].line, "the value of " + quoted(key) + " is not a positive number");
            if (key == "xres") width = true, widthLine = f[i].line;
            if (key == "yres") height = true, widthLine = f[i].line;
            ++i;
            continue;
        }
        bool flag = false;
        for (const char* k : FLAG_KEYS) flag = flag || key == k;
        if (!flag) addWarning(findings, CONFIG_FILE, f[i].line, "unknown key " + quoted(f[i].text) + " is skipped");
    }
    if (width != height)
        addError(findings, CONFIG_FILE, widthLine, "only one of xres and yres is given: the other is 0");
}

void checkNumberFile(const std::string& path, int wanted, int low, int high, const std::string& what,
                     CheckFindings& findings)
{
    const FieldsOfFile file = readFieldsWithLines(path, true);
    const std::string name = reportName(path);
    if (!file.opened) {
        addError(findings, name, 1, quoted(name) + " is missing: " + what + " reads as zeros");
        return;
    }
    const int got = static_cast<int>(file.fields.size());
    if (got != wanted)
        addError(findings, name, got > wanted ? file.fields[wanted].line : file.lastLine,
                 "the file holds " + formatInt(got) + " numbers; " + what + " needs " + formatInt(wanted));
    for (int i = 0; i < got && i < wanted; ++i)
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

}  // namespace

CheckFindings checkGameFolder()
{
    CheckFindings findings;
    checkConfig(findings);
    checkNumberFile(PALETTE_FILE, PALETTE_NUMBERS, 0, 63, "the palette", findings);
    checkNumberFile(FONT_FILE, FONT_NUMBERS, 0, 511, "the bitmap font", findings);
    const int32_t tileCells = checkSheet(TILE_SHEET, findings);
    const int32_t spriteCells = checkSheet(SPRITE_SHEET, findings);
    if (!gameFileExists(TRUETYPE_FONT))
        addError(findings, TRUETYPE_FONT, 1, quoted(TRUETYPE_FONT) + " is missing: the game ends at start-up");

    const ScriptModel script = readScriptModel();
    const std::map<int32_t, MapIndexEntry> index = readMapIndex(findings);
    std::set<int32_t> mapNumbers;
    for (const auto& entry : index) mapNumbers.insert(entry.first);
    checkScript(script, mapNumbers, findings);
    checkMaps(index, script, tileCells, spriteCells, findings);
    checkBattleScript(script, findings);
    return findings;
}

int runContentCheck(const std::string& folder)
{
    if (!folder.empty() && chdir(folder.c_str()) != 0) {
        std::printf("%s:1: error: the game folder cannot be opened\n1 errors, 0 warnings\n", folder.c_str());
        return 1;
    }
    const CheckFindings findings = checkGameFolder();
    int errors = 0, warnings = 0;
    for (const CheckFinding& f : findings) {
        std::printf("%s:%d: %s: %s\n", f.file.c_str(), f.line, f.error ? "error" : "warning", f.text.c_str());
        (f.error ? errors : warnings) += 1;
    }
    std::printf("%d errors, %d warnings\n", errors, warnings);
    std::fflush(stdout);
    return errors > 0 ? 1 : 0;
}
