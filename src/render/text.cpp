// Bitmap-font text, line breaking and the typewriter dialogue box of the walking view.
// Called by the paragraph commands of scripts, the console, menus and battles.
#include "render/text.hpp"

#include <algorithm>
#include <bit>
#include <initializer_list>
#include <limits>

#include "core/frame.hpp"
#include "core/input.hpp"
#include "core/state.hpp"
#include "core/text.hpp"
#include "render/image.hpp"
#include "render/map_view.hpp"
#include "render/weather.hpp"
#include "sound/sound_effects.hpp"

namespace {

constexpr int32_t GLYPH_COLUMNS = 6;
constexpr int32_t GLYPH_ROWS = 9;
constexpr int32_t TEXT_ROW_CHARACTERS = 45;
constexpr int32_t FIRST_BOX_ROW = 14;
constexpr int32_t SHADOW_COLOUR = BACKGROUND_COLOUR;

bool fitsInt32(long long value)
{
    return value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max();
}

struct BoxRow {
    int32_t row;
    std::string text;
};

// One pass of a dialogue box: the previous pass's drawing is presented first, then the world,
// the weather, the panel and the rows are drawn for the next one.
// A camera raised for the box ("dialoguecamera, 1") may show rows below the map's limit, which
// belong to no place: they are drawn in the background colour, as beyond the edge of the world.
void blankBelowCameraLimit()
{
    if (!dialogueCameraRaised || PvPVarY >= maxpy) return;
    int32_t w = 0, h = 0;
    getScreenSize(w, h);
    const int32_t top = static_cast<int32_t>(std::max(0LL, (static_cast<long long>(h) + PvPVarY - maxpy) / 2));
    PixelCanvas canvas{};
    if (!openCanvas(canvas)) {
        for (int32_t y = top; y < h / 2; ++y)
            for (int32_t x = 0; x < w / 2; ++x) plotPixel(x, y, BACKGROUND_COLOUR);
        return;
    }
    uint32_t value = 0;
    if (canvasColour(canvas, BACKGROUND_COLOUR, value)) {
        for (int32_t y = top; y < h / 2; ++y)
            for (int32_t x = 0; x < w / 2; ++x) putBlock(canvas, x, y, value);
    }
    closeCanvas(canvas);
}

void drawBoxFrame(std::initializer_list<BoxRow> rows)
{
    presentFrame();
    drawMap();
    drawObjects();
    applyWeather();
    blankBelowCameraLimit();
    drawDialoguePanel();
    for (const BoxRow& r : rows) {
        std::string text = r.text;
        int32_t colour = 0;
        drawTextLine(r.row, text, colour);
    }
}

}  // namespace

void drawText(int32_t& y, int32_t x, const std::string& text, int32_t colour)
{
    if (y < 0) y = 0;
    long long top = static_cast<long long>(y) + shadowOffset;
    int32_t length = textLength(text);
    PixelCanvas canvas{};
    const bool direct = openCanvas(canvas);
    uint32_t value = 0;
    if (direct && !canvasColour(canvas, colour, value)) {
        closeCanvas(canvas);
        return;  // a colour that draws nothing
    }
    for (int32_t i = 1; i <= length; ++i) {
        int32_t c = charCode(text, i);
        if (c >= 'a' && c <= 'z') c -= 32;
        if (c < 33 || c > 90) c = 32;
        // A glyph wholly inside the clip rectangle is written without cutting each block.
        const long long left = 7LL * i + x + 1;
        if (direct && blocksInside(canvas, left, top, left + GLYPH_COLUMNS - 1, top + GLYPH_ROWS - 1)) {
            for (int32_t j = 1; j <= GLYPH_COLUMNS; ++j)
                for (uint32_t rows = static_cast<uint32_t>(fontGlyphs[j][c]) & ((1u << GLYPH_ROWS) - 1); rows != 0;
                     rows &= rows - 1)
                    putBlockInside(canvas, static_cast<int32_t>(left + j - 1),
                                   static_cast<int32_t>(top + std::countr_zero(rows)), value);
            continue;
        }
        for (int32_t j = 1; j <= GLYPH_COLUMNS; ++j) {
            int32_t mask = fontGlyphs[j][c];
            long long px = 7LL * i + x + j;
            if (direct) {
                // Only the set bits of the column's nine, top first.
                for (uint32_t rows = static_cast<uint32_t>(mask) & ((1u << GLYPH_ROWS) - 1); rows != 0; rows &= rows - 1) {
                    long long py = top + std::countr_zero(rows);
                    if (fitsInt32(px) && fitsInt32(py))
                        putBlock(canvas, static_cast<int32_t>(px), static_cast<int32_t>(py), value);
                }
                continue;
            }
            for (int32_t k = 0; k < GLYPH_ROWS; ++k) {
                if (((mask >> k) & 1) == 0) continue;
                long long py = top + k;
                if (!fitsInt32(px) || !fitsInt32(py)) continue;
                plotPixel(static_cast<int32_t>(px), static_cast<int32_t>(py), colour);
            }
        }
    }
    if (direct) closeCanvas(canvas);
}

