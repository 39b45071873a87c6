// SDL 1.2's surface calls, and what stands for them on the browser's SDL layer.
#include "platform/surfaces.hpp"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <vector>

#include "core/state.hpp"

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>

// The browser's SDL layer links stb_image (-sSTB_IMAGE) and decodes with it; its pictures are
// 32-bit RGBA canvases, the screen's one format.
extern "C" unsigned char* stbi_load_from_memory(const unsigned char* buffer, int length, int* x, int* y,
                                               int* channels, int desiredChannels);
extern "C" int stbi_info_from_memory(const unsigned char* buffer, int length, int* x, int* y, int* channels);
extern "C" void stbi_image_free(void* pixels);

namespace {

constexpr uint32_t RED_MASK = 0x000000FF;
constexpr uint32_t GREEN_MASK = 0x0000FF00;
constexpr uint32_t BLUE_MASK = 0x00FF0000;
constexpr uint32_t ALPHA_MASK = 0xFF000000;
// The largest file read as a picture: far above any picture the game shows (an 8000 x 8000
// true-colour BMP is 192 MB).
constexpr long FILE_LIMIT = 256L * 1024 * 1024;

bool readWhole(const std::string& path, std::vector<unsigned char>& bytes)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    bool ok = std::fseek(file, 0, SEEK_END) == 0;
    const long size = ok ? std::ftell(file) : -1;
    ok = ok && size > 0 && size <= FILE_LIMIT && std::fseek(file, 0, SEEK_SET) == 0;
    if (ok) {
        bytes.resize(static_cast<size_t>(size));
        ok = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    }
    std::fclose(file);
    return ok;
}

}  // namespace

SDL_Surface* readBmpFile(const std::string& path)
{
    // Read by the game itself, never through SDL's file streams, whose numbering the browser's
    // layer reuses in a way that loses a second image.
    std::vector<unsigned char> bytes;
    if (!readWhole(path, bytes) || bytes.size() < 2 || bytes[0] != 'B' || bytes[1] != 'M') return nullptr;
    const int length = static_cast<int>(bytes.size());
    int w = 0, h = 0, channels = 0;
    // The size is checked before a single pixel is decoded.
    if (!stbi_info_from_memory(bytes.data(), length, &w, &h, &channels) || w <= 0 || h <= 0 ||
        w > MAX_SCREEN_EXTENT || h > MAX_SCREEN_EXTENT || static_cast<long long>(w) * h > MAX_IMAGE_PIXELS)
        return nullptr;
    unsigned char* rgba = stbi_load_from_memory(bytes.data(), length, &w, &h, &channels, 4);
    if (!rgba) return nullptr;
    SDL_Surface* image = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, RED_MASK, GREEN_MASK, BLUE_MASK, ALPHA_MASK);
    if (image && SDL_LockSurface(image) == 0) {
        for (int row = 0; row < h; ++row)
            std::copy(rgba + static_cast<size_t>(row) * w * 4, rgba + static_cast<size_t>(row + 1) * w * 4,
                      static_cast<unsigned char*>(image->pixels) + static_cast<size_t>(row) * image->pitch);
        SDL_UnlockSurface(image);
    } else if (image) {
        SDL_FreeSurface(image);
        image = nullptr;
    }
    stbi_image_free(rgba);
    return image;
}

SDL_Surface* toScreenFormat(SDL_Surface* surface)
{
    return surface;  // read in the screen's format already
}

void keyOutColour(SDL_Surface* image, uint8_t r, uint8_t g, uint8_t b)
{
    // The key becomes transparent pixels once; the canvas then leaves them out of every blit.
    const uint32_t key = SDL_MapRGB(image->format, r, g, b) & ~ALPHA_MASK;
    if (SDL_LockSurface(image) != 0) return;
    for (int row = 0; row < image->h; ++row) {
        uint32_t* pixel = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(image->pixels) + row * image->pitch);
        for (int x = 0; x < image->w; ++x)
            if ((pixel[x] & ~ALPHA_MASK) == key) pixel[x] = 0;
    }
    SDL_UnlockSurface(image);
}

SDL_Surface* makeBlackLayer(int w, int h)
{
    // A new surface of this layer is transparent: it is filled with opaque black.
    SDL_Surface* layer = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, RED_MASK, GREEN_MASK, BLUE_MASK, ALPHA_MASK);
    if (layer) SDL_FillRect(layer, nullptr, SDL_MapRGB(layer->format, 0, 0, 0));
    return layer;
}

uint32_t surfaceColourKey(const SDL_Surface*)
{
    return 0;
}

uint8_t surfaceAlpha(const SDL_Surface* surface)
{
    return static_cast<uint8_t>(EM_ASM_INT(
        {
            var s = SDL.surfaces[$0];
            return s && s.alpha !== undefined ? s.alpha : 255;
        },
        surface));
}

bool screenPixelsOutside(const SDL_Surface*)
{
    return true;  // every surface of this layer is a canvas of the page
}

bool halfAlphaLayer(const SDL_Surface* layer)
{
    return surfaceAlpha(layer) == 128;  // no surface keeps a key here, and none is encoded
}

