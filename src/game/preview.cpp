// Pictures for content authors, drawn headless with the engine's own drawing: the whole of a map
// (`oath --preview MAP FILE`) and both sheets with their cells' numbers (`oath --sheets FILE`).
// Called by main. The engine draws into screenSurface; while a picture is drawn that is the
// picture itself, as large as the whole map, with the camera at the map's top-left corner.
#include "game/preview.hpp"

#include <SDL.h>
#include <SDL_ttf.h>
#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "core/files.hpp"
#include "core/state.hpp"
#include "core/text.hpp"
#include "game/startup.hpp"
#include "platform/picture_file.hpp"
#include "render/image.hpp"
#include "render/map_view.hpp"
#include "render/text.hpp"
#include "world/map_file.hpp"

namespace {

constexpr int32_t PREVIEW_PAD = 8;  // right of the last column and below the last row
constexpr int32_t TEXT_COLOUR = 31;
constexpr int32_t SHADOW_COLOUR = 16;

// The sheets picture: cells in rows of SHEET_COLUMNS boxes, each box a number over a cell.
constexpr int32_t SHEET_COLUMNS = 16;
constexpr int32_t SHEET_BOX_WIDTH = 48;
constexpr int32_t SHEET_BOX_HEIGHT = 64;
constexpr int32_t SHEET_LABEL_HEIGHT = 20;
constexpr int32_t SHEET_TITLE_HEIGHT = 24;

// True once the picture is written or refused by the preview itself. Any other end that comes
// through platformExit (a sheet or the video mode that failed) is a failed preview.
bool previewDone = false;

void endPreview(int code)
{
    if (previewDone) return;
    std::fprintf(stderr, "oath: the picture could not be drawn: the game could not start its drawing (exit %d)\n",
                 code);
    std::fflush(stdout);
    std::exit(2);
}

// What start-up does before the first frame, without the script, the music and the main loop:
// the font glyphs, the start values, the video mode (SDL's dummy driver), the palette and sheets.
void startDrawing()
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    platform.exitObserver = endPreview;
    loadFontGlyphs();
    setStartValues();
    initDisplay();
    loadPalette();
    backSheet = loadImage("data/back2x.bmp");
    spriteSheet = loadImage("data/spr2x.bmp");
    cutSheets();
}

// Ends what startDrawing started and gives back code, without leaving through platformExit.
int stopDrawing(int code)
{
    previewDone = true;
    releaseDrawingCaches();
    if (gameFont) TTF_CloseFont(gameFont);
    gameFont = nullptr;
    TTF_Quit();
    if (platform.windowSurface && screenSurface && screenSurface != platform.windowSurface)
        SDL_FreeSurface(screenSurface);
    screenSurface = platform.windowSurface = nullptr;
    SDL_Quit();
    closeAllFiles();
    return code;
}

// A picture in the screen's own format, so that every blit and pixel is what the screen gets.
SDL_Surface* makePicture(int32_t width, int32_t height)
{
    const SDL_PixelFormat* f = screenSurface->format;
    SDL_Surface* picture =
        SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, f->BitsPerPixel, f->Rmask, f->Gmask, f->Bmask, f->Amask);
    if (picture && f->palette) SDL_SetColors(picture, f->palette->colors, 0, f->palette->ncolors);
    return picture;
}

// Writes the picture whole and puts the screen back. 0, or 2 when the file cannot be written (it
// is then as it was, and no part of the picture is left anywhere).
int savePicture(SDL_Surface* picture, SDL_Surface* screen, const std::string& path)
{
    screenSurface = screen;
    releaseDrawingCaches();
    std::string why;
    const bool written = writePictureFile(picture, path, PICTURE_FREE_PATH, why);
    SDL_FreeSurface(picture);
    if (written) return 0;
    std::fprintf(stderr, "oath: cannot write the picture %s: %s\n", path.c_str(), why.c_str());
    return 2;
}

void fillBox(SDL_Surface* surface, int32_t x, int32_t y, int32_t w, int32_t h, uint8_t r, uint8_t g, uint8_t b)
{
    SDL_Rect box{static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Uint16>(w), static_cast<Uint16>(h)};
    SDL_FillRect(surface, &box, SDL_MapRGB(surface->format, r, g, b));
}

