// Start-up in its fixed order and the video mode "config.cfg" asks for, applied from its reader.
#include "game/startup.hpp"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "core/config_file.hpp"
#include "core/diagnostics.hpp"
#include "core/frame.hpp"
#include "core/game_end.hpp"
#include "core/random.hpp"
#include "core/state.hpp"
#include "core/text.hpp"
#include "game/main_loop.hpp"
#include "game/shutdown.hpp"
#include "menu/save_file.hpp"
#include "platform/clock.hpp"
#include "platform/host.hpp"
#include "platform/paths.hpp"
#include "platform/process.hpp"
#include "platform/video_driver.hpp"
#include "render/image.hpp"
#include "script/flags.hpp"
#include "script/script_file.hpp"
#include "script/world_commands.hpp"
#include "sound/music.hpp"
#include "sound/sound_effects.hpp"
#include "world/map_file.hpp"

namespace {

// The bytes a pixel takes at the depths the game draws, 0 for any other depth: 8 bits (a
// palette), 15 and 16 (two bytes), 24 (three) and 32 (four).
int bytesForDepth(int32_t depth)
{
    switch (depth) {
    case 8: return 1;
    case 15:
    case 16: return 2;
    case 24: return 3;
    case 32: return 4;
    default: return 0;
    }
}

// True for a screen the game can draw on: a depth it draws, the bytes per pixel that depth takes
// and rows at least as long as the width. A driver that claims what its buffer does not hold
// gives a screen every drawing operation would write past.
bool drawableScreen(const SDL_Surface* surface)
{
    if (!surface || !surface->format || surface->w < 0 || surface->h < 0) return false;
    const int bytes = bytesForDepth(surface->format->BitsPerPixel);
    return bytes != 0 && surface->format->BytesPerPixel == bytes &&
           static_cast<long long>(surface->pitch) >= static_cast<long long>(surface->w) * bytes;
}

// A failed start: the request that failed, then the end. Never returns.
[[noreturn]] void failMode(int32_t xres, int32_t yres, int32_t depth, uint32_t modeFlags)
{
    debugPrint("There was an error initilizing with SDL!");
    debugPrint("Parameters");
    debugPrint("Resolution: " + formatInt(xres) + " x " + formatInt(yres));
    debugPrint("Depth:" + formatInt(depth));
    debugPrint("Screen Options: " + formatInt(static_cast<int32_t>(modeFlags)) + " <- this is supposed to be a number");
    debugPrint("");
    debugPrint("Press any key to continue");
    waitForConsoleKey();
    endGame(END_VIDEO_MODE_FAILED, 0);
}

// A whole number written in decimal that fits 32 bits, and nothing else.
bool wholeArgument(const std::string& text, int32_t& value)
{
    size_t i = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    if (i == text.size() || text.size() > 11) return false;
    long long number = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        number = number * 10 + (text[i] - '0');
    }
    if (text[0] == '-') number = -number;
    if (number < INT32_MIN || number > INT32_MAX) return false;
    value = static_cast<int32_t>(number);
    return true;
}

// Play from a chosen place: entry 0 has set up the party, the people and the tune; the flags are
// set and the hero goes to the place as if a door had brought him there. Night, weather and the
// tune stay as entry 0 left them.
void startAtGivenPlace()
{
    for (const auto& [flag, setting] : platform.startFlags) setFlag(flag, setting);
    std::string problem;
    if (!placeHero(platform.startMap, platform.startX, platform.startY, problem)) {
        std::fprintf(stderr, "oath: cannot start there: %s\n", problem.c_str());
        return;
    }
    refreshView();
}

}  // namespace

