// The shared fuzz harness: one started game per process, reset to its start before every run.
#include "fuzz_support.hpp"

#include <SDL.h>
#include <SDL_ttf.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "core/files.hpp"
#include "core/state.hpp"
#include "game/startup.hpp"
#include "platform/clock.hpp"
#include "platform/paths.hpp"
#include "render/image.hpp"

namespace fuzz {
namespace {

namespace fs = std::filesystem;

// Thrown from the platform's seams to end a run; caught only by runBounded.
struct RunEnded {};

// The keys pressed in turn, each held for one frame: enough to page dialogue, answer menus,
// walk and fight.
const int KEY_RHYTHM[] = {SDLK_SPACE, SDLK_DOWN, SDLK_SPACE, SDLK_RIGHT, SDLK_SPACE,
                             SDLK_UP,    SDLK_SPACE, SDLK_LEFT, SDLK_RETURN, SDLK_SPACE};
constexpr int RHYTHM_LENGTH = sizeof KEY_RHYTHM / sizeof KEY_RHYTHM[0];

std::string shippedFolder;
std::string gameFolder;
std::unique_ptr<GameState> startState;
RunBounds bounds{};
uint32_t waitedMs = 0;
bool gameEnded = false;
int32_t screenWidth = 640, screenHeight = 480;
// The target's set-up (setUpStart), run again whenever the game starts again; null when none.
void (*setUpBody)() = nullptr;
RunBounds setUpBounds{};

enum RunEnd { RUN_RETURNED, RUN_BOUNDED, RUN_ENDED_GAME };

void pushKey(SDLKey key, bool down)
{
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.type = event.type;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = key;
    SDL_PushEvent(&event);
}

void observeFrame(long long frame)
{
    if (frame >= bounds.frames) throw RunEnded{};
    const int* keys = bounds.keys ? bounds.keys : KEY_RHYTHM;
    const int count = bounds.keys && bounds.keyCount > 0 ? bounds.keyCount : RHYTHM_LENGTH;
    pushKey(static_cast<SDLKey>(keys[(frame / 2) % count]), frame % 2 == 0);
}

void observeDelay(uint32_t ms)
{
    waitedMs += ms;
    if (waitedMs >= bounds.waitedMs) throw RunEnded{};
}

void observeExit(int)
{
    gameEnded = true;
    throw RunEnded{};
}

// Frees each surface the run or the start left in the state, once.
void freeSurfaces()
{
    SDL_Surface* seen[6] = {};
    int n = 0;
    for (SDL_Surface* image : {backSheet, spriteSheet, nightSurface, startState ? startState->backSheet : nullptr,
                               startState ? startState->spriteSheet : nullptr,
                               startState ? startState->nightSurface : nullptr}) {
        bool freed = !image;
        for (int i = 0; i < n; ++i) freed = freed || seen[i] == image;
        if (freed) continue;
        freeImage(image);
        seen[n++] = image;
    }
    backSheet = spriteSheet = nightSurface = nullptr;
    if (startState) startState->backSheet = startState->spriteSheet = startState->nightSurface = nullptr;
}

// What start-up does, without the script and the main loop: screen, font, palette, sheets.
void startGameScreen()
{
    resetGameState();
    setStartValues();
    loadFontGlyphs();
    SDL_Init(SDL_INIT_VIDEO);
    screenSurface = SDL_SetVideoMode(screenWidth, screenHeight, 32, SDL_SWSURFACE);
    videoReady = 1;
    if (TTF_WasInit() || TTF_Init() == 0) gameFont = TTF_OpenFont("data/vera.ttf", 11);
    loadPalette();
    backSheet = loadImage("data/back2x.bmp");
    spriteSheet = loadImage("data/spr2x.bmp");
    if (!screenSurface || !gameFont) {
        std::fputs("fuzz harness: the game folder copy cannot start the screen\n", stderr);
        std::abort();
    }
    // A fresh start holds no drawing caches: the first run cuts them and hands them on.
    releaseDrawingCaches();
    if (!startState) startState = std::make_unique<GameState>();
    *startState = gameState;
}

// The folder the copy of the game goes in: one in memory where the system has it, since the game
// makes each save durable (fsync) and an input that saves would otherwise wait for the disk.
std::string copyFolderBase()
{
    std::error_code error;
    if (fs::is_directory("/dev/shm", error) && ::access("/dev/shm", W_OK) == 0) return "/dev/shm";
    const char* temporary = std::getenv("TMPDIR");
    return temporary && *temporary ? temporary : "/tmp";
}

// Whether the drawing caches hold only what was cut from the start's own sheets: cells that a
// later run would cut again from the same surfaces.
bool cachesAreTheStarts()
{
    const SDL_Surface* sheets[] = {startState->backSheet, startState->spriteSheet};
    for (int slot = 1; slot <= 2; ++slot)
        if (sheetCells[slot].sheet && sheetCells[slot].sheet != sheets[slot - 1]) return false;
    return true;
}

RunEnd runOnce(const RunBounds& runBounds, void (*body)())
{
    ensureGameStarted();
    gameState = *startState;
    bounds = runBounds;
    waitedMs = 0;
    platform.framesPresented = 0;
    platform.virtualTicks = 1000;
    SDL_Event drained;
    while (SDL_PollEvent(&drained)) {
    }

    RunEnd end = RUN_RETURNED;
    try {
        body();
    } catch (const RunEnded&) {
        end = gameEnded ? RUN_ENDED_GAME : RUN_BOUNDED;
    }
    closeAllFiles();
    if (std::getenv("VALE_FUZZ_VERBOSE")) {
        const char* how = end == RUN_RETURNED ? "returned" : end == RUN_BOUNDED ? "reached a bound" : "ended the game";
        std::fprintf(stderr, "  %s after %lld frames and %u ms of waiting\n", how, platform.framesPresented,
                     static_cast<unsigned>(waitedMs));
    }

    if (gameEnded) return end;
    // The cells cut from the start's sheets, the translucent panel and the mapped palette carry on
    // to the next run, which checks each against what it draws as the game does: cutting them
    // again would be most of a short run's work. Caches of a sheet the run made go with it.
    if (!cachesAreTheStarts()) releaseDrawingCaches();
    startState->sheetCells = sheetCells;
    startState->panelSurface = panelSurface;
    startState->mappedPalette = mappedPalette;
    // Surfaces the run made for itself (a sheet it replaced, the night layer) belong to it.
    for (SDL_Surface** image : {&backSheet, &spriteSheet, &nightSurface}) {
        SDL_Surface* kept = image == &backSheet ? startState->backSheet
                            : image == &spriteSheet ? startState->spriteSheet
                                                    : startState->nightSurface;
        if (*image && *image != kept) freeImage(*image);
        *image = kept;
    }
    return end;
}

void runSetUp()
{
    if (runOnce(setUpBounds, setUpBody) != RUN_RETURNED) {
        std::fputs("fuzz harness: the target's set-up did not finish within its bounds\n", stderr);
        std::abort();
    }
    *startState = gameState;
}

}  // namespace

void prepareGame(int32_t width, int32_t height)
{
    if (startState) return;
    screenWidth = width;
    screenHeight = height;
    std::freopen("/dev/null", "r", stdin);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);

