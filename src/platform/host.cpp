// The desktop's and the web page's answers to what the game asks of the program around it. Called
// by frame pacing, the clock, input (fullscreen), start-up (seed, scale), file writes and exit.
#include "platform/host.hpp"

#include <SDL.h>

#include <chrono>

#include "core/state.hpp"
#include "platform/clock.hpp"

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>

// The page (web/page.js) is told of every wait, so that it can measure the work of each pass,
// and keeps the save folder in the browser's storage; each hook is optional, so the game runs
// the same on a page that has none.
void hostDelay(uint32_t ms)
{
    EM_ASM({ if (Module.valeWaits) Module.valeWaits(true); });
    emscripten_sleep(ms);
    EM_ASM({ if (Module.valeWaits) Module.valeWaits(false); });
}

void yieldToHost()
{
    if (platform.virtualClock) return;
    hostDelay(0);
}

void filesChanged()
{
    EM_ASM({ if (Module.valeFilesChanged) Module.valeFilesChanged(); });
}

void hostGameEnded(int code)
{
    EM_ASM({ if (Module.valeEnded) Module.valeEnded($0); }, code);
}

double seedSeconds()
{
    if (platform.virtualClock) return secondsNow();
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

void toggleFullscreen(SDL_Surface*) {}

int32_t windowScaleFor(int32_t)
{
    return 1;
}

#else

void hostDelay(uint32_t ms)
{
    SDL_Delay(ms);
}

void yieldToHost() {}

void filesChanged() {}

void hostGameEnded(int) {}

double seedSeconds()
{
    return secondsNow();
}

void toggleFullscreen(SDL_Surface* window)
{
    SDL_WM_ToggleFullScreen(window);  // drivers that cannot do it leave the window as it is
}

int32_t windowScaleFor(int32_t asked)
{
    return asked;
}

#endif
