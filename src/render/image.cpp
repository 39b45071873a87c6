// Images and sheets, the palette and the bitmap-font files, and the pixel primitives on the screen,
// with the fast ways that draw the same bytes: sheet cells cut once, pixels written directly, the
// half-transparent layers blended in place.
// Called by start-up (sheets, palette, font), the map view, text, weather, pictures, menus and battles.
#include "render/image.hpp"

#include <SDL.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define VALE_AVX2_BLEND 1
#endif

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

#include "core/diagnostics.hpp"
#include "core/files.hpp"
#include "core/game_end.hpp"
#include "core/state.hpp"
#include "core/text.hpp"
#include "platform/paths.hpp"
#include "platform/surfaces.hpp"

namespace {

constexpr int LOGICAL_SCALE = 2;   // screen pixels per logical pixel on each axis
constexpr uint8_t PANEL_ALPHA = 128;

// SDL keeps rectangle positions in signed 16-bit fields; a value outside them wraps, as it
// always did for the game.
Sint16 rectPosition(long long value)
{
    return static_cast<Sint16>(value);
}

// A component on the palette's 0-63 scale as an 8-bit SDL value: 63 gives 252, 64 wraps to 0.
Uint8 componentValue(int32_t value)
{
    return static_cast<Uint8>((static_cast<uint32_t>(value) * 4u) & 255u);
}

bool sameFormat(const SDL_PixelFormat* a, const SDL_PixelFormat* b)
{
    return a->BytesPerPixel == b->BytesPerPixel && a->Rmask == b->Rmask && a->Gmask == b->Gmask &&
           a->Bmask == b->Bmask && a->Amask == b->Amask;
}

// A format whose pixels the fast paths write themselves: 32-bit or 16-bit true colour.
bool directFormat(const SDL_PixelFormat* format)
{
    return (format->BytesPerPixel == 4 || format->BytesPerPixel == 2) && format->Amask == 0 && format->Rmask != 0;
}

void freeSheetCells(SheetCells& kept)
{
    for (SDL_Surface* cell : kept.cells)
        if (cell) SDL_FreeSurface(cell);
    kept = SheetCells{};
}

// Cuts every cell of the sheet into its own surface of the sheet's format, keyed like the
// sheet and run-length encoded by SDL on its first blit.
bool cutSheetCells(SDL_Surface* sheet, SheetCells& kept)
{
    freeSheetCells(kept);
    const SDL_PixelFormat* f = sheet->format;
    const int32_t count = (sheet->w + CELL_SIZE - 1) / CELL_SIZE;
    if (SDL_MUSTLOCK(sheet) && SDL_LockSurface(sheet) != 0) return false;
    bool whole = sheet->pixels != nullptr;
    for (int32_t n = 0; whole && n < count; ++n) {
        const int32_t width = std::min(CELL_SIZE, sheet->w - n * CELL_SIZE);
        SDL_Surface* cell =
            SDL_CreateRGBSurface(SDL_SWSURFACE, width, sheet->h, f->BitsPerPixel, f->Rmask, f->Gmask, f->Bmask, f->Amask);
        if (!cell) {
            whole = false;
            break;
        }
        const uint8_t* from = static_cast<const uint8_t*>(sheet->pixels) + n * CELL_SIZE * f->BytesPerPixel;
        for (int32_t row = 0; row < sheet->h; ++row)
            std::memcpy(static_cast<uint8_t*>(cell->pixels) + row * cell->pitch, from + row * sheet->pitch,
                        static_cast<size_t>(width) * f->BytesPerPixel);
        if (sheet->flags & SDL_SRCCOLORKEY) SDL_SetColorKey(cell, SDL_SRCCOLORKEY | SDL_RLEACCEL, surfaceColourKey(sheet));
        kept.cells.push_back(cell);
    }
    if (SDL_MUSTLOCK(sheet)) SDL_UnlockSurface(sheet);
    if (!whole) {
        freeSheetCells(kept);
        return false;
    }
    kept.sheet = sheet;
    kept.sheetPixels = sheet->pixels;
    kept.sheetWidth = sheet->w;
    kept.sheetHeight = sheet->h;
    kept.sheetPitch = sheet->pitch;
    kept.sheetFlags = sheet->flags;
    kept.colourKey = surfaceColourKey(sheet);
    return true;
}

// The cell's own surface, or null where the whole sheet must be blitted: a cell at a negative or
// wrapped position, past the sheet's end, a sheet other than the game's two, or a format that
// differs from the screen's.
SDL_Surface* sheetCellSurface(SDL_Surface* sheet, int32_t cell)
{
    if (referenceDrawing || cell < 0 || static_cast<long long>(cell) * CELL_SIZE >= sheet->w) return nullptr;
    if (static_cast<long long>(cell) * CELL_SIZE > std::numeric_limits<Sint16>::max()) return nullptr;
    int slot = sheet == backSheet ? 1 : sheet == spriteSheet ? 2 : 0;
    if (slot == 0) return nullptr;
    if ((sheet->flags & (SDL_SRCALPHA | SDL_RLEACCEL)) != 0 || !directFormat(sheet->format) ||
        !sameFormat(sheet->format, screenSurface->format))
        return nullptr;
    SheetCells& kept = sheetCells[slot];
    const bool current = kept.sheet == sheet && kept.sheetPixels == sheet->pixels && kept.sheetWidth == sheet->w &&
                         kept.sheetHeight == sheet->h && kept.sheetPitch == sheet->pitch &&
                         kept.sheetFlags == sheet->flags && kept.colourKey == surfaceColourKey(sheet);
    if (!current && !cutSheetCells(sheet, kept)) return nullptr;
    return static_cast<size_t>(cell) < kept.cells.size() ? kept.cells[static_cast<size_t>(cell)] : nullptr;
}

// The palette mapped to the screen's format, made again when the palette or the format changed.
const MappedPalette& screenPalette()
{
    MappedPalette& m = mappedPalette;
    const SDL_PixelFormat* f = screenSurface->format;
    bool current = m.ready && m.bytesPerPixel == f->BytesPerPixel && m.Rmask == f->Rmask && m.Gmask == f->Gmask &&
                   m.Bmask == f->Bmask && m.Amask == f->Amask;
    for (int c = 0; current && c < 256; ++c)
        current = m.from[c][0] == palette[c][1] && m.from[c][1] == palette[c][2] && m.from[c][2] == palette[c][3];
    if (current) return m;
    m.ready = true;
    m.bytesPerPixel = f->BytesPerPixel;
    m.Rmask = f->Rmask;
    m.Gmask = f->Gmask;
    m.Bmask = f->Bmask;
    m.Amask = f->Amask;
    for (int c = 0; c < 256; ++c) {
        for (int k = 0; k < 3; ++k) m.from[c][k] = palette[c][k + 1];
        m.colours[c] = SDL_MapRGB(screenSurface->format, componentValue(palette[c][1]), componentValue(palette[c][2]),
                                  componentValue(palette[c][3]));
    }
    m.black = SDL_MapRGB(screenSurface->format, 0, 0, 0);
    return m;
}

// One row of the half-and-half blend below. Per 8-bit component SDL's sum of halves plus the
// bit both lose is the average rounded down, which is the complement of the rounded-up average
// (pavgb) of the complements: four or eight pixels at a time where the processor has SSE2 or
// AVX2. The layer and the screen never share memory.
inline uint32_t blendHalfPixel32(uint32_t from, uint32_t to)
{
    return ((((from & 0xFEFEFEu) + (to & 0xFEFEFEu)) >> 1) + (from & to & 0x010101u)) | 0xFF000000u;
}

#if defined(VALE_AVX2_BLEND)
__attribute__((target("avx2"))) void blendHalfRow32Avx2(const uint32_t* from, uint32_t* to, int32_t n)
{
    int32_t i = 0;
    const __m256i ones = _mm256_set1_epi32(-1), top = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    for (; i + 8 <= n; i += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + i));
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(to + i));
        const __m256i up = _mm256_avg_epu8(_mm256_xor_si256(s, ones), _mm256_xor_si256(d, ones));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + i), _mm256_or_si256(_mm256_xor_si256(up, ones), top));
    }
    for (; i < n; ++i) to[i] = blendHalfPixel32(from[i], to[i]);
}

