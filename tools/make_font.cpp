// make_font: turns the text-art font (content/font.txt) into the glyph file ".\data\chars.spr":
// for character codes 32 to 90, six column masks of nine rows (bit 0 the top row), one
// character per line. The content build runs it as: make_font SOURCE OUTPUT.
//
// Source format: ';' starts a comment line; "[A]" starts the glyph of the character between the
// brackets ("[ ]" is the space); the glyph is the next 9 lines of 6 characters, '#' drawn and
// '.' blank, the top row first. Every character from 32 to 90 must be given exactly once.
#include <array>
#include <map>
#include <string>

#include "source_text.hpp"

namespace {

constexpr int FIRST_CODE = 32;
constexpr int LAST_CODE = 90;
constexpr int COLUMNS = 6;
constexpr int ROWS = 9;

using Glyph = std::array<int, COLUMNS>;

bool isGlyphHeader(const std::string& text)
{
    return text.size() == 3 && text[0] == '[' && text[2] == ']';
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_font SOURCE OUTPUT\n");
        return 2;
    }
    const std::string source = argv[1];
    const std::vector<SourceLine> lines = readSourceLines(source);

    std::map<int, Glyph> glyphs;
    size_t i = 0;
    while (i < lines.size()) {
        const SourceLine& line = lines[i++];
        const std::string text = trimmed(line.text);
        if (text.empty() || text[0] == ';') continue;
        if (!isGlyphHeader(line.text))
            failAt(source, line.number, "expected a glyph header such as [A], found \"" + text + "\"");
        const int code = static_cast<unsigned char>(line.text[1]);
        if (code < FIRST_CODE || code > LAST_CODE)
            failAt(source, line.number, "the font holds only the characters from space to Z");
        if (glyphs.count(code)) failAt(source, line.number, "this character was already drawn");

        Glyph glyph{};
        for (int row = 0; row < ROWS; ++row) {
            if (i >= lines.size()) failAt(source, line.number, "the glyph needs 9 rows");
            const SourceLine& pixels = lines[i++];
            if (pixels.text.size() != COLUMNS)
                failAt(source, pixels.number, "a glyph row is 6 characters of '#' and '.'");
            for (int column = 0; column < COLUMNS; ++column) {
                const char c = pixels.text[column];
                if (c == '#')
                    glyph[column] |= 1 << row;
                else if (c != '.')
                    failAt(source, pixels.number, "a glyph row is 6 characters of '#' and '.'");
            }
        }
        glyphs[code] = glyph;
    }

    std::string text;
    for (int code = FIRST_CODE; code <= LAST_CODE; ++code) {
        const auto found = glyphs.find(code);
        if (found == glyphs.end())
            failAt(source, 0, std::string("no glyph for the character '") + static_cast<char>(code) + "'");
        for (int column = 0; column < COLUMNS; ++column)
            text += std::to_string(found->second[column]) + (column + 1 < COLUMNS ? " " : "\n");
    }
    writeOutputFile(argv[2], text);
    return 0;
}
