// The walking view's pass in its fixed order; everything else runs nested inside one pass.
// Entered by startGame once start-up is done; the loop repeats the pass until the game ends.
#include "game/main_loop.hpp"

#include "core/frame.hpp"
#include "core/state.hpp"
#include "game/key_actions.hpp"
#include "menu/save_file.hpp"
#include "render/image.hpp"
#include "render/map_view.hpp"
#include "render/text.hpp"
#include "render/weather.hpp"
#include "world/motion.hpp"

namespace {

// Logical place of the line that tells a failed save: the top left corner, on a panel of its own
// so that it reads over any map. Left of the glyphs stands one column of the panel, as in the box.
constexpr int32_t SAVE_NOTICE_X = 2;
constexpr int32_t SAVE_NOTICE_Y = 4;

// Over everything the pass drew, while passes of the notice are left; a pass without one draws
// nothing here.
void drawSaveNotice()
{
    if (saveNoticePasses <= 0) return;
    --saveNoticePasses;
    const std::string text = SAVE_FAILED_TEXT;
    const int32_t right = SAVE_NOTICE_X + 7 * static_cast<int32_t>(text.size()) + 9;
    drawTranslucentPanel(SAVE_NOTICE_X - 1, right, SAVE_NOTICE_Y - 3, SAVE_NOTICE_Y + 11);
    int32_t y = SAVE_NOTICE_Y;
    shadowOffset = 1;
    drawText(y, SAVE_NOTICE_X, text, BACKGROUND_COLOUR);
    shadowOffset = 0;
    drawText(y, SAVE_NOTICE_X, text, TEXT_COLOUR);
}

}  // namespace

void mainLoopPass()
{
    // The player always walks with people row 1; a script's change lasts one pass.
    objects[PLAYER_ROW].person = 1;
    // An autosave that the writer could not write is told while the player walks on.
    reportAutosaves();
    applyWeather();
    updateObjects();
    moveParticles();
    applyKeyActions();
    updateVisibleRange();
    drawMap();
    drawObjects();
    drawParticles();
    applyWeather();
    drawSaveNotice();
    presentFrame();
}

void runMainLoop()
{
    for (;;) mainLoopPass();
}
