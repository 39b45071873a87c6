// make_picture: renders a full-screen picture for the script's "fulsp" (".\pics\NAME.bmp",
// 640 x 480, 24-bit) from a readable composition. The content build runs it as:
//   make_picture COLOURS FONT SOURCE OUTPUT.bmp [NAME=SHEET.bmp ...]
//
// COLOURS is the colour legend of the sheets (content/art/colours.txt); FONT is the game's glyph
// file ("data/chars.spr": six column masks of nine rows for each character from space to Z, bit
// 0 the top row); each NAME=SHEET.bmp names a sheet of 40-pixel cells that the source may draw
// from ("sprites=.../spr2x.bmp").
//
// SOURCE: '#' starts a comment line. Statements, drawn in order, each over what is there:
//   fill C                        the whole picture in colour C
//   gradient C1 C2 [Y H]          rows Y to Y+H-1 (all rows when left out) blend from C1 to C2
//   box X Y W H C                 a filled rectangle
//   border X Y W H T C            a rectangle's edge, T pixels thick, inside it
//   shadow C | shadow none        text drawn after it gets (or loses) a shadow one step down-right
//   text X Y S C WORDS...         the words in the game's font, each font pixel S x S, in colour C;
//                                 X may be "centre". Lower case is drawn with the capitals.
//   cell NAME N X Y S [COUNT]     cell N of sheet NAME scaled S times, COUNT copies side by side;
//                                 the sheet's magenta stays see-through
// Colours are the characters of the legend. Drawing that leaves the picture is cut off. A fault
// in a source stops the tool with the file and line at fault.
#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <map>
#include <optional>
#include <string>

#include "source_text.hpp"

namespace {

constexpr int WIDTH = 640;
constexpr int HEIGHT = 480;
constexpr int CELL_PIXELS = 40;
constexpr int GLYPH_COLUMNS = 6;
constexpr int GLYPH_ROWS = 9;
constexpr int GLYPH_ADVANCE = 7;  // the game's own spacing: the sixth column stays blank
constexpr int FIRST_CODE = 32;
constexpr int LAST_CODE = 90;
constexpr int MAX_SCALE = 16;

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

constexpr Rgb MAGENTA{255, 0, 255};
// The game makes magenta see-through in every picture it loads: the nearest colour stands in.
constexpr Rgb NEAR_MAGENTA{254, 0, 255};

struct Canvas {
    std::vector<Rgb> pixels = std::vector<Rgb>(WIDTH * HEIGHT);

