// make_map: turns a map drawn in characters (content/maps/NAME.map) into the game's map file of
// tile codes: one line per map row, the codes of columns 0 to the last separated by blanks.
// The content build runs it as: make_map LEGEND SOURCE OUTPUT.
//
// LEGEND: one tile per line, "~ 19 water": a character, its tile code, a name; '#' starts a
// comment. SOURCE: every line that is not blank and does not start with '#' is one map row,
// from row 1 down; all rows are equally wide. Every character must be in the legend.
#include <map>
#include <string>

#include "source_text.hpp"

namespace {

constexpr int MAP_LIMIT = 170;  // the last row and column the game's map table holds

std::map<char, int> readTileLegend(const std::string& path)
{
    std::map<char, int> legend;
    for (const SourceLine& line : readSourceLines(path)) {
        if (isCommentOrBlank(line.text)) continue;
        const std::vector<std::string> words = splitWords(line.text);
        int code = 0;
        if (words.size() < 2 || words[0].size() != 1 || !parseWhole(words[1], code))
            failAt(path, line.number, "a legend line is: character tile-code name");
        if (words[0][0] == '#') failAt(path, line.number, "'#' starts comments and cannot be a tile");
        if (legend.count(words[0][0])) failAt(path, line.number, "this character already has a tile");
        if (code < 0) failAt(path, line.number, "tile codes are 0 or more");
        legend[words[0][0]] = code;
    }
    return legend;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: make_map LEGEND SOURCE OUTPUT\n");
        return 2;
    }
    const std::map<char, int> legend = readTileLegend(argv[1]);
    const std::string source = argv[2];

    std::string text;
    size_t width = 0;
    int rows = 0;
    for (const SourceLine& line : readSourceLines(source)) {
        if (isCommentOrBlank(line.text)) continue;
        const std::string row = trimmed(line.text);
        if (width == 0) width = row.size();
        if (row.size() != width)
            failAt(source, line.number, "every row must be " + std::to_string(width) + " characters wide");
        for (size_t x = 0; x < row.size(); ++x) {
            const auto found = legend.find(row[x]);
            if (found == legend.end())
                failAt(source, line.number, std::string("the character '") + row[x] + "' is not in the legend");
            text += std::to_string(found->second) + (x + 1 < row.size() ? " " : "\n");
        }
        ++rows;
    }
    if (rows == 0) failAt(source, 0, "the map has no rows");
    if (rows > MAP_LIMIT || static_cast<int>(width) > MAP_LIMIT + 1)
        failAt(source, 0, "a map holds at most 170 rows and 171 columns");
    writeOutputFile(argv[3], text);
    return 0;
}
