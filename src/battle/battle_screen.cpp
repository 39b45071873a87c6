// The battle screen: names, commands, hit points, "M:" lines and gauges; numbers over figures; the
// message log; the figure animations and their reserved rows. Called by every part of the battle.
#include "battle/battle_screen.hpp"

#include <cstdlib>
#include <limits>

#include "battle/battle_loop.hpp"
#include "battle/knockouts.hpp"
#include "core/files.hpp"
#include "core/frame.hpp"
#include "core/state.hpp"
#include "core/text.hpp"
#include "platform/clock.hpp"
#include "render/image.hpp"
#include "render/map_view.hpp"
#include "render/text.hpp"
#include "world/motion.hpp"

namespace {

constexpr int32_t NAME_COLOUR = 2;
constexpr int32_t COMMAND_COLOUR = 31;
constexpr int32_t HIGHLIGHT_COLOUR = 9;
constexpr int32_t SHADOW_COLOUR = 16;
constexpr int32_t GAUGE_FULL_COLOUR = 2;
constexpr int32_t GAUGE_EMPTY_COLOUR = 16;
constexpr int32_t MEMBER_COLUMN_WIDTH = 75;
constexpr int32_t STATE_COLUMN = 220;
constexpr int32_t GAUGE_LENGTH = 90;
constexpr int32_t HIT_FRAMES = 15;
constexpr const char* COMMAND_NAMES[] = {"Attack", "Defend", "Magic", "Item"};

void drawAt(int32_t y, int32_t x, const std::string& text, int32_t colour)
{
    drawText(y, x, text, colour);
}

// Clears fields 1 to 5 (position and sprite) of a row.
void clearFigure(int32_t row)
{
    for (int field = 1; field <= 5; ++field)
        if (int32_t* f = objectField(row, field)) *f = 0;
}

void copyPositionWithSprite(int32_t from, int32_t to, int32_t sprite)
{
    if (!objects.contains(from) || !objects.contains(to)) return;
    copyFigurePosition(from, to);
    objects[to].sprite = sprite;
}

// The marker of a lunge: member k's marker row sits on objects row k (rows 1 to 3 are taken as
// the members' figures). k is 0 when neither row is 1 to 3: row 140 then gets the marker.
void placeLungeMarker(int32_t k)
{
    if (party[k].knockedOut == 0) copyPositionWithSprite(k, MARKER_ROW_BASE - k, MARKER_SPRITE);
}

// A figure's place in screen pixels: cell x 40 + offset on each axis.
long long pixelX(const WorldObject& o)
{
    return static_cast<long long>(o.cellX) * CELL_SIZE + o.offsetX;
}
long long pixelY(const WorldObject& o)
{
    return static_cast<long long>(o.cellY) * CELL_SIZE + o.offsetY;
}

struct Glide {
    long long steps;
    float stepX, stepY;
};

// The steps from row a to row b (yOffset lower): one per 10 pixels of the way, counted along
// both axes, truncated.
Glide glideBetween(int32_t a, int32_t b, int32_t yOffset)
{
    const WorldObject& from = objects[a];
    const WorldObject& to = objects[b];
    const long long ax = pixelX(from), ay = pixelY(from);
    const long long bx = pixelX(to), by = pixelY(to) + yOffset;
    const long long steps = (std::llabs(ax - bx) + std::llabs(ay - by)) / 10;
    if (steps == 0) return {0, 0.0f, 0.0f};
    return {steps, static_cast<float>(static_cast<double>(bx - ax) / steps),
            static_cast<float>(static_cast<double>(by - ay) / steps)};
}

// A tick count some seconds ahead, and the test against it through the wrapped difference, so
// that a counter wrapping during a pause cannot hold the pause for weeks.
uint32_t deadlineAfter(double seconds)
{
    return platformTicks() + static_cast<uint32_t>(roundToInt(1000 * seconds));
}
bool before(uint32_t deadline)
{
    return static_cast<int32_t>(deadline - platformTicks()) > 0;
}

void animationFrame()
{
    redrawScene();
    drawDialoguePanel();
    overlayStep();
    presentFrame();
}

}  // namespace