    void plot(long long x, long long y, Rgb c)
    {
        if (x < 0 || y < 0 || x >= WIDTH || y >= HEIGHT) return;
        pixels[static_cast<size_t>(y * WIDTH + x)] = c;
    }
    void fillRect(long long x, long long y, long long w, long long h, Rgb c)
    {
        for (long long yy = std::max(0LL, y); yy < std::min<long long>(HEIGHT, y + h); ++yy)
            for (long long xx = std::max(0LL, x); xx < std::min<long long>(WIDTH, x + w); ++xx) plot(xx, yy, c);
    }
};

// A loaded sheet: width x 40 pixels, top row first.
struct SheetImage {
    int width = 0, height = 0;
    std::vector<Rgb> pixels;
};

using Glyphs = std::array<std::array<int, GLYPH_COLUMNS>, LAST_CODE - FIRST_CODE + 1>;

std::map<char, Rgb> readLegend(const std::string& path)
{
    std::map<char, Rgb> legend;
    for (const SourceLine& line : readSourceLines(path)) {
        if (isCommentOrBlank(line.text)) continue;
        const std::vector<std::string> words = splitWords(line.text);
        int rgb[3];
        if (words.size() < 4 || words[0].size() != 1 || !parseWhole(words[1], rgb[0]) ||
            !parseWhole(words[2], rgb[1]) || !parseWhole(words[3], rgb[2]))
            failAt(path, line.number, "a colour line is: character red green blue name");
        for (int v : rgb)
            if (v < 0 || v > 255) failAt(path, line.number, "colour components run from 0 to 255");
        legend[words[0][0]] = {static_cast<uint8_t>(rgb[0]), static_cast<uint8_t>(rgb[1]),
                               static_cast<uint8_t>(rgb[2])};
    }
    return legend;
}

Glyphs readGlyphs(const std::string& path)
{
    std::vector<int> numbers;
    for (const SourceLine& line : readSourceLines(path))
        for (const std::string& word : splitWords(line.text)) {
            int value = 0;
            if (!parseWhole(word, value) || value < 0 || value >= (1 << GLYPH_ROWS))
                failAt(path, line.number, "a glyph column is a whole number from 0 to 511");
            numbers.push_back(value);
        }
    Glyphs glyphs{};
    if (numbers.size() != glyphs.size() * GLYPH_COLUMNS)
        failAt(path, 0, "the glyph file holds 354 numbers: six for each character from space to Z");
    for (size_t i = 0; i < numbers.size(); ++i) glyphs[i / GLYPH_COLUMNS][i % GLYPH_COLUMNS] = numbers[i];
    return glyphs;
}

uint32_t get32(const std::string& data, size_t at)
{
    return uint32_t(uint8_t(data[at])) | uint32_t(uint8_t(data[at + 1])) << 8 |
           uint32_t(uint8_t(data[at + 2])) << 16 | uint32_t(uint8_t(data[at + 3])) << 24;
}

// The sheets are the uncompressed 24-bit BMPs that make_sheet writes; nothing else is taken.
SheetImage readSheet(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) failAt(path, 0, "cannot be read");
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (data.size() < 54 || data[0] != 'B' || data[1] != 'M') failAt(path, 0, "is not a BMP file");
    const uint32_t offset = get32(data, 10);
    const int32_t width = static_cast<int32_t>(get32(data, 18));
    const int32_t rawHeight = static_cast<int32_t>(get32(data, 22));
    const int bits = uint8_t(data[28]) | uint8_t(data[29]) << 8;
    if (get32(data, 14) < 40 || bits != 24 || get32(data, 30) != 0)
        failAt(path, 0, "only uncompressed 24-bit BMP sheets are read");
    if (width <= 0 || width > 65536 || rawHeight == 0 || rawHeight < -4096 || rawHeight > 4096)
        failAt(path, 0, "the sheet's size is out of range");
    SheetImage sheet;
    sheet.width = width;
    sheet.height = rawHeight < 0 ? -rawHeight : rawHeight;
    const size_t rowBytes = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
    if (offset > data.size() || data.size() - offset < rowBytes * sheet.height)
        failAt(path, 0, "the sheet's pixels are cut short");
    sheet.pixels.resize(static_cast<size_t>(width) * sheet.height);
    for (int y = 0; y < sheet.height; ++y) {
        const int stored = rawHeight < 0 ? y : sheet.height - 1 - y;
        const size_t row = offset + rowBytes * stored;
        for (int x = 0; x < width; ++x) {
            const size_t p = row + 3 * static_cast<size_t>(x);
            sheet.pixels[static_cast<size_t>(y) * width + x] = {uint8_t(data[p + 2]), uint8_t(data[p + 1]),
                                                                 uint8_t(data[p])};
        }
    }
    return sheet;
}

// Everything a statement may use: the legend, the font and the named sheets.
struct Materials {
    std::map<char, Rgb> legend;
    Glyphs glyphs{};
    std::map<std::string, SheetImage> sheets;
};

struct Statement {
    const std::string& path;
    int line;
    const std::vector<std::string>& words;

    [[noreturn]] void fail(const std::string& message) const { failAt(path, line, message); }

    int number(size_t i, int low, int high) const
    {
        int value = 0;
        if (i >= words.size() || !parseWhole(words[i], value))
            fail("word " + std::to_string(i + 1) + " must be a whole number");
        if (value < low || value > high)
            fail("word " + std::to_string(i + 1) + " runs from " + std::to_string(low) + " to " +
                 std::to_string(high));
        return value;
    }
    Rgb colour(size_t i, const Materials& m) const
    {
        if (i >= words.size() || words[i].size() != 1 || !m.legend.count(words[i][0]))
            fail("word " + std::to_string(i + 1) + " must be a colour character of the legend");
        return m.legend.at(words[i][0]);
    }
    void expectWords(size_t low, size_t high, const std::string& form) const
    {
        if (words.size() < low || words.size() > high) fail("expected \"" + form + "\"");
    }
};

