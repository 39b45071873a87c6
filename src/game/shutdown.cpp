// shutdownGame: music device, fonts, SDL, open files, then the process.
#include "game/shutdown.hpp"

#include <SDL.h>
#include <SDL_ttf.h>

#include "core/files.hpp"
#include "platform/process.hpp"
#include "sound/music.hpp"

void shutdownGame()
{
    closeMusicDevice();
    TTF_Quit();
    SDL_Quit();
    closeAllFiles();
    platformExit(0);
}