void copyFigurePosition(int32_t from, int32_t to)
{
    if (!objects.contains(from) || !objects.contains(to)) return;
    const WorldObject& source = objects[from];
    WorldObject& o = objects[to];
    o.cellX = source.cellX;
    o.cellY = source.cellY;
    o.offsetX = source.offsetX;
    o.offsetY = source.offsetY;
}

void showTextRow(int32_t row, const std::string& text, int32_t colour)
{
    std::string shown = text;
    drawTextLine(row, shown, colour);
}

void drawCommandMenu()
{
    for (int32_t p = 1; p <= 3; ++p) {
        if (party[p].knockedOut != 1) continue;
        party[p].ready = 0;
        hideKnockedOutFigure(p);
    }
    for (int32_t p = 1; p <= 3; ++p) {
        const PartyMember& member = party[p];
        if (member.present != 1) continue;
        const int32_t x = MEMBER_COLUMN_WIDTH * (p - 1);
        const bool acting = member.ready == 1 && p == selectedMember;
        if (member.ready == 1) {
            for (int32_t c = 1; c <= 4; ++c) {
                const bool highlighted = c == selectedCommand && p == selectedMember;
                // "battlecues, 1": light blue among white is easy to miss, a pointer is not.
                const std::string name = highlighted && battleCues ? std::string(">") + COMMAND_NAMES[c - 1] : COMMAND_NAMES[c - 1];
                drawAt(168 + 12 * c, x, name, highlighted ? HIGHLIGHT_COLOUR : COMMAND_COLOUR);
            }
        }
        drawAt(168, x, fixedTextValue(member.name), acting && battleCues ? HIGHLIGHT_COLOUR : NAME_COLOUR);
        drawAt(228, x, formatInt(shownHp(member.hp)) + "/" + formatInt(member.maxHp), NAME_COLOUR);
    }
}

void drawBattleStates()
{
    for (int32_t p = 1; p <= 3; ++p) {
        const PartyMember& member = party[p];
        if (member.present != 1) continue;
        const int32_t y = 180 + 12 * p;
        // With knockouts on a knocked-out member's gauge stands still: "KO" takes its place.
        if (showsKnockedOut(p))
            drawAt(y, STATE_COLUMN, "KO", NAME_COLOUR);
        else if (member.ready == 1)
            drawAt(y, STATE_COLUMN, "M:" + formatInt(member.mp) + "/" + formatInt(member.maxMp), NAME_COLOUR);
        else
            drawBar(STATE_COLUMN, y, GAUGE_LENGTH, GAUGE_LIMIT, member.gauge, GAUGE_EMPTY_COLOUR, GAUGE_FULL_COLOUR);
    }
}

void overlayStep()
{
    drawBattleStates();
    animationKeyStep();
    drawCommandMenu();
}

void drawTextOverObject(int32_t row, const std::string& text, int32_t colour)
{
    if (!objects.contains(row)) return;
    const WorldObject& o = objects[row];
    if (!cellPixel.contains(o.cellX) || !cellPixel.contains(o.cellY)) return;
    const long long x = static_cast<long long>(o.offsetX) + cellPixel[o.cellX] + PvPVarX;
    const long long y = static_cast<long long>(o.offsetY) + cellPixel[o.cellY] + PvPVarY;
    const int32_t textX = roundToInt(x / 2.0), textY = roundToInt(y / 2.0);
    shadowOffset = 1;
    drawAt(textY, textX, text, SHADOW_COLOUR);
    shadowOffset = 0;
    drawAt(textY, textX, text, colour);
}

void pushBattleLog(const std::string& text)
{
    for (int line = 1; line <= 9; ++line) battleLog[line] = battleLog[line + 1];
    battleLog[10] = text;
}