// Asked once, at the first blend: the processor's features are read here rather than in a
// static initializer, which could run before the runtime has looked at the processor.
bool processorHasAvx2()
{
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
}
#endif

void blendHalfRow32(const uint32_t* from, uint32_t* to, int32_t n)
{
#if defined(VALE_AVX2_BLEND)
    if (!narrowBlending && processorHasAvx2()) {
        blendHalfRow32Avx2(from, to, n);
        return;
    }
#endif
    int32_t i = 0;
#if defined(__SSE2__)
    const __m128i ones = _mm_set1_epi32(-1), top = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    for (; i + 4 <= n; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(to + i));
        const __m128i up = _mm_avg_epu8(_mm_xor_si128(s, ones), _mm_xor_si128(d, ones));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), _mm_or_si128(_mm_xor_si128(up, ones), top));
    }
#endif
    for (; i < n; ++i) to[i] = blendHalfPixel32(from[i], to[i]);
}

void blendHalfRow16(const uint16_t* from, uint16_t* to, int32_t n)
{
    int32_t i = 0;
#if defined(__SSE2__)
    const __m128i halves = _mm_set1_epi16(static_cast<short>(0xF7DE)), lows = _mm_set1_epi16(0x0821);
    for (; i + 8 <= n; i += 8) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(to + i));
        __m128i sum = _mm_srli_epi16(_mm_add_epi16(_mm_and_si128(s, halves), _mm_and_si128(d, halves)), 1);
        sum = _mm_add_epi16(sum, _mm_and_si128(_mm_and_si128(s, d), lows));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), sum);
    }