bool blendHalfOutside(SDL_Surface* screen, SDL_Surface* layer, int sx, int sy, int dx, int dy, int w, int h,
                      bool rowsAlike)
{
    // A canvas's own blit at alpha 128 rounds otherwise than the desktop game. A layer of one
    // colour whose components are even (the game's panels and night) is laid over at alpha 0.5
    // as a filled rectangle, whose every byte is then the half of the sum rounded down, with no
    // read-back; any other layer is blended on the screen's pixels read back, the region only.
    EM_ASM(
        {
            var screen = SDL.surfaces[$0];
            var layer = SDL.surfaces[$1];
            var w = $6;
            var h = $7;
            var alike = $8;
            var first = new Uint32Array(layer.ctx.getImageData($2, $3, w, 1).data.buffer);
            var colour = first[0];
            var even = (colour & 0x00010101) === 0;
            for (var k = 1; even && k < w; ++k) even = first[k] === colour;
            if (alike && even) {
                var saved = screen.ctx.fillStyle;
                screen.ctx.fillStyle = 'rgba(' + (colour & 255) + ',' + ((colour >>> 8) & 255) + ',' +
                                       ((colour >>> 16) & 255) + ',0.5)';
                screen.ctx.fillRect($4, $5, w, h);
                screen.ctx.fillStyle = saved;
                return;
            }
            var to = screen.ctx.getImageData($4, $5, w, h);
            var d = new Uint32Array(to.data.buffer);
            var s = alike ? first : new Uint32Array(layer.ctx.getImageData($2, $3, w, h).data.buffer);
            // Four bytes at once: each byte's half, rounded down, of the sum; alpha stays 255.
            for (var y = 0; y < h; ++y) {
                var i = y * w;
                var j = alike ? 0 : i;
                for (var x = 0; x < w; ++x, ++i, ++j) {
                    var a = s[j];
                    var b = d[i];
                    d[i] = ((((a & 0xFEFEFEFE) >>> 1) + ((b & 0xFEFEFEFE) >>> 1) + (a & b & 0x01010101)) | 0xFF000000) >>> 0;
                }
            }
            screen.ctx.putImageData(to, $4, $5);
        },
        screen, layer, sx, sy, dx, dy, w, h, rowsAlike);
    return true;
}

bool writeBmpTo(SDL_Surface*, int)
{
    errno = ENOSYS;
    return false;
}

#else

SDL_Surface* readBmpFile(const std::string& path)
{
    SDL_RWops* stream = SDL_RWFromFile(path.c_str(), "rb");
    return stream ? SDL_LoadBMP_RW(stream, 1) : nullptr;
}

SDL_Surface* toScreenFormat(SDL_Surface* surface)
{
    SDL_Surface* converted = SDL_DisplayFormat(surface);
    if (!converted) return surface;
    SDL_FreeSurface(surface);
    return converted;
}

void keyOutColour(SDL_Surface* image, uint8_t r, uint8_t g, uint8_t b)
{
    SDL_SetColorKey(image, SDL_SRCCOLORKEY, SDL_MapRGB(image->format, r, g, b));
}

SDL_Surface* makeBlackLayer(int w, int h)
{
    // SDL 1.2 starts a surface black; the layer takes the screen's format.
    SDL_Surface* made = SDL_CreateRGBSurface(SDL_SRCALPHA, w, h, 32, 0, 0, 0, 0);
    if (!made) return nullptr;
    SDL_Surface* layer = SDL_DisplayFormat(made);
    SDL_FreeSurface(made);
    return layer;
}

uint32_t surfaceColourKey(const SDL_Surface* surface)
{
    return surface->format->colorkey;
}

uint8_t surfaceAlpha(const SDL_Surface* surface)
{
    return surface->format->alpha;
}

bool screenPixelsOutside(const SDL_Surface*)
{
    return false;
}

bool halfAlphaLayer(const SDL_Surface* layer)
{
    return (layer->flags & (SDL_SRCALPHA | SDL_SRCCOLORKEY | SDL_RLEACCEL)) == SDL_SRCALPHA && layer->format->alpha == 128;
}

bool blendHalfOutside(SDL_Surface*, SDL_Surface*, int, int, int, int, int, int, bool)
{
    return false;
}

namespace {

// SDL's stream onto a file descriptor. SDL's own file stream buffers and does not check every
// write (nor its close), so a full disk could pass unseen: here every write is the system's, and
// the first that fails is kept.
struct BmpStream {
    int fd;
    int error;  // 0 while every write went through
};

int seekBmp(SDL_RWops* context, int offset, int whence)
{
    BmpStream* stream = static_cast<BmpStream*>(context->hidden.unknown.data1);
    const off_t at = ::lseek(stream->fd, offset, whence);
    if (at < 0 && stream->error == 0) stream->error = errno;
    return at < 0 || at > INT_MAX ? -1 : static_cast<int>(at);
}

int readBmp(SDL_RWops*, void*, int, int)
{
    return -1;  // written only
}

int writeBmp(SDL_RWops* context, const void* bytes, int size, int count)
{
    BmpStream* stream = static_cast<BmpStream*>(context->hidden.unknown.data1);
    if (stream->error != 0 || size <= 0 || count <= 0) return 0;
    const char* p = static_cast<const char*>(bytes);
    size_t left = static_cast<size_t>(size) * static_cast<size_t>(count);
    while (left > 0) {
        const ssize_t n = ::write(stream->fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            stream->error = n < 0 ? errno : ENOSPC;
            return 0;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return count;
}

int closeBmp(SDL_RWops*)
{
    return 0;  // the descriptor is the caller's
}

}  // namespace

bool writeBmpTo(SDL_Surface* surface, int fd)
{
    SDL_RWops* context = SDL_AllocRW();
    if (!context) {
        errno = ENOMEM;
        return false;
    }
    BmpStream stream{fd, 0};
    context->seek = seekBmp;
    context->read = readBmp;
    context->write = writeBmp;
    context->close = closeBmp;
    context->hidden.unknown.data1 = &stream;
    const bool saved = SDL_SaveBMP_RW(surface, context, 0) == 0;
    SDL_FreeRW(context);
    if (stream.error != 0) errno = stream.error;
    else if (!saved) errno = EINVAL;  // a surface SDL writes no BMP of
    return saved && stream.error == 0;
}

#endif
