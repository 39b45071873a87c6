// make_sheet: paints a sheet of 40-pixel cells in one row ("data/back2x.bmp", "data/spr2x.bmp")
// from text art drawn at 20 x 20 and doubled. The content build runs it as:
//   make_sheet COLOURS ART OUTPUT.bmp
//
// COLOURS: one colour per line, "k 28 22 36 outline": a character, red, green, blue (0-255), a
// name. '.' and '-' are reserved (see below), '#' starts a comment, magenta is kept for
// transparency.
//
// ART: '#' starts a comment line. Statements:
//   opaque          every cell drawn in this sheet must cover all of its 20 x 20 pixels
//   cell N NAME...  starts cell N (0-based, x = 40 N in the sheet); cells never drawn stay magenta
// followed by directives, applied in order to the cell's picture, which starts transparent:
//   from M          start from a copy of cell M, drawn earlier in the file
//   mirror          left and right swapped
//   flip            top and bottom swapped
//   rotate          turned a quarter clockwise
//   shift DX DY     moved right DX and down DY pixels; what is uncovered becomes transparent
//   swap a>b c>d    every pixel of colour a becomes b, and so on (all pairs at once)
// and then, optionally, 20 rows of 20 characters painted over the picture: a colour character
// paints, '.' keeps what is there (transparent when nothing is), '-' makes the pixel transparent.
#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "source_text.hpp"