#endif
    for (; i < n; ++i)
        to[i] = static_cast<uint16_t>((((from[i] & 0xF7DEu) + (to[i] & 0xF7DEu)) >> 1) + (from[i] & to[i] & 0x0821u));
}

// SDL's own bytes for a layer of alpha 128 over the screen, on the formats where its blit is the
// hot spot: the halves of both pixels summed per component, the bits both lose added back. On
// 32-bit screens SDL sets the unused top byte to 255, and so does this. False where another
// format or flag leaves the blit to SDL. A layer whose rows are all alike (`rowsAlike`) is read
// from its first row only, which stays in the cache while the screen streams past it.
bool blendHalfOntoScreen(SDL_Surface* layer, Sint16 x, Sint16 y, bool rowsAlike)
{
    if (referenceDrawing) return false;
    const SDL_PixelFormat* f = screenSurface->format;
    // Where the screen's pixels are not in memory, the platform makes the same bytes where they are.
    const bool outside = screenPixelsOutside(screenSurface);
    if (!outside && (!directFormat(f) || !sameFormat(f, layer->format))) return false;
    const bool wide = f->BytesPerPixel == 4;
    if (!outside && (wide ? (f->Rmask != 0xFF0000 || f->Gmask != 0xFF00 || f->Bmask != 0xFF)
                          : (f->Rmask != 0xF800 || f->Gmask != 0x7E0 || f->Bmask != 0x1F)))
        return false;
    if (!halfAlphaLayer(layer)) return false;

    // The clipping of SDL's blit of the whole layer with its top left corner at (x, y).
    int32_t w = layer->w, h = layer->h, sx = 0, sy = 0, dx = x, dy = y;
    const SDL_Rect& clip = screenSurface->clip_rect;
    if (clip.x - dx > 0) {
        w -= clip.x - dx;
        sx += clip.x - dx;
        dx = clip.x;
    }
    if (dx + w - clip.x - clip.w > 0) w -= dx + w - clip.x - clip.w;
    if (clip.y - dy > 0) {
        h -= clip.y - dy;
        sy += clip.y - dy;
        dy = clip.y;
    }
    if (dy + h - clip.y - clip.h > 0) h -= dy + h - clip.y - clip.h;
    if (w <= 0 || h <= 0) return true;
    if (outside) return blendHalfOutside(screenSurface, layer, sx, sy, dx, dy, w, h, rowsAlike);

    if (SDL_MUSTLOCK(screenSurface) && SDL_LockSurface(screenSurface) != 0) return false;
    if (SDL_MUSTLOCK(layer) && SDL_LockSurface(layer) != 0) {
        if (SDL_MUSTLOCK(screenSurface)) SDL_UnlockSurface(screenSurface);
        return false;
    }
    for (int32_t row = 0; row < h; ++row) {
        const uint8_t* from = static_cast<const uint8_t*>(layer->pixels) + (rowsAlike ? 0 : (sy + row) * layer->pitch);
        uint8_t* to = static_cast<uint8_t*>(screenSurface->pixels) + (dy + row) * screenSurface->pitch;
        if (wide)
            blendHalfRow32(reinterpret_cast<const uint32_t*>(from) + sx, reinterpret_cast<uint32_t*>(to) + dx, w);
        else
            blendHalfRow16(reinterpret_cast<const uint16_t*>(from) + sx, reinterpret_cast<uint16_t*>(to) + dx, w);
    }
    if (SDL_MUSTLOCK(layer)) SDL_UnlockSurface(layer);
    if (SDL_MUSTLOCK(screenSurface)) SDL_UnlockSurface(screenSurface);
    return true;
}

}  // namespace