// The outline of a 40-pixel cell's square, two pixels thick, inside it.
void outlineCell(SDL_Surface* surface, int32_t x, int32_t y, uint8_t r, uint8_t g, uint8_t b)
{
    fillBox(surface, x, y, CELL_SIZE, 2, r, g, b);
    fillBox(surface, x, y + CELL_SIZE - 2, CELL_SIZE, 2, r, g, b);
    fillBox(surface, x, y, 2, CELL_SIZE, r, g, b);
    fillBox(surface, x + CELL_SIZE - 2, y, 2, CELL_SIZE, r, g, b);
}

uint32_t readPixel(const SDL_Surface* s, int32_t x, int32_t y)
{
    const uint8_t* p = static_cast<const uint8_t*>(s->pixels) + static_cast<long long>(y) * s->pitch +
                       static_cast<long long>(x) * s->format->BytesPerPixel;
    switch (s->format->BytesPerPixel) {
    case 1: return *p;
    case 2: return *reinterpret_cast<const uint16_t*>(p);
    case 3: return SDL_BYTEORDER == SDL_LIL_ENDIAN ? p[0] | p[1] << 8 | p[2] << 16 : p[2] | p[1] << 8 | p[0] << 16;
    default: return *reinterpret_cast<const uint32_t*>(p);
    }
}

void writePixel(SDL_Surface* s, int32_t x, int32_t y, uint32_t value)
{
    uint8_t* p = static_cast<uint8_t*>(s->pixels) + static_cast<long long>(y) * s->pitch +
                 static_cast<long long>(x) * s->format->BytesPerPixel;
    switch (s->format->BytesPerPixel) {
    case 1: *p = static_cast<uint8_t>(value); break;
    case 2: *reinterpret_cast<uint16_t*>(p) = static_cast<uint16_t>(value); break;
    case 3:
        for (int i = 0; i < 3; ++i)
            p[SDL_BYTEORDER == SDL_LIL_ENDIAN ? i : 2 - i] = static_cast<uint8_t>(value >> (8 * i));
        break;
    default: *reinterpret_cast<uint32_t*>(p) = value; break;
    }
}

// Lightens one pixel halfway to white: the grid shows on dark and light tiles alike.
void lighten(SDL_Surface* s, int32_t x, int32_t y)
{
    if (x < 0 || y < 0 || x >= s->w || y >= s->h) return;
    Uint8 r = 0, g = 0, b = 0;
    SDL_GetRGB(readPixel(s, x, y), s->format, &r, &g, &b);
    writePixel(s, x, y, SDL_MapRGB(s->format, (r + 255) / 2, (g + 255) / 2, (b + 255) / 2));
}

// The grid on the first pixel column and row of every cell, and the lines closing the last ones.
void drawGrid(SDL_Surface* s, int32_t columns, int32_t rows)
{
    if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return;
    const int32_t right = PREVIEW_MARGIN + CELL_SIZE * columns, bottom = PREVIEW_MARGIN + CELL_SIZE * rows;
    for (int32_t i = 0; i <= columns; ++i)
        for (int32_t y = PREVIEW_MARGIN; y <= bottom; ++y) lighten(s, PREVIEW_MARGIN + CELL_SIZE * i, y);
    for (int32_t j = 0; j <= rows; ++j)
        for (int32_t x = PREVIEW_MARGIN; x <= right; ++x)
            if ((x - PREVIEW_MARGIN) % CELL_SIZE != 0) lighten(s, x, PREVIEW_MARGIN + CELL_SIZE * j);
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
}

// Text in the game's bitmap font with its shadow, its first letter's top-left near screen pixel
// (x, y). drawText works in logical (2 x 2) pixels and starts a text 8 of them to the right.
void drawLabel(int32_t x, int32_t y, const std::string& text)
{
    const int32_t lx = x / 2 - 8;
    int32_t shadowY = y / 2;
    drawText(shadowY, lx + 1, text, SHADOW_COLOUR);
    int32_t textY = y / 2 - 1;
    drawText(textY, lx, text, TEXT_COLOUR);
}

