// SDL's event queue and the key numbers of SDL 1.2.
#include "platform/events.hpp"

#include <cstdint>

#include "core/state.hpp"

#if !defined(__EMSCRIPTEN__)
static_assert(SDLK_RETURN == KEY_RETURN && SDLK_KP_ENTER == KEY_KEYPAD_ENTER && SDLK_F12 == KEY_F12 && SDLK_UP == KEY_UP,
              "the engine's key numbers are SDL 1.2's");
#endif

namespace {

#if defined(__EMSCRIPTEN__)
// The browser's SDL layer numbers a key that types no character by its scan code plus 1024 (up
// is 1106); keys that type a character keep the character, as in SDL 1.2. Each scan code below
// 232 maps to its SDL 1.2 key; 0 (SDL 1.2's unknown key) where SDL 1.2 has none.
constexpr int SCAN_CODE_KEYS = 232;
constexpr int SCAN_CODE_OFFSET = 1024;

struct ScanCodeKey {
    uint8_t scanCode;
    uint16_t key;
};

constexpr ScanCodeKey SCAN_CODE_TABLE[] = {
    {57, 301},  // caps lock
    {58, 282}, {59, 283}, {60, 284}, {61, 285}, {62, 286}, {63, 287},  // F1 to F6
    {64, 288}, {65, 289}, {66, 290}, {67, 291}, {68, 292}, {69, 293},  // F7 to F12
    {70, 316},  // print screen
    {71, 302},  // scroll lock
    {72, 19},   // pause
    {73, 277},  // insert
    {74, 278},  // home
    {75, 280},  // page up
    {76, 127},  // delete
    {77, 279},  // end
    {78, 281},  // page down
    {79, 275},  // right
    {80, 276},  // left
    {81, 274},  // down
    {82, 273},  // up
    {83, 300},  // num lock
    {84, 267}, {85, 268}, {86, 269}, {87, 270}, {88, 271},  // keypad / * - + enter
    {89, 257}, {90, 258}, {91, 259}, {92, 260}, {93, 261},  // keypad 1 to 5
    {94, 262}, {95, 263}, {96, 264}, {97, 265}, {98, 256},  // keypad 6 to 9, 0
    {99, 266},  // keypad period
    {101, 319},  // menu
    {104, 294}, {105, 295}, {106, 296},  // F13 to F15
    {224, 306}, {225, 304}, {226, 308}, {227, 311},  // left ctrl, shift, alt, super
    {228, 305}, {229, 303}, {230, 307}, {231, 312},  // right ctrl, shift, alt, super
};

int sdl12Key(int code)
{
    if (code < SCAN_CODE_OFFSET) return code;
    const int scanCode = code - SCAN_CODE_OFFSET;
    if (scanCode >= SCAN_CODE_KEYS) return 0;
    for (const ScanCodeKey& entry : SCAN_CODE_TABLE)
        if (entry.scanCode == scanCode) return entry.key;
    return 0;
}

void translateKey(SDL_Event& event)
{
    if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP)
        event.key.keysym.sym = static_cast<SDL_Keycode>(sdl12Key(static_cast<int>(event.key.keysym.sym)));
}
#else
// SDL 1.2 itself: its numbers are the game's.
void translateKey(SDL_Event&) {}
#endif

}  // namespace

bool nextEvent(SDL_Event& event)
{
    if (!SDL_PollEvent(&event)) return false;
    translateKey(event);
    return true;
}

bool quitRequestWaiting()
{
#if defined(__EMSCRIPTEN__)
    return false;
#else
    return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_QUITMASK) > 0;
#endif
}

bool keyEventsWaiting()
{
#if defined(__EMSCRIPTEN__)
    return false;
#else
    SDL_Event waiting[4];
    return SDL_PeepEvents(waiting, 4, SDL_PEEKEVENT, SDL_EVENTMASK(SDL_KEYDOWN) | SDL_EVENTMASK(SDL_KEYUP)) > 0;
#endif
}
