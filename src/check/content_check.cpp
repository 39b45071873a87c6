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
#include "check/config_check.hpp"
#include "check/map_check.hpp"
#include "check/script_check.hpp"
#include "check/sound_check.hpp"
#include "core/state.hpp"
#include "core/text.hpp"

namespace {

const char* const PALETTE_FILE = "jrpg.pal";
const char* const FONT_FILE = ".\\data\\chars.spr";
const char* const TILE_SHEET = "data/back2x.bmp";
const char* const SPRITE_SHEET = "data/spr2x.bmp";
const char* const TRUETYPE_FONT = "data/vera.ttf";
// Written by content/CMakeLists.txt (game_content) when a content build starts, removed when it ends.
const char* const BUILD_UNFINISHED_MARK = ".build-unfinished";
constexpr int PALETTE_NUMBERS = 256 * 3;
constexpr int FONT_NUMBERS = (90 - 32 + 1) * 6;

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
