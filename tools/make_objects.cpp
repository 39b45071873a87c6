// make_objects: turns a readable list of a map's objects (content/maps/NAME.objects) into the
// game's object file: 241 lines of 10 integers, for object rows -100 to 140 in order.
// The content build runs it as: make_objects SOURCE OUTPUT.
//
// SOURCE: '#' starts a comment (also after the fields). One object per line:
//   ROW X Y SPRITE [entry=N] [motion=N] [target=N] [counter=N] [ox=N] [oy=N]
// ROW is the object row (-100 to 140), X and Y its cell, SPRITE its sprite number (0 none,
// 50 an invisible touch object, -30 an invisible trigger). The named fields default to 0: entry
// is the script entry, motion the motion code, ox and oy the pixel offsets in the cell. Rows
// not listed are empty (all zero). The tenth number of each line is written as 0: the game
// reads it and throws it away.
#include <array>
#include <map>
#include <string>

#include "source_text.hpp"

namespace {

constexpr int FIRST_ROW = -100;
constexpr int LAST_ROW = 140;

// Field positions in a record, after cellX, cellY and sprite.
const std::map<std::string, int> NAMED_FIELDS = {
    {"ox", 3}, {"oy", 4}, {"entry", 5}, {"motion", 6}, {"target", 7}, {"counter", 8}};

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_objects SOURCE OUTPUT\n");
        return 2;
    }
    const std::string source = argv[1];
    std::map<int, std::array<int, 10>> records;

    for (const SourceLine& line : readSourceLines(source)) {
        std::string text = line.text;
        const auto comment = text.find('#');
        if (comment != std::string::npos) text.resize(comment);
        const std::vector<std::string> words = splitWords(text);
        if (words.empty()) continue;

        std::array<int, 10> record{};
        int row = 0;
        if (words.size() < 4 || !parseWhole(words[0], row) || !parseWhole(words[1], record[0]) ||
            !parseWhole(words[2], record[1]) || !parseWhole(words[3], record[2]))
            failAt(source, line.number, "an object line starts with: row x y sprite");
        if (row < FIRST_ROW || row > LAST_ROW) failAt(source, line.number, "object rows run from -100 to 140");
        if (records.count(row)) failAt(source, line.number, "row " + words[0] + " is already placed");
        for (size_t k = 4; k < words.size(); ++k) {
            const auto equals = words[k].find('=');
            const std::string name = words[k].substr(0, equals);
            int value = 0;
            const auto field = NAMED_FIELDS.find(name);
            if (equals == std::string::npos || field == NAMED_FIELDS.end() ||
                !parseWhole(words[k].substr(equals + 1), value))
                failAt(source, line.number,
                       "\"" + words[k] + "\": fields are entry=, motion=, target=, counter=, ox=, oy=");
            record[field->second] = value;
        }
        records[row] = record;
    }

    std::string out;
    for (int row = FIRST_ROW; row <= LAST_ROW; ++row) {
        const auto found = records.find(row);
        const std::array<int, 10> record = found == records.end() ? std::array<int, 10>{} : found->second;
        for (int k = 0; k < 10; ++k) out += std::to_string(record[k]) + (k < 9 ? " " : "\n");
    }
    writeOutputFile(argv[2], out);
    return 0;
}