void drawTextLine(int32_t row, std::string& text, int32_t& colour)
{
    text = leftText(text, TEXT_ROW_CHARACTERS);
    if (colour == 1 || colour == 0) colour = TEXT_COLOUR;
    int32_t w = 0, h = 0;
    getScreenSize(w, h);
    int32_t y = roundToInt(12.0 * row - 168 + h / 4.0 + 50);
    shadowOffset = 1;
    drawText(y, 0, text, SHADOW_COLOUR);
    shadowOffset = 0;
    drawText(y, 0, text, colour);
}

std::string takeLine(std::string& text, int32_t width)
{
    text += " ";
    int32_t n = textLength(text);
    while (n >= 1 && (n > width || charCode(text, n) != ' ')) --n;
    if (n < 1) {
        // No space within the first width characters: a word longer than a line. It is cut
        // after width - 1 characters (at least one, so every call shortens the text) and the
        // line closes with a space like any other; the rest of the word starts the next line.
        int32_t cut = std::max(width - 1, 1);
        std::string line = leftText(text, cut) + " ";
        text = trimLeft(trimRight(midText(text, cut + 1, -1)));
        return line;
    }
    std::string line = leftText(text, n);
    text = trimLeft(trimRight(midText(text, n, -1)));
    return line;
}

void drawDialoguePanel()
{
    int32_t w = 0, h = 0;
    getScreenSize(w, h);
    drawTranslucentPanel(1, roundToInt(w / 2.0), roundToInt(h / 4.0 + 40), roundToInt(h / 2.0));
}

int32_t dialogueBoxTop()
{
    int32_t w = 0, h = 0;
    getScreenSize(w, h);
    return 2 * roundToInt(h / 4.0 + 40);
}

void redrawWithPanel()
{
    updateVisibleRange();
    drawMap();
    drawObjects();
    applyWeather();
    drawDialoguePanel();
}

void showParagraph(std::string text)
{
    presentFrame();
    std::string lines[5];
    for (std::string& line : lines) line = takeLine(text, DIALOGUE_WIDTH);

    for (int32_t k = 1; k <= 5; ++k) {
        const std::string& typing = lines[k - 1];
        int32_t p = 1;
        while (p <= textLength(typing)) {
            if (k >= 3) ++p;
            std::string shown = leftText(typing, p);
            switch (k) {
            case 1: drawBoxFrame({{FIRST_BOX_ROW, shown}}); break;
            case 2: drawBoxFrame({{14, lines[0]}, {15, shown}}); break;
            case 3: drawBoxFrame({{14, lines[0]}, {15, lines[1]}, {16, shown}}); break;
            case 4: drawBoxFrame({{14, lines[0]}, {15, lines[1]}, {16, lines[2]}, {17, shown}}); break;
            default:
                drawBoxFrame({{14, lines[0]}, {15, lines[1]}, {16, lines[2]}, {17, lines[3]}, {18, shown}});
                break;
            }
            playEventSound(EVENT_TYPEWRITER);
            // A key pressed while the third line types is taken here and thrown away.
            if (k == 3) readKeyPress();
            p += 3;
        }
    }
}

void scrollInLine(std::string line1, std::string line2, std::string line3, std::string line4, std::string line5)
{
    // The last step may stop a few characters short of the line's end; the next frame that
    // draws the box shows the line whole.
    for (int32_t p = 1; p <= textLength(line5); p += 5) {
        drawBoxFrame({{14, line1}, {15, line2}, {16, line3}, {17, line4}, {18, leftText(line5, p)}});
        playEventSound(EVENT_TYPEWRITER);
    }
}

void waitForSpace(std::string line1, std::string line2, std::string line3, std::string line4, std::string line5)
{
    int32_t key = 0;
    do {
        key = readKeyPress();
        drawBoxFrame({{14, line1}, {15, line2}, {16, line3}, {17, line4}, {18, line5}});
    } while (key != KEY_SPACE || !pressMayAct(KEY_SPACE));
}