void lungeAt(int32_t a, int32_t b, int32_t yOffset)
{
    if (!objects.contains(a) || !objects.contains(b)) return;
    int32_t k = 0;
    if (a >= 1 && a <= 3) k = a;
    if (b >= 1 && b <= 3) k = b;
    const Glide glide = glideBetween(a, b, yOffset);

    for (long long i = 1; i <= glide.steps; ++i) {
        moveObjectBy(a, roundToInt(glide.stepX), roundToInt(glide.stepY));
        placeLungeMarker(k);
        animationFrame();
    }

    copyPositionWithSprite(b, HIT_ROW, HIT_SPRITE);
    placeLungeMarker(k);
    for (int32_t frame = 1; frame <= HIT_FRAMES; ++frame) {
        // The marker is hidden while the hit figure shows.
        if (party[k].knockedOut == 0) clearFigure(MARKER_ROW_BASE - k);
        animationFrame();
    }
    objects[HIT_ROW].cellX = 0;
    objects[HIT_ROW].cellY = 0;
    objects[HIT_ROW].sprite = 0;

    for (long long i = 1; i <= glide.steps; ++i) {
        moveObjectBy(a, roundToInt(-glide.stepX), roundToInt(-glide.stepY));
        placeLungeMarker(k);
        animationFrame();
    }
}

void glideTo(int32_t a, int32_t b, int32_t yOffset)
{
    if (!objects.contains(a) || !objects.contains(b)) return;
    const Glide glide = glideBetween(a, b, yOffset);
    for (long long i = 1; i <= glide.steps; ++i) {
        moveObjectBy(a, roundToInt(glide.stepX), roundToInt(glide.stepY));
        animationFrame();
    }
}

void playEffect(int32_t cellX, int32_t cellY, int32_t offsetX, int32_t offsetY, int32_t firstSprite,
                int32_t lastSprite)
{
    const int32_t r = findSpareRow();
    if (!objects.contains(r)) return;
    WorldObject& o = objects[r];
    o.cellX = cellX;
    o.cellY = cellY;
    o.offsetX = offsetX;
    o.offsetY = offsetY;
    for (long long s = firstSprite; s <= lastSprite; ++s) {
        o.sprite = static_cast<int32_t>(s);
        redrawScene();
        presentFrame();
        pauseFor(0.1);
    }
    // Cleared one field a frame: the last sprite shows once more in place, then at column 0 of
    // its row and at cell (0, 0), wherever those are in view.
    for (int field = 1; field <= 5; ++field) {
        redrawScene();
        presentFrame();
        *objectField(r, field) = 0;
    }
}

int32_t findSpareRow()
{
    for (int32_t r = FIRST_SPARE_ROW; r <= LAST_SPARE_ROW; ++r) {
        const WorldObject& o = objects[r];
        if (o.cellX == 0 && o.cellY == 0 && o.sprite == 0 && o.offsetX == 0 && o.offsetY == 0) return r;
    }
    return NO_SPARE_ROW;
}

void pauseFor(double seconds)
{
    const uint32_t end = deadlineAfter(seconds);
    while (before(end)) {
        // Without a screen presentFrame neither shows nor waits: the pause sleeps instead.
        if (videoReady == 0) {
            platformDelay(end - platformTicks());
            return;
        }
        presentFrame();
    }
}

void showTextOverFor(int32_t row, const std::string& text, int32_t colour, int32_t frames)
{
    for (int32_t frame = 1; frame <= frames; ++frame) {
        redrawScene();
        drawTextOverObject(row, text, colour);
        drawDialoguePanel();
        overlayStep();
        presentFrame();
    }
}

void showNumberFor(int32_t row, const std::string& text, double seconds)
{
    const uint32_t end = deadlineAfter(seconds);
    while (before(end) && videoReady != 0) {
        redrawScene();
        drawTextOverObject(row, text, 31);
        drawDialoguePanel();
        overlayStep();
        presentFrame();
    }
}