SDL_Surface* loadImage(const std::string& path)
{
    SDL_Surface* image = tryLoadImage(path);
    if (!image) {
        // The failure line always names the path with ".bmp" after it.
        std::fputs((path + ".bmp failed to load!\n").c_str(), stdout);
        std::fflush(stdout);
        endGame(END_PICTURE_FAILED, 0);
    }
    return image;
}

SDL_Surface* tryLoadImage(const std::string& path)
{
    // The path is opened exactly as given: no ".bmp" is added.
    const std::string name = platformPath(path);
    SDL_Surface* loaded = !refuseOutsidePath(path) && openableAsFile(name) ? readBmpFile(name) : nullptr;
    // SDL hands back a surface for a header whose height is -2147483648, with no pixels behind
    // it: an image that is not at least one pixel each way has failed to load, and so has one
    // beyond the largest the game loads.
    if (loaded && (loaded->w <= 0 || loaded->h <= 0 || loaded->w > MAX_SCREEN_EXTENT || loaded->h > MAX_SCREEN_EXTENT ||
                   static_cast<long long>(loaded->w) * loaded->h > MAX_IMAGE_PIXELS)) {
        SDL_FreeSurface(loaded);
        loaded = nullptr;
    }
    if (!loaded) return nullptr;
    // Surface for the screen's pixel format; when there is no video mode to convert to, the
    // surface is kept as it is (a sheet loaded before the screen is still usable).
    SDL_Surface* image = toScreenFormat(loaded);
    keyOutColour(image, 255, 0, 255);
    return image;
}

void freeImage(SDL_Surface* image)
{
    if (image) SDL_FreeSurface(image);
}

void getScreenSize(int32_t& width, int32_t& height)
{
    width = screenSurface ? screenSurface->w : 0;
    height = screenSurface ? screenSurface->h : 0;
}

namespace {

void blitWhole(int32_t x, int32_t y, SDL_Surface* image, bool rowsAlike)
{
    if (!image || !screenSurface) return;
    int32_t w = 0, h = 0;
    getScreenSize(w, h);
    if (x > w || y > h) return;
    if (blendHalfOntoScreen(image, rectPosition(x), rectPosition(y), rowsAlike)) return;
    SDL_Rect source{0, 0, static_cast<Uint16>(image->w), static_cast<Uint16>(image->h)};
    SDL_Rect target{rectPosition(x), rectPosition(y), 0, 0};
    SDL_UpperBlit(image, &source, screenSurface, &target);
}

}  // namespace

void blitImage(int32_t x, int32_t y, SDL_Surface* image)
{
    blitWhole(x, y, image, false);
}

void blitLayer(int32_t x, int32_t y, SDL_Surface* layer)
{
    blitWhole(x, y, layer, true);
}

void drawSheetCell(int32_t x, int32_t y, int32_t cell, SDL_Surface* sheet)
{
    if (!sheet) {
        debugPrint("That image doesn't exist!");
        return;
    }
    if (!screenSurface) return;
    if (SDL_Surface* piece = sheetCellSurface(sheet, cell)) {
        SDL_Rect target{rectPosition(x), rectPosition(y), 0, 0};
        SDL_UpperBlit(piece, nullptr, screenSurface, &target);
        return;
    }
    // Cells beyond 819 wrap in the 16-bit source position; SDL clips what falls off the sheet.
    SDL_Rect source{rectPosition(static_cast<long long>(cell) * CELL_SIZE), 0, CELL_SIZE,
                    static_cast<Uint16>(sheet->h)};
    SDL_Rect target{rectPosition(x), rectPosition(y), 0, 0};
    SDL_UpperBlit(sheet, &source, screenSurface, &target);
}