    const char* shipped = std::getenv("VALE_FUZZ_GAME_DIR");
    shippedFolder = shipped && *shipped ? shipped : VALE_GAME_DIR;
    std::string name = copyFolderBase() + "/vale_fuzz_XXXXXX";
    if (!mkdtemp(name.data())) std::abort();
    fs::copy(shippedFolder, name, fs::copy_options::recursive);
    fs::current_path(name);
    gameFolder = name;
    std::atexit([] {
        // The caches handed from run to run are the last run's; nothing else frees them.
        releaseDrawingCaches();
        std::error_code ignored;
        fs::remove_all(gameFolder, ignored);
    });

    setVirtualClock(true, 1000);
    platform.frameObserver = observeFrame;
    platform.delayObserver = observeDelay;
    platform.exitObserver = observeExit;
    platform.quitHandler = nullptr;  // a quit request ends the run through the exit seam
    startGameScreen();
}

void writeGameFile(const std::string& path, const uint8_t* data, size_t size)
{
    const fs::path file = platformPath(path);
    if (file.has_parent_path()) fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                 static_cast<std::streamsize>(size));
}

void writeGameFile(const std::string& path, const std::string& text)
{
    writeGameFile(path, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

void restoreGameFile(const std::string& path)
{
    const fs::path file = platformPath(path);
    std::error_code ignored;
    if (fs::exists(fs::path(shippedFolder) / file))
        fs::copy_file(fs::path(shippedFolder) / file, file, fs::copy_options::overwrite_existing, ignored);
    else
        fs::remove(file, ignored);
}

void addScriptEntries(const std::string& entries)
{
    std::ifstream shipped(fs::path(shippedFolder) / "script1", std::ios::binary);
    std::stringstream script;
    script << shipped.rdbuf() << entries;
    writeGameFile("script1", script.str());
}

void closeGame()
{
    releaseDrawingCaches();
    freeSurfaces();
    if (gameFont && TTF_WasInit()) TTF_CloseFont(gameFont);
    gameFont = nullptr;
    if (TTF_WasInit()) TTF_Quit();
    // An enlarged window shows a picture of its own, which SDL does not free with the window.
    if (platform.windowSurface && screenSurface && screenSurface != platform.windowSurface)
        SDL_FreeSurface(screenSurface);
    SDL_Quit();
    screenSurface = platform.windowSurface = nullptr;
    gameEnded = true;
}

void ensureGameStarted()
{
    if (!gameEnded) return;
    // The last run ended the game (its shutdown closed SDL and the font) or closed it itself:
    // a fresh one starts, from the files as they are now, and the target's set-up runs again.
    closeGame();
    startGameScreen();
    gameEnded = false;
    if (setUpBody) runSetUp();
}

void setUpStart(const RunBounds& runBounds, void (*body)())
{
    setUpBody = body;
    setUpBounds = runBounds;
    runSetUp();
}

void runBounded(const RunBounds& runBounds, void (*body)())
{
    runOnce(runBounds, body);
}

}  // namespace fuzz