// The row number (and the entry, when there is one) on the object's top-left corner, and an
// outline round the invisible ones: yellow for touch objects, red for triggers, grey for the
// invisible walls (any other negative sprite).
void markObjects()
{
    for (int row = -100; row <= 140; ++row) {
        const WorldObject& o = objects[row];
        if (o.sprite == 0) continue;
        if (!cellPixel.contains(o.cellX) || !cellPixel.contains(o.cellY)) continue;
        if (!mapGrid.contains(o.cellX) || !mapGrid[o.cellX].contains(o.cellY)) continue;
        const long long x = static_cast<long long>(cellPixel[o.cellX]) + o.offsetX + PvPVarX;
        const long long y = static_cast<long long>(cellPixel[o.cellY]) + o.offsetY + PvPVarY;
        // An offset that puts the object far off the picture leaves it unmarked.
        if (x < -CELL_SIZE || y < -CELL_SIZE || x > screenSurface->w || y > screenSurface->h) continue;
        const int32_t px = static_cast<int32_t>(x), py = static_cast<int32_t>(y);
        if (o.sprite == SPRITE_TOUCH) outlineCell(screenSurface, px, py, 255, 220, 0);
        else if (o.sprite == SPRITE_TRIGGER) outlineCell(screenSurface, px, py, 255, 40, 40);
        else if (o.sprite < 0) outlineCell(screenSurface, px, py, 160, 160, 160);
        drawLabel(px + 2, py + 2, formatInt(row));
        if (o.scriptEntry != 0) {
            // Appended rather than "E" + text, which GCC 12 misreads as an overlapping copy.
            std::string entry = "E";
            entry += formatInt(o.scriptEntry);
            drawLabel(px + 2, py + 20, entry);
        }
    }
}

// Column numbers above the map, row numbers left of it.
void drawMargins(int32_t columns, int32_t rows)
{
    for (int32_t i = 0; i < columns; ++i) {
        const std::string number = formatInt(i);
        const int32_t width = 14 * static_cast<int32_t>(number.size());
        drawLabel(PREVIEW_MARGIN + CELL_SIZE * i + (CELL_SIZE - width) / 2, PREVIEW_MARGIN - 24, number);
    }
    for (int32_t j = 1; j <= rows; ++j) {
        const std::string number = formatInt(j);
        const int32_t width = 14 * static_cast<int32_t>(number.size());
        drawLabel(PREVIEW_MARGIN - 4 - width, PREVIEW_MARGIN + CELL_SIZE * (j - 1) + 10, number);
    }
}

int32_t cellsOf(const SDL_Surface* sheet)
{
    return sheet ? sheet->w / CELL_SIZE : 0;
}

int32_t shownTileCells(int32_t tileCells)
{
    return std::max(0, tileCells - TILE_SHEET_OFFSET);
}

int32_t boxRows(int32_t cells)
{
    return (cells + SHEET_COLUMNS - 1) / SHEET_COLUMNS;
}

// The top of the first row of boxes of the tile sheet (0) or the sprite sheet (1).
int32_t sheetTop(int sheet, int32_t tileCells)
{
    const int32_t tiles = PREVIEW_PAD + SHEET_TITLE_HEIGHT;
    if (sheet == 0) return tiles;
    return tiles + boxRows(shownTileCells(tileCells)) * SHEET_BOX_HEIGHT + PREVIEW_PAD + SHEET_TITLE_HEIGHT;
}

}  // namespace

