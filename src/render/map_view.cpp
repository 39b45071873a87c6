// The walking view: camera, visible cell range, map tiles and the draw order of the objects.
// Called by the main loop's pass, by the dialogue box, the menus, the console and battles.
#include "render/map_view.hpp"

#include <algorithm>

#include "core/state.hpp"
#include "core/text.hpp"
#include "render/image.hpp"
#include "render/text.hpp"
#include "render/weather.hpp"

namespace {

// Integer results of the view's arithmetic, worked in 64 bits so that extreme offsets from
// scripts wrap instead of overflowing.
int32_t toInt32(long long value)
{
    return static_cast<int32_t>(value);
}

bool onGrid(long long column, long long row)
{
    return mapGrid.contains(column) && mapGrid[column].contains(row);
}

// The camera position for one axis: the object's pixel centred on the screen, then held
// within the limits. The limits are tested in this order, so maxp wins when they cross.
int32_t centredOffset(long long pixel, int32_t screenExtent, int32_t minimum, int32_t maximum)
{
    long long p = -static_cast<long long>(roundToInt(static_cast<double>(pixel) - screenExtent / 2.0));
    if (p > minimum) p = minimum;
    if (p < maximum) p = maximum;
    return toInt32(p);
}

}  // namespace

void updateVisibleRange()
{
    int32_t w = 0, h = 0;
    getScreenSize(w, h);

    if (PvPVarY != rememberedPvPVarY) {
        // A vertical offset 19 pixels into a cell is nudged one further, as the game always did.
        if (PvPVarY % CELL_SIZE == -19) --PvPVarY;
        firstVisibleRow = toInt32(-static_cast<long long>(PvPVarY) / CELL_SIZE);
        lastVisibleRow = toInt32((static_cast<long long>(h) - PvPVarY) / CELL_SIZE);
    }
    if (PvPVarX != rememberedPvPVarX) {
        firstVisibleColumn = toInt32(-static_cast<long long>(PvPVarX) / CELL_SIZE);
        lastVisibleColumn = toInt32(static_cast<long long>(w / CELL_SIZE) + firstVisibleColumn + 1);
    }
    rememberedPvPVarX = PvPVarX;
    rememberedPvPVarY = PvPVarY;
}

void drawMap()
{
    // The visible range may reach past the grid near its edges; cells outside the grid are
    // not part of the map and are skipped.
    long long firstColumn = std::max<long long>(firstVisibleColumn, 0);
    long long lastColumn = std::min<long long>(lastVisibleColumn, MAP_DIMENSION - 1);
    long long firstRow = std::max<long long>(firstVisibleRow, 0);
    long long lastRow = std::min<long long>(lastVisibleRow, MAP_DIMENSION - 1);
    for (long long i = firstColumn; i <= lastColumn; ++i) {
        for (long long j = firstRow; j <= lastRow; ++j) {
            drawSheetCell(toInt32(CELL_SIZE * i + PvPVarX), toInt32(CELL_SIZE * j + PvPVarY),
                          toInt32(static_cast<long long>(mapGrid[i][j]) + TILE_SHEET_OFFSET), backSheet);
        }
    }
}

void focusCamera(int32_t object)
{
    if (!objects.contains(object)) return;
    int32_t w = 0, h = 0;
    getScreenSize(w, h);
    focusObject = object;
    const WorldObject& o = objects[object];
    // An object whose cell has no pixel position leaves that axis of the camera where it is.
    if (cellPixel.contains(o.cellY))
        PvPVarY = centredOffset(static_cast<long long>(cellPixel[o.cellY]) + o.offsetY, h, minimumpy, maxpy);
    if (cellPixel.contains(o.cellX))
        PvPVarX = centredOffset(static_cast<long long>(cellPixel[o.cellX]) + o.offsetX, w, minimumpx, maxpx);
    lastFocusedObject = object;
}

int32_t raiseCameraAbove(int32_t object, int32_t bottom)
{
    const int32_t before = PvPVarY;
    if (!objects.contains(object)) return before;
    const WorldObject& o = objects[object];
    if (!cellPixel.contains(o.cellY)) return before;
    const long long feet = static_cast<long long>(cellPixel[o.cellY]) + o.offsetY + PvPVarY + CELL_SIZE;
    if (feet > bottom) PvPVarY = toInt32(PvPVarY - (feet - bottom));
    return before;
}

void buildDrawList()
{
    int n = 4;
    const int32_t playerRow = objects[PLAYER_ROW].cellY;
    for (int o = 136; o >= -100; --o) {
        const WorldObject& obj = objects[o];
        if (obj.sprite <= 0 || obj.sprite == SPRITE_TOUCH) continue;
        if (obj.cellX < firstVisibleColumn || obj.cellX > lastVisibleColumn) continue;
        if (obj.cellY < firstVisibleRow || obj.cellY > lastVisibleRow) continue;
        // An object standing off the grid is not on the map, even where the range reaches.
        if (!onGrid(obj.cellX, obj.cellY)) continue;
        drawList[n].object = o;
        drawList[n].layer = obj.cellY > playerRow ? 2 : 1;
        ++n;
    }
    drawList[n].object = CURSOR_ROW;
    drawList[n].layer = 2;
    drawList[n + 1].object = DRAW_LIST_END;
}

void drawObjects()
{
    buildDrawList();
    for (int layer = 1; layer <= 3; ++layer) {
        for (int e = layer == 1 ? 4 : 0; e <= drawList.last && drawList[e].object != DRAW_LIST_END; ++e) {
            if (drawList[e].layer != layer) continue;
            int32_t row = drawList[e].object;
            if (!objects.contains(row)) continue;
            const WorldObject& o = objects[row];
            if (o.sprite == 0) continue;
            // A cell with no pixel position (outside 0 to 200) cannot be placed: not drawn.
            if (!cellPixel.contains(o.cellX) || !cellPixel.contains(o.cellY)) continue;
            long long x = static_cast<long long>(cellPixel[o.cellX]) + o.offsetX + PvPVarX;
            long long y = static_cast<long long>(cellPixel[o.cellY]) + o.offsetY + PvPVarY;
            drawSheetCell(toInt32(x), toInt32(y), toInt32(static_cast<long long>(o.sprite) - 1), spriteSheet);
        }
    }
    drawNightOverlay();
}

void redrawScene()
{
    drawMap();
    drawObjects();
    applyWeather();
    for (int i = 0; i <= 10; ++i) {
        int32_t colour = 1;
        drawTextLine(i + 3, battleLog[i], colour);
    }
}
