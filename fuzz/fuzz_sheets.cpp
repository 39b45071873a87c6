// A BMP as the game loads it and draws from it: the first byte chooses the tile sheet, the
// sprite sheet or a full-screen picture; a map and its figures are then drawn with it.
#include "core/frame.hpp"
#include "core/state.hpp"
#include "fuzz_support.hpp"
#include "render/image.hpp"
#include "render/map_view.hpp"
#include "world/map_file.hpp"

namespace {

int which;
const char* const PATHS[] = {"data/back2x.bmp", "data/spr2x.bmp", ".\\pics\\fuzz.bmp"};

void drawWithImage()
{
    SDL_Surface* image = loadImage(PATHS[which]);
    loadMap(1);
    // Cells and figures past the ends of any sheet, and the camera off the map's corner.
    for (int x = 0; x < 20; ++x)
        for (int y = 0; y < 16; ++y) mapGrid[x][y] = (x * 37 + y * 11) % 700 - 30;
    for (int row = 2; row < 40; ++row) objects[row].sprite = (row * 53) % 900 - 40;
    if (which == 0) backSheet = image;
    if (which == 1) spriteSheet = image;
    for (int32_t camera : {0, -41, 17}) {
        PvPVarX = camera;
        PvPVarY = -camera;
        updateVisibleRange();
        drawMap();
        drawObjects();
        if (which == 2) {
            blitImage(camera * 3, camera, image);
            drawSheetCell(camera, camera * 2, camera + 5, image);
        }
        presentFrame();
    }
    if (which == 2) freeImage(image);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::prepareGame();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    which = data[0] % 3;
    fuzz::ensureGameStarted();
    fuzz::writeGameFile(PATHS[which], data + 1, size - 1);
    fuzz::runBounded({10, 1000, nullptr, 0}, drawWithImage);
    fuzz::restoreGameFile(PATHS[which]);
    return 0;
}
