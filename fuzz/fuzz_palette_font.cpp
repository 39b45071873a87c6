// The palette "jrpg.pal" and the glyph file ".\data\chars.spr" as loaded, then drawn with: the
// first byte chooses which file the rest of the input is.
#include "core/frame.hpp"
#include "core/state.hpp"
#include "fuzz_support.hpp"
#include "render/image.hpp"
#include "render/text.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::prepareGame();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const char* path = data[0] % 2 == 0 ? "jrpg.pal" : ".\\data\\chars.spr";
    fuzz::ensureGameStarted();
    fuzz::writeGameFile(path, data + 1, size - 1);
    static bool palette;
    palette = data[0] % 2 == 0;
    fuzz::runBounded({3, 1000, nullptr, 0}, [] {
        if (palette)
            loadPalette();
        else
            loadFontGlyphs();
        std::string all;
        for (int code = 1; code < 256; ++code) all += static_cast<char>(code);
        for (int32_t colour = -2; colour <= 257; colour += 3) {
            int32_t y = (colour * 7) % 500 - 10;
            drawText(y, colour * 3 - 20, all, colour);
        }
        for (int32_t colour = 0; colour < 256; ++colour) plotPixel(colour * 2, 470, colour);
        drawTranslucentPanel(-5, 700, 300, 500);
        presentFrame();
    });
    fuzz::restoreGameFile(path);
    return 0;
}