// The text after the first `count` words of a line, blanks inside it kept.
std::string textAfterWords(const std::string& line, int count)
{
    size_t at = 0;
    for (int i = 0; i < count; ++i) {
        at = line.find_first_not_of(" \t", at);
        at = line.find_first_of(" \t", at);
        if (at == std::string::npos) return "";
    }
    const size_t start = line.find_first_not_of(" \t", at);
    return start == std::string::npos ? "" : trimmed(line.substr(start));
}

void drawGlyphs(Canvas& canvas, const Glyphs& glyphs, const std::string& text, int x, int y, int scale, Rgb c)
{
    for (size_t i = 0; i < text.size(); ++i) {
        const auto& glyph = glyphs[static_cast<unsigned char>(text[i]) - FIRST_CODE];
        const long long left = x + static_cast<long long>(i) * GLYPH_ADVANCE * scale;
        for (int column = 0; column < GLYPH_COLUMNS; ++column)
            for (int row = 0; row < GLYPH_ROWS; ++row)
                if (glyph[column] & (1 << row))
                    canvas.fillRect(left + column * scale, y + row * scale, scale, scale, c);
    }
}

void drawStatement(Canvas& canvas, const Materials& m, const Statement& s, const std::string& lineText,
                   std::optional<Rgb>& shadow)
{
    const std::string& word = s.words[0];
    if (word == "fill") {
        s.expectWords(2, 2, "fill C");
        canvas.fillRect(0, 0, WIDTH, HEIGHT, s.colour(1, m));
    } else if (word == "gradient") {
        if (s.words.size() != 3 && s.words.size() != 5) s.fail("expected \"gradient C1 C2 [Y H]\"");
        const Rgb top = s.colour(1, m), bottom = s.colour(2, m);
        const int y = s.words.size() == 5 ? s.number(3, 0, HEIGHT - 1) : 0;
        const int h = s.words.size() == 5 ? s.number(4, 1, HEIGHT) : HEIGHT;
        for (int k = 0; k < h; ++k) {
            const int d = h > 1 ? h - 1 : 1;
            auto blend = [&](uint8_t a, uint8_t b) { return static_cast<uint8_t>((a * (d - k) + b * k + d / 2) / d); };
            canvas.fillRect(0, y + k, WIDTH, 1, {blend(top.r, bottom.r), blend(top.g, bottom.g), blend(top.b, bottom.b)});
        }
    } else if (word == "box") {
        s.expectWords(6, 6, "box X Y W H C");
        canvas.fillRect(s.number(1, -WIDTH, WIDTH), s.number(2, -HEIGHT, HEIGHT), s.number(3, 0, WIDTH),
                        s.number(4, 0, HEIGHT), s.colour(5, m));
    } else if (word == "border") {
        s.expectWords(7, 7, "border X Y W H T C");
        const int x = s.number(1, -WIDTH, WIDTH), y = s.number(2, -HEIGHT, HEIGHT);
        const int w = s.number(3, 0, WIDTH), h = s.number(4, 0, HEIGHT), t = s.number(5, 1, HEIGHT);
        const Rgb c = s.colour(6, m);
        canvas.fillRect(x, y, w, t, c);
        canvas.fillRect(x, y + h - t, w, t, c);
        canvas.fillRect(x, y, t, h, c);
        canvas.fillRect(x + w - t, y, t, h, c);
    } else if (word == "shadow") {
        s.expectWords(2, 2, "shadow C");
        if (s.words[1] == "none")
            shadow.reset();
        else
            shadow = s.colour(1, m);
    } else if (word == "text") {
        if (s.words.size() < 6) s.fail("expected \"text X Y S C WORDS...\"");
        const int scale = s.number(3, 1, MAX_SCALE);
        const Rgb c = s.colour(4, m);
        std::string text = textAfterWords(lineText, 5);
        for (char& ch : text) {
            if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
            if (ch < FIRST_CODE || ch > LAST_CODE)
                s.fail(std::string("the font has no '") + ch + "': it draws space to Z and lower case");
        }
        const long long width = static_cast<long long>(text.size()) * GLYPH_ADVANCE * scale - scale;
        const int x = s.words[1] == "centre" ? static_cast<int>((WIDTH - width) / 2) : s.number(1, -WIDTH, WIDTH);
        const int y = s.number(2, -HEIGHT, HEIGHT);
        if (shadow) drawGlyphs(canvas, m.glyphs, text, x + scale, y + scale, scale, *shadow);
        drawGlyphs(canvas, m.glyphs, text, x, y, scale, c);
    } else if (word == "cell") {
        s.expectWords(6, 7, "cell NAME N X Y S [COUNT]");
        const auto found = m.sheets.find(s.words[1]);
        if (found == m.sheets.end()) s.fail("no sheet is named " + s.words[1] + " on the command line");
        const SheetImage& sheet = found->second;
        const int cell = s.number(2, 0, sheet.width / CELL_PIXELS - 1);
        const int x = s.number(3, -WIDTH, WIDTH), y = s.number(4, -HEIGHT, HEIGHT);
        const int scale = s.number(5, 1, MAX_SCALE);
        const int count = s.words.size() == 7 ? s.number(6, 1, WIDTH) : 1;
        for (int copy = 0; copy < count; ++copy)
            for (int sy = 0; sy < std::min(sheet.height, CELL_PIXELS); ++sy)
                for (int sx = 0; sx < CELL_PIXELS; ++sx) {
                    const Rgb c = sheet.pixels[static_cast<size_t>(sy) * sheet.width + cell * CELL_PIXELS + sx];
                    if (c == MAGENTA) continue;
                    canvas.fillRect(x + static_cast<long long>(copy) * CELL_PIXELS * scale + sx * scale,
                                    y + sy * scale, scale, scale, c);
                }
    } else {
        s.fail("unknown statement \"" + word + "\"");
    }
}

