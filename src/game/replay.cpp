// The recording's format, one line each, frames counted as presentFrame counts them:
//   oath replay 1
//   seed N               the generator's seed at start-up
//   F key down|up CODE   a key (SDL key code) pressed or released after frame F
//   F button down|up N   a mouse button
//   F motion DX DY       a mouse movement
//   end F                the game ended after frame F
// Lines starting with '#' and blank lines are notes. A file written by hand may name keys by
// their names ("space", "return", "escape", "backspace", "tab", "up", "down", "left", "right") or
// as the character they type ("`", "a") instead of codes.
#include "game/replay.hpp"

#include <SDL.h>
#include <stdlib.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "core/state.hpp"
#include "core/text.hpp"
#include "game/shutdown.hpp"
#include "game/startup.hpp"
#include "menu/save_file.hpp"
#include "platform/clock.hpp"

namespace {

constexpr const char* REPLAY_HEADER = "oath replay 1";

enum ReplayKind { REPLAY_KEY, REPLAY_BUTTON, REPLAY_MOTION };

struct ReplayEvent {
    long long frame;
    int kind;
    bool down;
    int a, b;  // key code or button; motion dx, dy
};

FILE* recording = nullptr;

std::vector<ReplayEvent> events;
size_t nextEvent = 0;
long long endFrame = 0;
ReplayOptions replay;

void recordEvent(const SDL_Event& event)
{
    if (!recording) return;
    const long long frame = platform.framesPresented;
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        std::fprintf(recording, "%lld key %s %d\n", frame, event.type == SDL_KEYDOWN ? "down" : "up",
                     static_cast<int>(event.key.keysym.sym));
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        std::fprintf(recording, "%lld button %s %d\n", frame, event.type == SDL_MOUSEBUTTONDOWN ? "down" : "up",
                     static_cast<int>(event.button.button));
        break;
    case SDL_MOUSEMOTION:
        std::fprintf(recording, "%lld motion %d %d\n", frame, static_cast<int>(event.motion.xrel),
                     static_cast<int>(event.motion.yrel));
        break;
    default: return;
    }
    std::fflush(recording);
}

void endRecording()
{
    if (!recording) return;
    std::fprintf(recording, "end %lld\n", platform.framesPresented);
    std::fclose(recording);
    recording = nullptr;
}

struct KeyName {
    const char* name;
    int code;
};

// The keys the game reads, by the names SDL gives them; any other key by its code, or a
// printable character by itself.
const KeyName KEY_NAMES[] = {{"space", SDLK_SPACE},   {"return", SDLK_RETURN},       {"escape", SDLK_ESCAPE},
                             {"backspace", SDLK_BACKSPACE}, {"tab", SDLK_TAB},      {"up", SDLK_UP},
                             {"down", SDLK_DOWN},     {"left", SDLK_LEFT},           {"right", SDLK_RIGHT}};

// A key by its name or its code; -1 when it is neither.
int keyCode(const std::string& word)
{
    char* end = nullptr;
    const long code = std::strtol(word.c_str(), &end, 10);
    if (!word.empty() && *end == 0) return code >= 0 && code < SDLK_LAST ? static_cast<int>(code) : -1;
    for (const KeyName& key : KEY_NAMES)
        if (word == key.name) return key.code;
    if (word.size() == 1 && word[0] > ' ' && word[0] < 127) return std::tolower(static_cast<unsigned char>(word[0]));
    return -1;
}

bool parseRecording(std::istream& in, std::string& error)
{
    std::string line;
    int number = 0;
    bool headerSeen = false;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string first, second, third;
        words >> first >> second;
        const std::string where = "line " + std::to_string(number) + ": ";
        if (!headerSeen) {
            if (line != REPLAY_HEADER) {
                error = where + "not a recording (it starts with \"" + std::string(REPLAY_HEADER) + "\")";
                return false;
            }
            headerSeen = true;
            continue;
        }
        if (first == "seed") {
            long long seed = 0;
            std::istringstream(second) >> seed;
            platform.seedGiven = true;
            platform.seed = clampToInt32(seed);
            continue;
        }
        if (first == "end") {
            std::istringstream(second) >> endFrame;
            continue;
        }
        ReplayEvent event{};
        char* end = nullptr;
        event.frame = std::strtoll(first.c_str(), &end, 10);
        if (first.empty() || *end != 0 || event.frame < 0) {
            error = where + "a frame number or \"seed\" or \"end\" must start the line";
            return false;
        }
        if (second == "motion") {
            event.kind = REPLAY_MOTION;
            if (!(words >> event.a >> event.b)) {
                error = where + "motion needs two numbers";
                return false;
            }
        } else if (second == "key" || second == "button") {
            words >> third;
            std::string rest;
            std::getline(words, rest);
            rest = trimLeft(rest);
            event.kind = second == "key" ? REPLAY_KEY : REPLAY_BUTTON;
            event.down = third == "down";
            if (third != "down" && third != "up") {
                error = where + "\"down\" or \"up\" must follow \"" + second + "\"";
                return false;
            }
            event.a = event.kind == REPLAY_KEY ? keyCode(rest) : std::atoi(rest.c_str());
            if (event.a < 0 || (event.kind == REPLAY_BUTTON && (event.a < 1 || event.a > 255))) {
                error = where + "unknown " + second + " \"" + rest + "\"";
                return false;
            }
        } else {
            error = where + "unknown event \"" + second + "\"";
            return false;
        }
        if (!events.empty() && event.frame < events.back().frame) {
            error = where + "frames must not go back";
            return false;
        }
        events.push_back(event);
    }
    if (!headerSeen) {
        error = "empty file";
        return false;
    }
    if (endFrame <= 0) endFrame = (events.empty() ? 0 : events.back().frame) + 1;
    return true;
}

