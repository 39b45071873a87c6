// Pictures for content authors: `oath --preview MAP FILE` draws a whole map as the engine draws it,
// `oath --sheets FILE` both sheets with every cell's number as content writes it. Called by main.
#pragma once

#include <cstdint>
#include <string>

// The preview's margin in pixels, left of column 0 and above row 1: the map's cell (column, row)
// is drawn with its top-left corner at (PREVIEW_MARGIN + 40 * column, PREVIEW_MARGIN + 40 *
// (row - 1)). The grid takes the first pixel row and column of every cell; the other 39 x 39
// pixels of a cell are the engine's own, except where an object's sprite, outline or label falls.
constexpr int32_t PREVIEW_MARGIN = 48;

// Writes the preview of map mapName to path as a BMP, headless (SDL's dummy drivers). Returns 0,
// or 2 with the reason on standard error for a map maps.txt lacks, a file that cannot be written
// or a picture too large to make.
int previewMap(const std::string& mapName, const std::string& path);

// Where the sheets picture puts sheet cell `cell` (sheet 0 the tile sheet, 1 the sprite sheet)
// when the tile sheet has tileCells cells: its top-left pixel. False for a cell the picture leaves
// out (tile cells 0 to 35, which no tile code reaches, and cells outside the sheets).
bool sheetsCellPlace(int sheet, int32_t cell, int32_t tileCells, int32_t spriteCells, int32_t& x, int32_t& y);
// The size of the sheets picture for sheets of tileCells and spriteCells cells.
void sheetsPictureSize(int32_t tileCells, int32_t spriteCells, int32_t& width, int32_t& height);

// Writes both sheets to path as a BMP, headless, each cell under the number content writes for it:
// tile code C (cell C + 36) and sprite S (cell S - 1). Returns 0, or 2 with the reason on
// standard error.
int previewSheets(const std::string& path);
