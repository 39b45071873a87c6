// The shared fixture: state reset, temporary game folder, headless screen, frame-scheduled input.
#include "support/game_fixture.hpp"

#include <SDL.h>
#include <SDL_ttf.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "core/files.hpp"
#include "core/state.hpp"
#include "game/shutdown.hpp"
#include "game/startup.hpp"
#include "platform/background_writer.hpp"
#include "platform/clock.hpp"
#include "platform/paths.hpp"
#include "render/image.hpp"
#include "sound/music.hpp"

namespace {

// Runs each test against freshly reset globals in a temporary folder of its own, and feeds keys to
// the game's loops by frame number. The key helpers add to a schedule shared by the whole file;
// observeFrame, which SetUp installs as the platform's frame observer, turns the entries due into
// SDL events and throws once the frame limit is reached, which is how a test gets out of a loop.
// TearDown undoes this in a fixed order: writers and files first, then the device, surfaces and
// font, then SDL, then the folder.
struct ScheduledKey {
    long long frame;
    int key;
    bool down;
};

std::vector<ScheduledKey> schedule;
// Zero or less means no limit.
long long frameLimit = 0;

void pushKeyEvent(int key, bool down)
{
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.type = event.type;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = static_cast<SDLKey>(key);
    SDL_PushEvent(&event);
}

// Entries match by exact frame and stay in the list after firing. Keys due on one frame go out in
// the order they were scheduled.
void pushScheduled(long long frame)
{
    for (const ScheduledKey& k : schedule)
        if (k.frame == frame) pushKeyEvent(k.key, k.down);
}

void observeFrame(long long frame)
{
    // Keys go first, so those due on the limit frame are queued before the throw.
    pushScheduled(frame);
    if (frameLimit > 0 && frame >= frameLimit) throw FrameLimitReached{frame};
}

}  // namespace

void GameTest::SetUp()
{
    closeAllFiles();
    resetGameState();
    setStartValues();
    // Replaces the whole platform state, so the observer and quit handler have to be set after it.
    platform = PlatformState{};
    setVirtualClock(true, 1000);
    platform.frameObserver = observeFrame;
    platform.quitHandler = shutdownGame;  // as start-up installs it
    schedule.clear();
    frameLimit = 200000;  // no test runs this long; a loop that does is stopped

    // mkdtemp overwrites the X's in place, so this must be a writable array, not a pointer to a
    // literal.
    char name[] = "/tmp/vale_test_XXXXXX";
    char* made = mkdtemp(name);
    ASSERT_NE(made, nullptr);
    gameDir = made;
    previousDir = std::filesystem::current_path().string();
    std::filesystem::current_path(gameDir);
    std::filesystem::create_directories(gameDir + "/save");
    std::filesystem::create_directories(gameDir + "/data");
}

void GameTest::TearDown()
{
    // The autosaves still on their way land in this test's folder, and their failures are this
    // test's: the next test starts with an idle writer and nothing left to say.
    waitForBackgroundWrites();
    takeBackgroundWriteOutcomes();
    closeAllFiles();
    // A test that started the game leaves the music device open; the next test starts without it.
    if (platform.audioOpen) closeMusicDevice();
    releaseDrawingCaches();
    for (SDL_Surface** image : {&backSheet, &spriteSheet, &nightSurface, &titleBackdrop}) {
        if (*image) SDL_FreeSurface(*image);
        *image = nullptr;
    }
    if (gameFont) TTF_CloseFont(gameFont);
    gameFont = nullptr;
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        if (TTF_WasInit()) TTF_Quit();
        SDL_Quit();
    }
    resetGameState();
    platform = PlatformState{};
    schedule.clear();
    std::filesystem::current_path(previousDir);
    std::error_code ignored;
    std::filesystem::remove_all(gameDir, ignored);
}

void GameTest::writeFile(const std::string& path, const std::string& contents)
{
    std::filesystem::path full = std::filesystem::path(gameDir) / platformPath(path);
    std::filesystem::create_directories(full.parent_path());
    std::ofstream out(full, std::ios::binary);
    out << contents;
}