void initDisplay()
{
    videoReady = 1;
    const ConfigRecord config = readConfigFile();
    applyConfig(config);
    const ConfigMode mode = configMode(config);
    const int32_t xres = mode.xres, yres = mode.yres, depth = mode.depth;
    uint32_t modeFlags = mode.flags;
    if (mode.defaultTaken)
        debugPrint(config.opened ? "The configuration file gives neither width nor height! Using default resolution!"
                                 : "There was no configuration file! Using default resolution!");

    // A window of an earlier mode is gone once a mode is asked for again.
    platform.windowSurface = nullptr;
    platform.windowScale = 1;
    std::string noVideo;
    const bool videoStarted = startVideo(noVideo);
    modeFlags |= MODE_FLAGS_ALWAYS;
    // A width or height of 0 goes to SDL as it stands: choosing the size is then SDL's business.
    // A negative size, or one past MAX_SCREEN_EXTENT, is never asked for: SDL keeps sizes in
    // 16-bit fields and overruns its own buffers with larger ones. It takes the failed-mode path.
    // "scale" (1 to 4) shows the picture that many times larger, each pixel a block; the game
    // draws the same picture of xres x yres whatever it is. A size SDL chooses (0) is not enlarged.
    // Where the page around the game enlarges the picture itself, the scale asked for is 1.
    const int32_t askedScale = windowScaleFor(mode.scale);
    const int32_t scale = settledWindowScale(askedScale, xres, yres);
    if (scale != askedScale) debugPrint("Scale " + formatInt(askedScale) + " is not 1 to 4 for this mode: using 1");
    const long long windowWidth = static_cast<long long>(xres) * scale;
    const long long windowHeight = static_cast<long long>(yres) * scale;
    // The depth is settled before SDL sees it: a driver asked for a depth it cannot give may write
    // past its own buffer inside SDL_SetVideoMode, before any screen could be checked.
    const std::string driver = videoDriverInUse();
    const int32_t askedDepth = depthToAsk(depth, driver);
    platform.lastModeRequest = {static_cast<int32_t>(windowWidth), static_cast<int32_t>(windowHeight),
                                askedDepth < 0 ? depth : askedDepth, modeFlags};
    if (!videoStarted) {
        debugPrint(noVideo);
        failMode(xres, yres, depth, modeFlags);
    }
    const bool sizeFits = windowSizeAsked(xres, yres, scale);
    // Only the depths the game draws are asked for, and 0, the display's own; the screen SDL
    // returns is checked as well, since a driver may still claim what its buffer does not hold.
    const bool depthDrawn = askedDepth >= 0;
    if (!depthDrawn) debugPrint("Depth " + formatInt(depth) + " is not one the game draws: 0, 8, 15, 16, 24 or 32");
    if (depthDrawn && askedDepth != depth)
        debugPrint("Depth " + formatInt(depth) + " is asked for as " + formatInt(askedDepth) + ": the " + driver +
                   " driver keeps no " + formatInt(depth) + "-bit screen");
    SDL_Surface* window =
        sizeFits && depthDrawn
            ? SDL_SetVideoMode(static_cast<int>(windowWidth), static_cast<int>(windowHeight), askedDepth, modeFlags)
            : nullptr;
    if (window && !drawableScreen(window)) {
        debugPrint("The screen SDL opened cannot be drawn: " + formatInt(window->format->BitsPerPixel) + " bits in " +
                   formatInt(window->format->BytesPerPixel) + " bytes a pixel, rows of " + formatInt(window->pitch) +
                   " bytes for " + formatInt(window->w) + " pixels");
        window = nullptr;
    }
    screenSurface = window;
    if (window && scale > 1) {
        const SDL_PixelFormat* format = window->format;
        SDL_Surface* picture = SDL_CreateRGBSurface(SDL_SWSURFACE, xres, yres, format->BitsPerPixel, format->Rmask,
                                                    format->Gmask, format->Bmask, format->Amask);
        // The picture is copied into the window pixel by pixel: both take the same bytes a pixel.
        if (picture && (!drawableScreen(picture) || picture->format->BytesPerPixel != format->BytesPerPixel)) {
            SDL_FreeSurface(picture);
            picture = nullptr;
        }
        if (picture && format->palette)
            SDL_SetColors(picture, format->palette->colors, 0, format->palette->ncolors);
        screenSurface = picture;
        if (picture) {
            platform.windowSurface = window;
            platform.windowScale = scale;
        }
    }
    if (!screenSurface) failMode(xres, yres, depth, modeFlags);
    debugPrint("Video driver: " + driver);

    if (TTF_Init() < 0) endGame(END_FONT_FAILED, 1);
    const std::string fontPath = platformPath("data/vera.ttf");
    gameFont = openableAsFile(fontPath) ? TTF_OpenFont(fontPath.c_str(), 11) : nullptr;
    if (!gameFont) {
        debugPrint("Font failed to load");
        waitForConsoleKey();
        endGame(END_FONT_FAILED, 0);
    }
}