void plotPixel(int32_t x, int32_t y, int32_t colour)
{
    if (colour == 0 || !screenSurface) return;
    // -1 is the rain's black. Any other colour outside the palette has no entry to read and
    // draws nothing.
    if (colour != -1 && !palette.contains(colour)) return;
    // A pixel whose screen position does not fit SDL's 16-bit fields lies far off any screen;
    // it is dropped rather than wrapped back onto it.
    long long sx = static_cast<long long>(x) * LOGICAL_SCALE;
    long long sy = static_cast<long long>(y) * LOGICAL_SCALE;
    constexpr long long LOWEST = std::numeric_limits<Sint16>::min();
    constexpr long long HIGHEST = std::numeric_limits<Sint16>::max();
    if (sx < LOWEST || sx > HIGHEST || sy < LOWEST || sy > HIGHEST) return;

    Uint8 red = 0, green = 0, blue = 0;
    if (colour != -1) {
        red = componentValue(palette[colour][1]);
        green = componentValue(palette[colour][2]);
        blue = componentValue(palette[colour][3]);
    }
    SDL_Rect block{rectPosition(sx), rectPosition(sy), LOGICAL_SCALE, LOGICAL_SCALE};
    SDL_FillRect(screenSurface, &block, SDL_MapRGB(screenSurface->format, red, green, blue));
}

void fillBackground()
{
    // Column 0 and row 0 stay as they were; 320 and 240 fall just off a 640 x 480 screen.
    // The blocks' whole area is filled at once, cut by the clip rectangle as each block would be:
    // row by row on the screens the game writes itself, by one SDL fill on the others.
    PixelCanvas canvas{};
    if (openCanvas(canvas)) {
        uint32_t value = 0;
        if (canvasColour(canvas, BACKGROUND_COLOUR, value)) {
            const int32_t left = std::max(LOGICAL_SCALE, canvas.clipLeft);
            const int32_t right = std::min(LOGICAL_SCALE * (LOGICAL_WIDTH + 1), canvas.clipRight);
            const int32_t top = std::max(LOGICAL_SCALE, canvas.clipTop);
            const int32_t bottom = std::min(LOGICAL_SCALE * (LOGICAL_HEIGHT + 1), canvas.clipBottom);
            for (int32_t row = top; row < bottom && left < right; ++row) {
                uint8_t* line = canvas.pixels + static_cast<long long>(row) * canvas.pitch;
                if (canvas.bytesPerPixel == 4)
                    std::fill(reinterpret_cast<uint32_t*>(line) + left, reinterpret_cast<uint32_t*>(line) + right, value);
                else
                    std::fill(reinterpret_cast<uint16_t*>(line) + left, reinterpret_cast<uint16_t*>(line) + right,
                              static_cast<uint16_t>(value));
            }
        }
        closeCanvas(canvas);
        return;
    }
    if (!referenceDrawing && screenSurface) {
        SDL_Rect area{LOGICAL_SCALE, LOGICAL_SCALE, LOGICAL_WIDTH * LOGICAL_SCALE, LOGICAL_HEIGHT * LOGICAL_SCALE};
        const Uint32 colour =
            SDL_MapRGB(screenSurface->format, componentValue(palette[BACKGROUND_COLOUR][1]),
                       componentValue(palette[BACKGROUND_COLOUR][2]), componentValue(palette[BACKGROUND_COLOUR][3]));
        SDL_FillRect(screenSurface, &area, colour);
        return;
    }
    for (int32_t x = 1; x <= LOGICAL_WIDTH; ++x)
        for (int32_t y = 1; y <= LOGICAL_HEIGHT; ++y) plotPixel(x, y, BACKGROUND_COLOUR);
}

void drawTranslucentPanel(int32_t x1, int32_t x2, int32_t y1, int32_t y2)
{
    // Every caller passes x2 > x1 and y2 > y1. Reversed corners would wrap the 16-bit sizes
    // into a surface of up to 64K x 64K pixels, so they draw nothing.
    if (x2 <= x1 || y2 <= y1 || !screenSurface) return;
    Uint16 w = static_cast<Uint16>(2LL * (static_cast<long long>(x2) - x1));
    Uint16 h = static_cast<Uint16>(2LL * (static_cast<long long>(y2) - y1));
    if (h == 0) return;

    // The panel's black surface is kept while panels of its size are asked for on a screen of its
    // format; the reference way makes and frees it on every call.
    SDL_Surface* panel = panelSurface;
    if (panel && (referenceDrawing || panel->w != w + 2 || panel->h != h || !sameFormat(panel->format, screenSurface->format))) {
        SDL_FreeSurface(panel);
        panel = panelSurface = nullptr;
    }
    if (!panel) {
        panel = makeBlackLayer(w + 2, h);
        if (!panel) return;
        SDL_SetAlpha(panel, SDL_SRCALPHA, PANEL_ALPHA);
    }
    blitLayer(2 * x1 - 1, 2 * y1, panel);
    if (referenceDrawing)
        SDL_FreeSurface(panel);
    else
        panelSurface = panel;
}

