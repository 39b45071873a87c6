#include "render/image.hpp"
SDL_Surface* loadImage(const std::string&) { return nullptr; }
void freeImage(SDL_Surface*) {}
void getScreenSize(int32_t& width, int32_t& height) { width = 0; height = 0; }
void blitImage(int32_t, int32_t, SDL_Surface*) {}
void drawSheetCell(int32_t, int32_t, int32_t, SDL_Surface*) {}
void plotPixel(int32_t, int32_t, int32_t) {}
void fillBackground() {}
void drawTranslucentPanel(int32_t, int32_t, int32_t, int32_t) {}
void drawBar(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {}
void loadPalette() {}
void loadFontGlyphs() {}