void setStartValues()
{
    for (int row = 5; row <= 10; ++row) consoleHistory[row].clear();
    useJoystick = 1;
    objects[PLAYER_ROW].person = 1;
    drawList[0].object = PLAYER_ROW;
    drawList[1].object = 138;
    drawList[2].object = 139;
    drawList[3].object = HIT_ROW;
    for (int i = 0; i <= 3; ++i) drawList[i].layer = 2;
    drawList[4].object = DRAW_LIST_END;
    drawList[4].layer = 0;
    for (int i = 0; i <= 200; ++i) cellPixel[i] = CELL_SIZE * i;
}

void startGame()
{
    debugOutput = debugRequested();
    platform.quitHandler = shutdownGame;
    loadFontGlyphs();
    seedRandom(platform.seedGiven ? platform.seed : static_cast<int32_t>(seedSeconds() / 3));
    setStartValues();
    initDisplay();
    SDL_WM_SetCaption("Oath of the Vale", nullptr);
    setFrameRate(60);
    loadPalette();
    backSheet = loadImage("data/back2x.bmp");
    spriteSheet = loadImage("data/spr2x.bmp");
    cutSheets();
    if (openMusicDevice() == 0) debugPrint("The audio device could not be opened: the music stays silent");
    loadEventSounds();
    // "continue, 1": the last session's autosave is kept aside before entry 0's own autosave
    // takes its slot, and "Continue" offers it until the player has chosen and played.
    if (continueListed) {
        continueSource = keepAutosaveAside();
        startupBeforeChoice = true;
    }
    // Playing from a chosen place skips the title menu that entry 0 opens: the place is the
    // choice. The rest of entry 0 runs as always.
    platform.titleMenuSkipped = platform.startGiven;
    runScript(0);
    platform.titleMenuSkipped = false;
    startupBeforeChoice = false;
    if (platform.startGiven) startAtGivenPlace();
    runMainLoop();
}

int parseStartArguments(int argc, char** argv)
{
    static const char* const USAGE = "usage: oath --start MAP X Y [--flag N=V]...\n";
    if (argc < 5) {
        std::fputs(USAGE, stderr);
        return 2;
    }
    int32_t place[3] = {};
    // The map by its name in maps.txt, as `--preview` takes it, or by its number.
    if (!findMapNumber(argv[2], place[0]) && !wholeArgument(argv[2], place[0])) {
        std::fprintf(stderr, "oath: no map \"%s\" in maps.txt (give its base name, as \"village\", or its number)\n%s",
                     argv[2], USAGE);
        return 2;
    }
    for (int i = 1; i < 3; ++i)
        if (!wholeArgument(argv[2 + i], place[i])) {
            std::fprintf(stderr, "oath: %s is not a whole number\n%s", argv[2 + i], USAGE);
            return 2;
        }
    platform.startFlags.clear();
    // Each flag takes two words: "--flag" and N=V.
    for (int i = 5; i < argc; i += 2) {
        const std::string option = argv[i];
        const std::string value = i + 1 < argc ? argv[i + 1] : "";
        const size_t equals = value.find('=');
        int32_t flag = 0, setting = 0;
        if (option != "--flag" || equals == std::string::npos || !wholeArgument(value.substr(0, equals), flag) ||
            !wholeArgument(value.substr(equals + 1), setting) || (setting != 0 && setting != 1) || flag < 0 || flag > LAST_FLAG) {
            std::fprintf(stderr, "oath: %s %s: a flag is given as --flag N=V, N from 0 to %d and V 0 or 1\n",
                         option.c_str(), value.c_str(), LAST_FLAG);
            return 2;
        }
        platform.startFlags.emplace_back(flag, setting);
    }
    std::string problem;
    if (!heroPlaceExists(place[0], place[1], place[2], problem)) {
        std::fprintf(stderr, "oath: cannot start there: %s\n", problem.c_str());
        return 2;
    }
    platform.startGiven = true;
    platform.startMap = place[0];
    platform.startX = place[1];
    platform.startY = place[2];
    return 0;
}
