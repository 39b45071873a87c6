// shutdownGame: the autosaves on their way, music device, fonts, SDL, open files, then the process.
#include "game/shutdown.hpp"

#include <SDL.h>
#include <SDL_ttf.h>

#include "core/files.hpp"
#include "core/state.hpp"
#include "menu/save_file.hpp"
#include "platform/process.hpp"
#include "render/image.hpp"
#include "sound/music.hpp"

void shutdownGame(int code)
{
    // The autosaves on their way land (and a failed one is said) before anything closes.
    finishSaves();
    closeMusicDevice();
    if (gameFont) TTF_CloseFont(gameFont);
    gameFont = nullptr;
    TTF_Quit();
    releaseDrawingCaches();
    // An enlarged window shows a picture of its own, which SDL does not free with the window.
    if (platform.windowSurface && screenSurface && screenSurface != platform.windowSurface)
        SDL_FreeSurface(screenSurface);
    screenSurface = platform.windowSurface = nullptr;
    SDL_Quit();
    closeAllFiles();
    platformExit(code);
}