int previewMap(const std::string& mapName, const std::string& path)
{
    int32_t number = 0;
    if (!findMapNumber(mapName, number)) {
        closeAllFiles();
        std::fprintf(stderr, "oath: no map \"%s\" in maps.txt (give its base name, as \"village\", or its number)\n",
                     mapName.c_str());
        return 2;
    }
    startDrawing();
    // The people table comes from entry 0, which the preview does not run: with no person the
    // hero keeps the sprite his object file gives instead of the "up" frame of an empty row.
    objects[PLAYER_ROW].person = 0;
    loadMap(number);

    const int32_t columns = mapLastColumn + 1, rows = mapLastRow;
    SDL_Surface* screen = screenSurface;
    SDL_Surface* picture = makePicture(PREVIEW_MARGIN + CELL_SIZE * columns + PREVIEW_PAD,
                                       PREVIEW_MARGIN + CELL_SIZE * rows + PREVIEW_PAD);
    if (!picture) {
        std::fprintf(stderr, "oath: the picture of map %s is too large to make\n", mapName.c_str());
        return stopDrawing(2);
    }
    fillBox(picture, 0, 0, picture->w, picture->h, 24, 24, 24);
    screenSurface = picture;
    // The camera at the map's top-left corner, moved into the margin; the visible range is the
    // whole map, rows 1 to the last (row 0 is no row of the file).
    PvPVarX = PREVIEW_MARGIN;
    PvPVarY = PREVIEW_MARGIN - CELL_SIZE;
    rememberedPvPVarX = PvPVarX;
    rememberedPvPVarY = PvPVarY;
    firstVisibleColumn = 0;
    lastVisibleColumn = mapLastColumn;
    firstVisibleRow = rows > 0 ? 1 : 0;
    lastVisibleRow = rows;
    if (rows > 0 && columns > 0) {
        drawMap();
        drawGrid(picture, columns, rows);
        drawObjects();
        markObjects();
    }
    drawMargins(columns, rows);
    return stopDrawing(savePicture(picture, screen, path));
}

bool sheetsCellPlace(int sheet, int32_t cell, int32_t tileCells, int32_t spriteCells, int32_t& x, int32_t& y)
{
    int32_t index = 0;
    if (sheet == 0) {
        if (cell < TILE_SHEET_OFFSET || cell >= tileCells) return false;
        index = cell - TILE_SHEET_OFFSET;
    } else {
        if (sheet != 1 || cell < 0 || cell >= spriteCells) return false;
        index = cell;
    }
    x = PREVIEW_PAD + (index % SHEET_COLUMNS) * SHEET_BOX_WIDTH + (SHEET_BOX_WIDTH - CELL_SIZE) / 2;
    y = sheetTop(sheet, tileCells) + (index / SHEET_COLUMNS) * SHEET_BOX_HEIGHT + SHEET_LABEL_HEIGHT;
    return true;
}

void sheetsPictureSize(int32_t tileCells, int32_t spriteCells, int32_t& width, int32_t& height)
{
    width = 2 * PREVIEW_PAD + SHEET_COLUMNS * SHEET_BOX_WIDTH;
    height = sheetTop(1, tileCells) + boxRows(std::max(0, spriteCells)) * SHEET_BOX_HEIGHT + PREVIEW_PAD;
}

int previewSheets(const std::string& path)
{
    startDrawing();
    const int32_t tileCells = cellsOf(backSheet), spriteCells = cellsOf(spriteSheet);
    int32_t width = 0, height = 0;
    sheetsPictureSize(tileCells, spriteCells, width, height);
    SDL_Surface* screen = screenSurface;
    SDL_Surface* picture = makePicture(width, height);
    if (!picture) {
        std::fputs("oath: the picture of the sheets is too large to make\n", stderr);
        return stopDrawing(2);
    }
    fillBox(picture, 0, 0, width, height, 24, 24, 24);
    screenSurface = picture;
    drawLabel(PREVIEW_PAD, sheetTop(0, tileCells) - SHEET_TITLE_HEIGHT + 2, "TILES: CODE C IS CELL C+36");
    drawLabel(PREVIEW_PAD, sheetTop(1, tileCells) - SHEET_TITLE_HEIGHT + 2, "SPRITES: SPRITE S IS CELL S-1");
    for (int sheet = 0; sheet <= 1; ++sheet) {
        const int32_t cells = sheet == 0 ? tileCells : spriteCells;
        for (int32_t cell = 0; cell < cells; ++cell) {
            int32_t x = 0, y = 0;
            if (!sheetsCellPlace(sheet, cell, tileCells, spriteCells, x, y)) continue;
            // A grey square behind the cell shows what is transparent (magenta in the sheet).
            fillBox(picture, x, y, CELL_SIZE, CELL_SIZE, 96, 96, 96);
            drawSheetCell(x, y, cell, sheet == 0 ? backSheet : spriteSheet);
            drawLabel(x, y - SHEET_LABEL_HEIGHT, formatInt(sheet == 0 ? cell - TILE_SHEET_OFFSET : cell + 1));
        }
    }
    return stopDrawing(savePicture(picture, screen, path));
}
