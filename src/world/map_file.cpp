// Loading a map: its entry in "maps.txt", its tile file and its object file; and a map's number by
// its name. Called by the script's map change command (the developer console's too), --preview and
// --start.
#include "world/map_file.hpp"

#include <algorithm>
#include <cctype>
#include <string>

#include "core/diagnostics.hpp"
#include "core/files.hpp"
#include "core/state.hpp"
#include "core/text.hpp"

namespace {

bool isNumber(const std::string& text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

constexpr int FIRST_FILE_OBJECT = -100;
constexpr int LAST_FILE_OBJECT = 140;
constexpr int OBJECT_FILE_FIELDS = 10;  // the tenth (person) is read and thrown away
constexpr int EXTENT_LABEL_LENGTH = 7;

// An extent from "maps.txt": the number after the 7-character label.
int32_t readExtent(FileHandle index)
{
    return roundToInt(parseNumber(midText(readTextField(index), EXTENT_LABEL_LENGTH + 1, -1)));
}

// Extents are kept inside mapGrid: anything above the last row or column reads up to it, and
// an extent below the first row (1) or column (0) reads nothing at all.
int32_t clampExtent(int32_t extent, int32_t nothing)
{
    if (extent > mapGrid.last) return mapGrid.last;
    if (extent <= nothing) return nothing;
    return extent;
}

void readObjectFile(const std::string& name)
{
    FileHandle file = openTextFile(name);
    if (file == 0) debugPrint("Map file " + name + " is missing");
    for (int row = FIRST_FILE_OBJECT; row <= LAST_FILE_OBJECT; ++row)
        for (int field = 1; field <= OBJECT_FILE_FIELDS; ++field) {
            int32_t value = readIntField(file);
            if (field == OBJECT_FILE_FIELDS) continue;  // person stays what it was
            if (int32_t* slot = objectField(row, field)) *slot = value;
        }
    closeFile(file);
}

void readTileFile(const std::string& name)
{
    FileHandle file = openTextFile(name);
    if (file == 0) debugPrint("Map file " + name + " is missing");
    for (int y = 1; y <= mapLastRow; ++y)
        for (int x = 0; x <= mapLastColumn; ++x) mapGrid[x][y] = readIntField(file);
    closeFile(file);
}

}  // namespace

bool findMapEntry(int32_t mapNumber, int32_t& lastRow, int32_t& lastColumn, std::string& base)
{
    // The entry's first field must be exactly "case <n>": "case 3 " with a trailing blank, or
    // "case 03", is not map 3.
    const std::string wanted = "case " + formatInt(mapNumber);
    FileHandle index = openTextFile("maps.txt");
    bool found = false;
    while (!found && !atEndOfFile(index)) found = readTextField(index) == wanted;
    if (found) {
        lastRow = clampExtent(readExtent(index), 0);
        lastColumn = clampExtent(readExtent(index), -1);
        base = readTextField(index);
    }
    closeFile(index);
    return found;
}

void loadMap(int32_t mapNumber)
{
    currentMap = mapNumber;
    for (auto& column : mapGrid)
        for (int32_t& cell : column) cell = 0;

    std::string base;
    int32_t lastRow = 0, lastColumn = 0;
    if (!findMapEntry(mapNumber, lastRow, lastColumn, base)) {
        // No index or no entry: the grid stays empty and nothing else changes, not the extents,
        // the objects nor the player's sprite.
        debugPrint("Map " + formatInt(mapNumber) + " is not in \"maps.txt\"");
        return;
    }
    mapLastRow = lastRow;
    mapLastColumn = lastColumn;

    readObjectFile(trimLeft(trimRight(base + ".obf")));
    readTileFile(trimLeft(trimRight(base + ".txt")));

    // The player always stands facing up after a load, whatever the object file says; a person
    // outside the people table has no frame to take, and the file's sprite stays.
    int32_t* playerSprite = objectField(PLAYER_ROW, 3);
    const int32_t* upFrame = personFrame(objects[PLAYER_ROW].person, PERSON_UP, 1);
    if (playerSprite && upFrame) *playerSprite = *upFrame;
}

bool findMapNumber(const std::string& name, int32_t& number)
{
    if (name.empty()) return false;
    FileHandle index = openTextFile("maps.txt");
    bool found = false;
    while (!found && !atEndOfFile(index)) {
        const std::string field = readTextField(index);
        // The entry's first field as loadMap looks for it: "case " and the number as formatInt writes it.
        if (field.rfind("case ", 0) != 0 || !isNumber(field.substr(5)) || field.size() > 14) continue;
        const int32_t candidate = static_cast<int32_t>(std::stol(field.substr(5)));
        if (field != "case " + formatInt(candidate)) continue;
        readTextField(index);
        readTextField(index);
        const std::string base = trimLeft(trimRight(readTextField(index)));
        const size_t slash = base.find_last_of("/\\");
        const std::string last = slash == std::string::npos ? base : base.substr(slash + 1);
        if (name == base || name == last || name == formatInt(candidate)) {
            number = candidate;
            found = true;
        }
    }
    closeFile(index);
    return found;
}