namespace {

constexpr int ART_SIZE = 20;
constexpr int SCALE = 2;
constexpr int CELL_PIXELS = ART_SIZE * SCALE;
constexpr int LAST_ADDRESSABLE_CELL = 819;  // the game holds a cell's x in 16 signed bits
constexpr int TRANSPARENT = -1;

struct Rgb {
    uint8_t r, g, b;
};

// Colour characters index the legend; TRANSPARENT is magenta in the sheet.
using Picture = std::array<std::array<int, ART_SIZE>, ART_SIZE>;

Picture emptyPicture()
{
    Picture p;
    for (auto& row : p) row.fill(TRANSPARENT);
    return p;
}

struct Legend {
    std::map<char, int> index;  // character -> colour number
    std::vector<Rgb> colours;
};

Legend readLegend(const std::string& path)
{
    Legend legend;
    for (const SourceLine& line : readSourceLines(path)) {
        if (isCommentOrBlank(line.text)) continue;
        const std::vector<std::string> words = splitWords(line.text);
        int rgb[3];
        if (words.size() < 4 || words[0].size() != 1 || !parseWhole(words[1], rgb[0]) ||
            !parseWhole(words[2], rgb[1]) || !parseWhole(words[3], rgb[2]))
            failAt(path, line.number, "a colour line is: character red green blue name");
        const char c = words[0][0];
        if (c == '.' || c == '-' || c == '#') failAt(path, line.number, "'.', '-' and '#' are reserved");
        if (legend.index.count(c)) failAt(path, line.number, "this character already has a colour");
        for (int v : rgb)
            if (v < 0 || v > 255) failAt(path, line.number, "colour components run from 0 to 255");
        if (rgb[0] == 255 && rgb[1] == 0 && rgb[2] == 255)
            failAt(path, line.number, "magenta is the transparent colour and cannot be drawn");
        legend.index[c] = static_cast<int>(legend.colours.size());
        legend.colours.push_back({static_cast<uint8_t>(rgb[0]), static_cast<uint8_t>(rgb[1]),
                                  static_cast<uint8_t>(rgb[2])});
    }
    return legend;
}

Picture mirrored(const Picture& p)
{
    Picture out;
    for (int y = 0; y < ART_SIZE; ++y)
        for (int x = 0; x < ART_SIZE; ++x) out[y][x] = p[y][ART_SIZE - 1 - x];
    return out;
}

Picture flipped(const Picture& p)
{
    Picture out;
    for (int y = 0; y < ART_SIZE; ++y) out[y] = p[ART_SIZE - 1 - y];
    return out;
}

Picture rotated(const Picture& p)
{
    Picture out;
    for (int y = 0; y < ART_SIZE; ++y)
        for (int x = 0; x < ART_SIZE; ++x) out[y][x] = p[ART_SIZE - 1 - x][y];
    return out;
}

Picture shifted(const Picture& p, int dx, int dy)
{
    Picture out = emptyPicture();
    for (int y = 0; y < ART_SIZE; ++y)
        for (int x = 0; x < ART_SIZE; ++x) {
            const int sx = x - dx;
            const int sy = y - dy;
            if (sx >= 0 && sx < ART_SIZE && sy >= 0 && sy < ART_SIZE) out[y][x] = p[sy][sx];
        }
    return out;
}

struct Sheet {
    std::map<int, Picture> cells;
    bool opaque = false;
};

// One directive line of a cell: changes the picture drawn so far.
void applyDirective(const std::string& path, int number, const std::vector<std::string>& parts,
                    const Sheet& sheet, const Legend& legend, Picture& picture, bool& hasSource)
{
    const std::string& word = parts[0];
    if (word == "from") {
        int source = 0;
        if (parts.size() != 2 || !parseWhole(parts[1], source)) failAt(path, number, "expected \"from N\"");
        const auto found = sheet.cells.find(source);
        if (found == sheet.cells.end()) failAt(path, number, "cell " + parts[1] + " is not drawn above this line");
        picture = found->second;
        hasSource = true;
    } else if (word == "mirror") {
        picture = mirrored(picture);
    } else if (word == "flip") {
        picture = flipped(picture);
    } else if (word == "rotate") {
        picture = rotated(picture);
    } else if (word == "shift") {
        int dx = 0, dy = 0;
        if (parts.size() != 3 || !parseWhole(parts[1], dx) || !parseWhole(parts[2], dy))
            failAt(path, number, "expected \"shift DX DY\"");
        picture = shifted(picture, dx, dy);
    } else {
        std::map<int, int> change;
        for (size_t k = 1; k < parts.size(); ++k) {
            const std::string& pair = parts[k];
            if (pair.size() != 3 || pair[1] != '>' || !legend.index.count(pair[0]) || !legend.index.count(pair[2]))
                failAt(path, number, "expected pairs of colour characters such as n>y");
            change[legend.index.at(pair[0])] = legend.index.at(pair[2]);
        }
        for (auto& row : picture)
            for (int& px : row)
                if (change.count(px)) px = change[px];
    }
}

// Reads the art file cell by cell; every fault stops the tool with the line that shows it.
Sheet readArt(const std::string& path, const Legend& legend)
{
    const std::vector<SourceLine> lines = readSourceLines(path);
    Sheet sheet;
    size_t i = 0;
    while (i < lines.size()) {
        const SourceLine& line = lines[i++];
        if (isCommentOrBlank(line.text)) continue;
        const std::vector<std::string> words = splitWords(line.text);
        if (words.size() == 1 && words[0] == "opaque") {
            sheet.opaque = true;
            continue;
        }
        int cell = 0;
        if (words.size() < 2 || words[0] != "cell" || !parseWhole(words[1], cell))
            failAt(path, line.number, "expected \"cell N name\"");
        if (cell < 0 || cell > LAST_ADDRESSABLE_CELL)
            failAt(path, line.number, "cells run from 0 to " + std::to_string(LAST_ADDRESSABLE_CELL));
        if (sheet.cells.count(cell)) failAt(path, line.number, "cell " + words[1] + " was already drawn");

        Picture picture = emptyPicture();
        bool hasSource = false;
        int rows = 0;
        while (i < lines.size()) {
            const SourceLine& body = lines[i];
            if (isCommentOrBlank(body.text)) {
                if (rows > 0 && rows < ART_SIZE) failAt(path, body.number, "a cell is 20 rows high");
                ++i;
                continue;
            }
            const std::vector<std::string> parts = splitWords(body.text);
            const std::string& word = parts[0];
            if (word == "cell" || word == "opaque") break;
            ++i;
            const bool directive = word == "from" || word == "mirror" || word == "flip" ||
                                   word == "rotate" || word == "shift" || word == "swap";
            if (directive) {
                if (rows > 0) failAt(path, body.number, "directives come before the rows");
                applyDirective(path, body.number, parts, sheet, legend, picture, hasSource);
                continue;
            }
            if (rows >= ART_SIZE)
                failAt(path, body.number, "a cell is 20 rows high; start the next with \"cell N name\"");
            const std::string row = trimmed(body.text);
            if (row.size() != ART_SIZE) failAt(path, body.number, "a row is 20 characters wide");
            for (int x = 0; x < ART_SIZE; ++x) {
                const char c = row[x];
                if (c == '.') continue;
                if (c == '-') {
                    picture[rows][x] = TRANSPARENT;
                    continue;
                }
                const auto found = legend.index.find(c);
                if (found == legend.index.end())
                    failAt(path, body.number, std::string("the colour '") + c + "' is not in the legend");
                picture[rows][x] = found->second;
            }
            ++rows;
        }
        if (rows != 0 && rows != ART_SIZE) failAt(path, line.number, "a cell is 20 rows high");
        if (rows == 0 && !hasSource) failAt(path, line.number, "the cell has neither rows nor \"from\"");
        if (sheet.opaque)
            for (const auto& row : picture)
                for (int px : row)
                    if (px == TRANSPARENT)
                        failAt(path, line.number, "this sheet is opaque but the cell has transparent pixels");
        sheet.cells[cell] = picture;
    }
    if (sheet.cells.empty()) failAt(path, 0, "no cell is drawn");
    return sheet;
}

// An uncompressed 24-bit BMP, rows stored bottom-up, each padded to four bytes.
std::string encodeBmp(const Sheet& sheet, const Legend& legend)
{
    const int cellCount = sheet.cells.rbegin()->first + 1;
    const int width = cellCount * CELL_PIXELS;
    const int height = CELL_PIXELS;
    const int rowBytes = bmpRowBytes(width);
    std::string out = bmpHeader24(width, height);

    for (int y = height - 1; y >= 0; --y) {
        std::string row;
        for (int x = 0; x < width; ++x) {
            const int cell = x / CELL_PIXELS;
            const int ax = (x % CELL_PIXELS) / SCALE;
            const int ay = y / SCALE;
            Rgb c{255, 0, 255};
            const auto found = sheet.cells.find(cell);
            if (found != sheet.cells.end() && found->second[ay][ax] != TRANSPARENT)
                c = legend.colours[found->second[ay][ax]];
            row += static_cast<char>(c.b);
            row += static_cast<char>(c.g);
            row += static_cast<char>(c.r);
        }
        row.resize(rowBytes, '\0');
        out += row;
    }
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: make_sheet COLOURS ART OUTPUT.bmp\n");
        return 2;
    }
    const Legend legend = readLegend(argv[1]);
    const Sheet sheet = readArt(argv[2], legend);
    writeOutputFile(argv[3], encodeBmp(sheet, legend));
    return 0;
}
