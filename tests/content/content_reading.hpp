// Small readers for the tests of the built game folder: whole files, integer lists, sheet cells,
// the tile legend and the script's lines. Used by the tests under tests/content/.
#pragma once

#include <SDL.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/game_fixture.hpp"

namespace content {

inline const std::string gameDir = VALE_GAME_DIR;
inline const std::string sourceDir = VALE_SOURCE_DIR;

// Copies the built game folder into a test's game folder, with an empty "save" folder.
inline void copyBuiltGame(const std::string& into)
{
    namespace fs = std::filesystem;
    fs::copy(gameDir, into, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::remove_all(into + "/save");
    fs::create_directories(into + "/save");
}

inline std::string readWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// Tests of the engine's own tools (recording, replays, start-up) walk the shipped game from a
// place where the hero can walk at once: this rewrites entry 0 of the game folder's script so that
// it goes, after the title card, straight to the village with the hero below the well, where the
// farm boy stands to his right, instead of opening the title menu. The title menu and the story's
// own start are the walkthroughs' to test.
inline void startInTheVillage(const std::string& folder)
{
    const std::string path = folder + "/script1";
    std::string script = readWhole(path);
    const std::string menu = "startmenu menu.bmp\n";
    const size_t entry = script.find("entry 0\n");
    const size_t at = script.find(menu, entry);
    if (entry == std::string::npos || at == std::string::npos) return;
    script.replace(at, menu.size(),
                   "pminx 0\npminy 40\npmaxx 560\npmaxy 520\nmusicloop village.mid\nchfile 1\n"
                   "objset 1 1 14\nobjset 1 2 13\nfocus\ndrawall\n");
    std::ofstream(path, std::ios::binary | std::ios::trunc) << script;
}

// The built game run in a game folder with arguments, headless: the picture and replay modes
// choose SDL's dummy drivers themselves. Its exit code (-1 when it did not exit) and what it said
// on standard error.
struct OathRun {
    int exitCode;
    std::string said;
};

inline OathRun runOath(const std::string& folder, const std::string& arguments)
{
    const std::string errors = folder + "/oath.err";
    const std::string command = "cd '" + folder + "' && env -u SDL_VIDEODRIVER -u DISPLAY timeout -s KILL 600 '" +
                                VALE_GAME_EXE + "' " + arguments + " </dev/null >/dev/null 2>'" + errors + "'";
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readWhole(errors)};
}

// The blank-separated integers of a file; `clean` turns false at the first word that is not a
// plain decimal integer (the game's readers would take it differently).
inline std::vector<int> readIntegers(const std::string& path, bool& clean)
{
    std::istringstream in(readWhole(path));
    std::vector<int> values;
    std::string word;
    clean = true;
    while (in >> word) {
        size_t start = (word[0] == '-') ? 1 : 0;
        if (start == word.size() || word.find_first_not_of("0123456789", start) != std::string::npos) clean = false;
        values.push_back(std::atoi(word.c_str()));
    }
    return values;
}

// A loaded sheet; cells are 40 pixels wide and as high as the image.
struct Sheet {
    SDL_Surface* image = nullptr;
    ~Sheet()
    {
        if (image) SDL_FreeSurface(image);
    }
    int cellCount() const { return image ? image->w / 40 : 0; }
    uint32_t rgb(int x, int y) const { return surfacePixel(image, x, y); }
    // How many pixels of a cell are not the transparent magenta.
    int drawnPixels(int cell) const
    {
        int n = 0;
        for (int y = 0; y < image->h; ++y)
            for (int x = 0; x < 40; ++x)
                if (rgb(cell * 40 + x, y) != 0xFF00FF) ++n;
        return n;
    }
};

constexpr int MAGENTA = 0xFF00FF;
constexpr int CELL_AREA = 40 * 40;

// Tile codes named by content/maps/tiles.legend, by map character.
inline std::map<char, int> tileLegend()
{
    std::map<char, int> legend;
    std::istringstream in(readWhole(sourceDir + "/content/maps/tiles.legend"));
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string ch;
        int code;
        if (!(words >> ch) || ch[0] == '#' || !(words >> code)) continue;
        legend[ch[0]] = code;
    }
    return legend;
}

// The script file as the game splits it: one line per field (a comma or a line break ends it),
// leading blanks dropped, blank lines skipped. The game's scripts hold no quotes.
inline std::vector<std::string> scriptLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string current;
    auto finish = [&] {
        const size_t first = current.find_first_not_of(" \t");
        if (first != std::string::npos) lines.push_back(current.substr(first));
        current.clear();
    };
    for (char c : text) {
        if (c == '\n' || c == '\r' || c == ',')
            finish();
        else
            current += c;
    }
    finish();
    return lines;
}

inline std::vector<std::string> wordsOf(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> words;
    std::string w;
    while (in >> w) words.push_back(w);
    return words;
}

}  // namespace content