// An uncompressed 24-bit BMP, rows stored bottom-up (640 x 3 bytes needs no padding).
std::string encodeBmp(const Canvas& canvas)
{
    std::string out = bmpHeader24(WIDTH, HEIGHT);
    for (int y = HEIGHT - 1; y >= 0; --y)
        for (int x = 0; x < WIDTH; ++x) {
            Rgb c = canvas.pixels[static_cast<size_t>(y) * WIDTH + x];
            if (c == MAGENTA) c = NEAR_MAGENTA;
            out += static_cast<char>(c.b);
            out += static_cast<char>(c.g);
            out += static_cast<char>(c.r);
        }
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: make_picture COLOURS FONT SOURCE OUTPUT.bmp [NAME=SHEET.bmp ...]\n");
        return 2;
    }
    Materials materials;
    materials.legend = readLegend(argv[1]);
    materials.glyphs = readGlyphs(argv[2]);
    for (int i = 5; i < argc; ++i) {
        const std::string named = argv[i];
        const size_t equals = named.find('=');
        if (equals == std::string::npos || equals == 0) failAt(named, 0, "expected NAME=SHEET.bmp");
        materials.sheets[named.substr(0, equals)] = readSheet(named.substr(equals + 1));
    }

    const std::string source = argv[3];
    Canvas canvas;
    std::optional<Rgb> shadow;
    bool drawn = false;
    for (const SourceLine& line : readSourceLines(source)) {
        if (isCommentOrBlank(line.text)) continue;
        const std::vector<std::string> words = splitWords(line.text);
        drawStatement(canvas, materials, Statement{source, line.number, words}, line.text, shadow);
        drawn = true;
    }
    if (!drawn) failAt(source, 0, "draws nothing");
    writeOutputFile(argv[4], encodeBmp(canvas));
    return 0;
}