void drawBar(int32_t x, int32_t y, int32_t length, int32_t maximum, int32_t current, int32_t emptyColour,
             int32_t fullColour)
{
    // A maximum of 0 fills nothing (the division has no finite share to give).
    int32_t filled = 0;
    if (maximum != 0) filled = roundToInt(static_cast<double>(length) / maximum * current);

    // Only columns whose 2 x 2 block can touch the screen are plotted; the colour of each still
    // depends on its place in the whole bar, so the picture is the same as plotting every one.
    int32_t w = 0, h = 0;
    getScreenSize(w, h);
    PixelCanvas canvas{};
    const bool direct = openCanvas(canvas);
    long long first = std::max<long long>(x, -1);
    long long last = std::min<long long>(static_cast<long long>(x) + length - 1, w / LOGICAL_SCALE + 1);
    for (long long px = first; px <= last; ++px) {
        int32_t colour = px - x < filled ? fullColour : emptyColour;
        for (long long py = y; py <= static_cast<long long>(y) + 4; ++py) {
            if (py > std::numeric_limits<int32_t>::max()) break;
            if (direct)
                putPixel(canvas, static_cast<int32_t>(px), static_cast<int32_t>(py), colour);
            else
                plotPixel(static_cast<int32_t>(px), static_cast<int32_t>(py), colour);
        }
    }
    if (direct) closeCanvas(canvas);
}

void loadPalette()
{
    FileHandle file = openTextFile("jrpg.pal");
    for (int colour = 0; colour <= 255; ++colour)
        for (int component = 1; component <= 3; ++component) palette[colour][component] = readIntField(file);
    closeFile(file);
}

void loadFontGlyphs()
{
    FileHandle file = openTextFile(".\\data\\chars.spr");
    for (int code = 32; code <= 90; ++code)
        for (int column = 1; column <= 6; ++column) fontGlyphs[column][code] = readIntField(file);
    closeFile(file);
}

bool openCanvas(PixelCanvas& canvas)
{
    canvas = PixelCanvas{};
    if (referenceDrawing || !screenSurface || !directFormat(screenSurface->format)) return false;
    if (SDL_MUSTLOCK(screenSurface)) {
        if (SDL_LockSurface(screenSurface) != 0) return false;
        canvas.locked = true;
    }
    if (!screenSurface->pixels) {
        closeCanvas(canvas);
        return false;
    }
    const MappedPalette& mapped = screenPalette();
    canvas.pixels = static_cast<uint8_t*>(screenSurface->pixels);
    canvas.pitch = screenSurface->pitch;
    canvas.bytesPerPixel = screenSurface->format->BytesPerPixel;
    const SDL_Rect& clip = screenSurface->clip_rect;
    canvas.clipLeft = clip.x;
    canvas.clipTop = clip.y;
    canvas.clipRight = clip.x + clip.w;
    canvas.clipBottom = clip.y + clip.h;
    canvas.colours = mapped.colours;
    canvas.black = mapped.black;
    return true;
}

void closeCanvas(PixelCanvas& canvas)
{
    if (canvas.locked) SDL_UnlockSurface(screenSurface);
    canvas = PixelCanvas{};
}

void cutSheets()
{
    // The same cutting that drawing does when it finds a sheet changed since it was cut.
    if (!screenSurface) return;
    for (SDL_Surface* sheet : {backSheet, spriteSheet})
        if (sheet) sheetCellSurface(sheet, 0);
}

void releaseDrawingCaches()
{
    for (SheetCells& kept : sheetCells) freeSheetCells(kept);
    if (panelSurface) SDL_FreeSurface(panelSurface);
    panelSurface = nullptr;
    mappedPalette = MappedPalette{};
}