void pushRecorded(const ReplayEvent& recorded)
{
    SDL_Event event{};
    switch (recorded.kind) {
    case REPLAY_KEY:
        event.type = recorded.down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.state = recorded.down ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.sym = static_cast<SDLKey>(recorded.a);
        break;
    case REPLAY_BUTTON:
        event.type = recorded.down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.state = recorded.down ? SDL_PRESSED : SDL_RELEASED;
        event.button.button = static_cast<Uint8>(recorded.a);
        break;
    default:
        event.type = SDL_MOUSEMOTION;
        event.motion.xrel = static_cast<Sint16>(recorded.a);
        event.motion.yrel = static_cast<Sint16>(recorded.b);
        break;
    }
    SDL_PushEvent(&event);
}

void writeShot(const std::string& path)
{
    if (!screenSurface || SDL_SaveBMP(screenSurface, path.c_str()) != 0)
        std::fprintf(stderr, "oath: could not write the screenshot %s\n", path.c_str());
}

// After each presented frame: its screenshots, the events that came after it, and the end.
void replayFrame(long long frame)
{
    for (const ReplayShot& shot : replay.shots)
        if (shot.frame == frame) writeShot(shot.path);
    while (nextEvent < events.size() && events[nextEvent].frame <= frame) pushRecorded(events[nextEvent++]);
    if (frame < endFrame) return;
    if (!replay.finalSavePath.empty() && !writeSaveFile(replay.finalSavePath))
        std::fprintf(stderr, "oath: could not write the final state to %s\n", replay.finalSavePath.c_str());
    shutdownGame();
}

}  // namespace

int parseReplayArguments(int argc, char** argv, ReplayOptions& options)
{
    if (argc < 3) {
        std::fputs("usage: oath --replay FILE [--shot FRAME FILE.bmp]... [--final FILE.sav]\n", stderr);
        return 2;
    }
    options.inputPath = argv[2];
    for (int i = 3; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--shot" && i + 2 < argc) {
            char* end = nullptr;
            const long long frame = std::strtoll(argv[i + 1], &end, 10);
            if (*end != 0 || frame < 0) {
                std::fprintf(stderr, "oath: %s is not a frame number\n", argv[i + 1]);
                return 2;
            }
            options.shots.push_back({frame, argv[i + 2]});
            i += 2;
        } else if (option == "--final" && i + 1 < argc) {
            options.finalSavePath = argv[++i];
        } else {
            std::fprintf(stderr, "oath: unknown option %s\n", option.c_str());
            return 2;
        }
    }
    return 0;
}

int recordGame(const std::string& path)
{
    recording = std::fopen(path.c_str(), "w");
    if (!recording) {
        std::fprintf(stderr, "oath: cannot write the recording %s\n", path.c_str());
        return 2;
    }
    platform.seedGiven = true;
    platform.seed = static_cast<int32_t>(secondsNow() / 3);
    std::fprintf(recording, "%s\nseed %d\n", REPLAY_HEADER, static_cast<int>(platform.seed));
    std::fflush(recording);
    platform.inputObserver = recordEvent;
    std::atexit(endRecording);
    startGame();
    return 0;
}

int replayGame(const ReplayOptions& options)
{
    std::ifstream in(options.inputPath, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "oath: cannot read the recording %s\n", options.inputPath.c_str());
        return 2;
    }
    replay = options;
    events.clear();
    nextEvent = 0;
    endFrame = 0;
    platform.seedGiven = true;
    platform.seed = 0;
    std::string error;
    if (!parseRecording(in, error)) {
        std::fprintf(stderr, "oath: %s: %s\n", options.inputPath.c_str(), error.c_str());
        return 2;
    }
    // Headless and as fast as the processor allows: time moves only when the game waits.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setVirtualClock(true, 1000);
    platform.frameObserver = replayFrame;
    startGame();
    return 0;
}