// Waits for queued writes so that a save just made is seen. A missing file reads as an empty
// string; fileExists tells the two apart.
std::string GameTest::readFile(const std::string& path)
{
    waitForBackgroundWrites();
    std::ifstream in(std::filesystem::path(gameDir) / platformPath(path), std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

bool GameTest::fileExists(const std::string& path)
{
    waitForBackgroundWrites();
    return std::filesystem::exists(std::filesystem::path(gameDir) / platformPath(path));
}

void GameTest::openScreen(int width, int height)
{
    SDL_Init(SDL_INIT_VIDEO);
    screenSurface = SDL_SetVideoMode(width, height, 32, SDL_SWSURFACE);
    ASSERT_NE(screenSurface, nullptr) << SDL_GetError();
    videoReady = 1;
    clearScreen(0);
}

// Runs code that ends the process in a forked child. 99 means that run returned without exiting,
// -1 that the child did not exit normally, such as by a signal.
int exitCodeOf(const std::function<void()>& run)
{
    // Text still buffered at the fork would be copied into the child and could be printed twice.
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = fork();
    if (child == 0) {
        run();
        _exit(99);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

uint32_t surfacePixel(SDL_Surface* surface, int x, int y)
{
    SDL_LockSurface(surface);
    const uint8_t* p =
        static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch + x * surface->format->BytesPerPixel;
    uint32_t raw = 0;
    // Lowest byte first: bytes 10, 20, 30 (hex) make 0x302010, which SDL_GetRGB then decodes by
    // the surface's own format.
    for (int k = 0; k < surface->format->BytesPerPixel; ++k) raw |= uint32_t(p[k]) << (8 * k);
    SDL_UnlockSurface(surface);
    uint8_t r = 0, g = 0, b = 0;
    SDL_GetRGB(raw, surface->format, &r, &g, &b);
    return (uint32_t(r) << 16) | (uint32_t(g) << 8) | b;
}

uint32_t GameTest::screenPixel(int x, int y)
{
    SDL_Surface* s = screenSurface;
    // No pixel can equal this value, since surfacePixel fills only the low 24 bits; white is
    // 0xFFFFFF.
    if (!s || x < 0 || y < 0 || x >= s->w || y >= s->h) return 0xFFFFFFFFu;
    return surfacePixel(s, x, y);
}

void GameTest::clearScreen(uint32_t rgb)
{
    if (!screenSurface) return;
    SDL_FillRect(screenSurface, nullptr, SDL_MapRGB(screenSurface->format, rgb >> 16, (rgb >> 8) & 255, rgb & 255));
}

void GameTest::useTestPalette()
{
    std::string text;
    for (int c = 0; c < 256; ++c) {
        // Greys from 0 to 63, repeating every 64 entries: entry 100 becomes 36,36,36.
        int v = c % 64;
        int r = v, g = v, b = v;
        if (c == 16) r = g = b = 0;    // background black
        if (c == 31) r = g = b = 63;   // text white
        if (c == 2) r = 0, g = 42, b = 0;
        if (c == 9) r = 21, g = 21, b = 63;
        text += std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b) + "\n";
    }
    writeFile("jrpg.pal", text);
    loadPalette();
}

void GameTest::writeSheet(const std::string& path, int cells, int transparentCell)
{
    SDL_Surface* sheet = SDL_CreateRGBSurface(SDL_SWSURFACE, cells * CELL_SIZE, CELL_SIZE, 24, 0xFF0000, 0x00FF00,
                                              0x0000FF, 0);
    ASSERT_NE(sheet, nullptr);
    for (int n = 0; n < cells; ++n) {
        SDL_Rect r{static_cast<Sint16>(n * CELL_SIZE), 0, CELL_SIZE, CELL_SIZE};
        // Cell 3 is (24, 100, 176). Colours repeat after 32 cells, so cell 32 looks like cell 0.
        Uint32 colour = n == transparentCell ? SDL_MapRGB(sheet->format, 255, 0, 255)
                                             : SDL_MapRGB(sheet->format, (n * 8) & 255, 100, (200 - n * 8) & 255);
        SDL_FillRect(sheet, &r, colour);
    }
    std::filesystem::path full = std::filesystem::path(gameDir) / platformPath(path);
    std::filesystem::create_directories(full.parent_path());
    SDL_SaveBMP(sheet, full.c_str());
    SDL_FreeSurface(sheet);
}

void GameTest::writeStartupFiles()
{
    writeSheet("data/back2x.bmp", 60);
    writeSheet("data/spr2x.bmp", 60, 49);
    std::filesystem::copy_file("/usr/share/fonts/truetype/ttf-bitstream-vera/Vera.ttf", gameDir + "/data/vera.ttf",
                               std::filesystem::copy_options::overwrite_existing);
}

// The observer has already passed a frame up to the current one, so an entry for it would never
// fire; such a key is pushed at once.
void GameTest::pressKeyAt(long long frame, int key)
{
    if (frame <= framesPresented())
        pushKeyEvent(key, true);
    else
        schedule.push_back({frame, key, true});
}

void GameTest::releaseKeyAt(long long frame, int key)
{
    if (frame <= framesPresented())
        pushKeyEvent(key, false);
    else
        schedule.push_back({frame, key, false});
}

// With frame 10 and hold 2 the key goes down at 10 and up at 12.
void GameTest::tapKeyAt(long long frame, int key, long long hold)
{
    pressKeyAt(frame, key);
    releaseKeyAt(frame + hold, key);
}

void GameTest::pushKey(int key, bool down)
{
    pushKeyEvent(key, down);
}

// Replaces the limit from SetUp; the loop under test then ends with FrameLimitReached unless it
// returns sooner.
void GameTest::stopAtFrame(long long frame)
{
    frameLimit = frame;
}

long long GameTest::framesPresented() const
{
    return platform.framesPresented;
}
