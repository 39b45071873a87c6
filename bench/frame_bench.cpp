// The cost of the frames the game draws, the fast way and the reference way (every logical pixel
// and every cell through SDL), and of an activation in a 10,000-line "script1", each printed as a
// multiple of two floors measured in the same run: a memcpy of the screen's bytes and SDL's blit
// of a full-screen surface. Headless on SDL's dummy video driver, 640 x 480 x 32.
// The activation and a walk with an activation every second run in a game folder on the disk and
// in one in memory, with the autosave written inline (as before) and in the background.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "battle/battle_screen.hpp"
#include "core/files.hpp"
#include "core/frame.hpp"
#include "core/state.hpp"
#include "game/startup.hpp"
#include "render/image.hpp"
#include "render/map_view.hpp"
#include "render/text.hpp"
#include "render/weather.hpp"
#include "menu/save_file.hpp"
#include "platform/background_writer.hpp"
#include "script/script_file.hpp"

namespace {

constexpr int SCRIPT_LINES = 10000;
constexpr int LINES_PER_ENTRY = 5;
constexpr int LAST_ENTRY = SCRIPT_LINES / LINES_PER_ENTRY;

// The densest walking view: every visible cell a tile, 200 objects on screen (some partly off
// it), night, 1500 rain particles, a dialogue box with five rows.
void placeWorstScene()
{
    for (int i = 0; i < MAP_DIMENSION; ++i)
        for (int j = 0; j < MAP_DIMENSION; ++j) mapGrid[i][j] = (i * 7 + j * 3) % 55;
    PvPVarX = -1234;
    PvPVarY = -567;
    updateVisibleRange();
    const int32_t column = -PvPVarX / CELL_SIZE, row = -PvPVarY / CELL_SIZE;
    for (int k = 0; k < 200; ++k) {
        WorldObject& o = objects[k - 99];
        o.cellX = column + k % 16;
        o.cellY = row + (k / 16) % 12;
        o.offsetX = (k * 37) % 61 - 30;
        o.offsetY = (k * 53) % 47 - 23;
        o.sprite = 1 + (k * 11) % 136;
    }
    objects[PLAYER_ROW] = WorldObject{column + 8, row + 6, 5, 0, 0, 0, 0, 0, 0, 0};
    int k = 0;
    for (Particle& p : particles) {
        p = Particle{(k * 13) % 320, (k * 7) % 240, 1, -1, 1 + k % 2, 300};
        ++k;
    }
    weatherMode = 1;
    nightMode = 1;
    for (int m = 1; m <= 3; ++m) {
        PartyMember& member = party[m];
        setFixedText(member.name, "Member" + std::to_string(m));
        member.present = 1;
        member.hp = 10 * m;
        member.maxHp = 40;
        member.mp = m;
        member.maxMp = 9;
        member.gauge = 35 * m - 30;
        member.ready = m == 2;
        member.objectRow = m + 1;
    }
    selectedMember = 2;
    selectedCommand = 3;
    for (int i = 0; i <= 10; ++i) battleLog[i] = "The wolf takes " + std::to_string(i * 3) + " damage";
}

void drawBoxRows()
{
    for (int r = 0; r < 5; ++r) {
        std::string text = "THE RAIN HAS NOT STOPPED FOR THREE DAYS NOW, AND";
        int32_t colour = 0;
        drawTextLine(14 + r, text, colour);
    }
}

// The world behind every screen: the weather's particles are drawn, not moved, so that each
// iteration draws the same frame.
void drawWorld()
{
    drawMap();
    drawObjects();
    drawParticles();
}

void worstFrame()
{
    drawWorld();
    drawDialoguePanel();
    drawBoxRows();
}

void battleFrame()
{
    drawWorld();
    for (int i = 0; i <= 10; ++i) {
        int32_t colour = 1;
        drawTextLine(i + 3, battleLog[i], colour);
    }
    drawDialoguePanel();
    drawBattleStates();
    drawCommandMenu();
}

void menuFrame()
{
    drawWorld();
    drawTranslucentPanel(30, 290, 30, 210);
    for (int r = 0; r < 12; ++r) {
        int32_t y = 40 + 12 * r;
        drawText(y, 40, r == 0 ? "STATS  ITEMS  MAGIC  SAVE  EXIT" : "MEMBER1  HP 30/40  MP 2/9  LV 4", 24);
    }
}

void drawMapOnly() { drawMap(); }

void drawObjectsOnly()
{
    nightMode = 0;
    drawObjects();
    nightMode = 1;
}

void nightOnly() { drawNightOverlay(); }

void particlesOnly() { drawParticles(); }

void panelAndRows()
{
    drawDialoguePanel();
    drawBoxRows();
}

void blankFrame() { fillBackground(); }

void drawn(benchmark::State& state, void (*draw)(), bool reference)
{
    referenceDrawing = reference;
    for (auto _ : state) {
        draw();
        benchmark::ClobberMemory();
    }
    referenceDrawing = false;
}

void floorMemcpy(benchmark::State& state)
{
    const size_t bytes = static_cast<size_t>(screenSurface->pitch) * screenSurface->h;
    std::vector<uint8_t> copy(bytes);
    for (auto _ : state) {
        std::memcpy(copy.data(), screenSurface->pixels, bytes);
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

void floorSdlBlit(benchmark::State& state)
{
    SDL_Surface* made = SDL_CreateRGBSurface(SDL_SWSURFACE, screenSurface->w, screenSurface->h, 32, 0, 0, 0, 0);
    SDL_Surface* whole = SDL_DisplayFormat(made);
    SDL_FreeSurface(made);
    for (auto _ : state) {
        SDL_Rect target{0, 0, 0, 0};
        SDL_BlitSurface(whole, nullptr, screenSurface, &target);
        benchmark::ClobberMemory();
    }
    SDL_FreeSurface(whole);
}

void activation(benchmark::State& state)
{
    for (auto _ : state) runScript(LAST_ENTRY);
    waitForBackgroundWrites();
}

// What the activation pays for its autosave now: the snapshot of the save's bytes and the hand-over
// to the background writer.
void autosaveHandOver(benchmark::State& state)
{
    for (auto _ : state) autosaveGame(false);
    waitForBackgroundWrites();
}

// The game folders of the side-by-side runs: DISK on this machine's disk, MEMORY in tmpfs (the
// same as the main folder when the machine has one).
enum Folder { DISK, MEMORY };
std::string folders[2];

// The activation in a folder, with its autosave written inline (the synchronous save of before)
// or handed to the background writer.
void activationIn(benchmark::State& state, Folder folder, bool inline_)
{
    std::filesystem::current_path(folders[folder]);
    platform.writesInline = inline_;
    for (auto _ : state) runScript(LAST_ENTRY);
    waitForBackgroundWrites();
    platform.writesInline = false;
}

// Walking: the view scrolls two pixels a frame at the game's 60 frames a second, each frame drawn
// and presented with the game's own pacing, and every 60th frame an activation. The longest
// frame's work (drawing, and the activation on its frames; not the wait for the next frame) is the
// stall a player sees.
void walkIn(benchmark::State& state, Folder folder, bool inline_)
{
    constexpr int FRAMES = 300;
    std::filesystem::current_path(folders[folder]);
    platform.writesInline = inline_;
    setFrameRate(60);
    const int32_t startX = PvPVarX;
    double longest = 0, longestPlain = 0;
    int longestAt = 0;
    // One frame drawn first and not counted: the first walk would otherwise count the drawing's
    // own warming up as a stall.
    PvPVarX = startX;
    updateVisibleRange();
    drawWorld();
    presentFrame();
    for (auto _ : state) {
        for (int frame = 1; frame <= FRAMES; ++frame) {
            const auto start = std::chrono::steady_clock::now();
            PvPVarX = startX - 2 * (frame % 200);
            updateVisibleRange();
            drawWorld();
            if (frame % 60 == 0) runScript(LAST_ENTRY);
            const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
            if (us > longest) longestAt = frame;
            longest = std::max(longest, us);
            if (frame % 60 != 0) longestPlain = std::max(longestPlain, us);
            presentFrame();
        }
    }
    waitForBackgroundWrites();
    PvPVarX = startX;
    updateVisibleRange();
    platform.writesInline = false;
    state.counters["longest_frame_us"] = longest;
    state.counters["longest_plain_frame_us"] = longestPlain;
    state.counters["longest_frame_at"] = longestAt;
}

// The autosave that every activation makes first: its file is written beside the slot, synced to
// the disk and renamed over it, so its time is mostly the disk's.
void autosave(benchmark::State& state)
{
    for (auto _ : state) saveGame(AUTOSAVE_SLOT);
}

BENCHMARK(floorMemcpy);
BENCHMARK(floorSdlBlit);
BENCHMARK_CAPTURE(drawn, worstFrame/fast, worstFrame, false);
BENCHMARK_CAPTURE(drawn, worstFrame/reference, worstFrame, true);
BENCHMARK_CAPTURE(drawn, drawMap/fast, drawMapOnly, false);
BENCHMARK_CAPTURE(drawn, drawMap/reference, drawMapOnly, true);
BENCHMARK_CAPTURE(drawn, drawObjects/fast, drawObjectsOnly, false);
BENCHMARK_CAPTURE(drawn, drawObjects/reference, drawObjectsOnly, true);
BENCHMARK_CAPTURE(drawn, night/fast, nightOnly, false);
BENCHMARK_CAPTURE(drawn, night/reference, nightOnly, true);
BENCHMARK_CAPTURE(drawn, particles/fast, particlesOnly, false);
BENCHMARK_CAPTURE(drawn, particles/reference, particlesOnly, true);
BENCHMARK_CAPTURE(drawn, panelAndRows/fast, panelAndRows, false);
BENCHMARK_CAPTURE(drawn, panelAndRows/reference, panelAndRows, true);
BENCHMARK_CAPTURE(drawn, battleFrame/fast, battleFrame, false);
BENCHMARK_CAPTURE(drawn, battleFrame/reference, battleFrame, true);
BENCHMARK_CAPTURE(drawn, menuFrame/fast, menuFrame, false);
BENCHMARK_CAPTURE(drawn, menuFrame/reference, menuFrame, true);
BENCHMARK_CAPTURE(drawn, fillBackground/fast, blankFrame, false);
BENCHMARK_CAPTURE(drawn, fillBackground/reference, blankFrame, true);
BENCHMARK(activation)->Unit(benchmark::kMicrosecond);
BENCHMARK(autosave)->Unit(benchmark::kMicrosecond);
BENCHMARK(autosaveHandOver)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(activationIn, disk/inline, DISK, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(activationIn, disk/background, DISK, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(activationIn, tmpfs/inline, MEMORY, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(activationIn, tmpfs/background, MEMORY, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(walkIn, disk/inline, DISK, true)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(walkIn, disk/background, DISK, false)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(walkIn, tmpfs/inline, MEMORY, true)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(walkIn, tmpfs/background, MEMORY, false)->Iterations(1)->Unit(benchmark::kMillisecond);

// Prints as usual and keeps each benchmark's real time per iteration in nanoseconds.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    std::map<std::string, double> times;
    std::map<std::string, double> longestFrames;  // the walks' longest frame, in microseconds
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration) {
                const auto longest = run.counters.find("longest_frame_us");
                if (longest != run.counters.end())
                    longestFrames[run.benchmark_name()] = longest->second.value;
                else
                    times[run.benchmark_name()] = run.GetAdjustedRealTime() *
                                                  benchmark::GetTimeUnitMultiplier(benchmark::kNanosecond) /
                                                  benchmark::GetTimeUnitMultiplier(run.time_unit);
            }
        ConsoleReporter::ReportRuns(runs);
    }
};


void writeScript()
{
    std::ofstream out("script1", std::ios::binary);
    for (int entry = 1; entry <= LAST_ENTRY; ++entry) {
        out << "entry " << entry << "\n";
        out << "objectshadows 0\n";
        out << "a line of the story that no command word starts, " << entry << "\n";
        out << "\"a quoted line, with its comma\"\n";
        out << "end\n";
    }
    out << "\n";  // a terminator that ends the file would end the game
}

bool copyContent()
{
    std::error_code error;
    std::filesystem::create_directories("data");
    std::filesystem::create_directories("save");
    for (const char* file : {"jrpg.pal", "data/chars.spr", "data/back2x.bmp", "data/spr2x.bmp"}) {
        std::filesystem::copy_file(std::string(VALE_GAME_DIR) + "/" + file, file, error);
        if (error) {
            std::fprintf(stderr, "%s/%s: %s\n", VALE_GAME_DIR, file, error.message().c_str());
            return false;
        }
    }
    return true;
}

// A folder made from the pattern, with the content the benchmarks read and the script; empty when
// it could not be made.
std::string makeGameFolder(char* pattern)
{
    if (!mkdtemp(pattern)) return std::string();
    std::filesystem::current_path(pattern);
    if (!copyContent()) return std::string();
    writeScript();
    return pattern;
}

}  // namespace

int main(int argc, char** argv)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    // The main game folder lives in memory where the machine has a memory file system: the
    // activation's own cost is not the disk's. The side-by-side runs use both.
    char inMemory[] = "/dev/shm/vale_frame_bench_XXXXXX";
    char onDisk[] = "/var/tmp/vale_frame_bench_XXXXXX";
    folders[DISK] = makeGameFolder(onDisk);
    folders[MEMORY] = makeGameFolder(inMemory);
    if (folders[DISK].empty()) return 1;
    if (folders[MEMORY].empty()) folders[MEMORY] = folders[DISK];
    const std::string folder = folders[MEMORY];
    std::printf("game folders: %s (disk), %s (memory)\n", folders[DISK].c_str(), folders[MEMORY].c_str());
    std::filesystem::current_path(folder);

    setStartValues();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    screenSurface = SDL_SetVideoMode(640, 480, 32, SDL_SWSURFACE);
    if (!screenSurface) return 1;
    videoReady = 1;
    loadPalette();
    loadFontGlyphs();
    backSheet = loadImage("data/back2x.bmp");
    spriteSheet = loadImage("data/spr2x.bmp");
    placeWorstScene();

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const double memcpyFloor = reporter.times["floorMemcpy"], blitFloor = reporter.times["floorSdlBlit"];
    std::printf("\n%-26s %12s %14s %16s\n", "work", "ns", "x memcpy floor", "x SDL full blit");
    for (const auto& [name, ns] : reporter.times)
        if (memcpyFloor > 0 && blitFloor > 0)
            std::printf("%-26s %12.0f %14.2f %16.2f\n", name.substr(name.rfind("drawn/", 0) == 0 ? 6 : 0).c_str(), ns,
                        ns / memcpyFloor, ns / blitFloor);
    for (const char* frame : {"worstFrame", "battleFrame", "menuFrame", "fillBackground"}) {
        const std::string fast = "drawn/" + std::string(frame) + "/fast";
        const std::string reference = "drawn/" + std::string(frame) + "/reference";
        if (reporter.times.count(fast) && reporter.times.count(reference) && reporter.times[fast] > 0)
            std::printf("%s: %.0f frames/s unpaced, %.1f times as fast as the reference way\n", frame,
                        1e9 / reporter.times[fast], reporter.times[reference] / reporter.times[fast]);
    }

    if (reporter.times.count("activation") && reporter.times.count("autosave"))
        std::printf("activation beside a synchronous autosave of the same folder: %.2f\n",
                    reporter.times["activation"] / reporter.times["autosave"]);
    for (const char* where : {"disk", "tmpfs"}) {
        const std::string before = "activationIn/" + std::string(where) + "/inline";
        const std::string after = "activationIn/" + std::string(where) + "/background";
        if (reporter.times.count(before) && reporter.times.count(after) && reporter.times[after] > 0)
            std::printf("activation on %s: %.0f us inline, %.0f us with the background writer: %.2f times as fast\n",
                        where, reporter.times[before] / 1000, reporter.times[after] / 1000,
                        reporter.times[before] / reporter.times[after]);
        const std::string walkBefore = "walkIn/" + std::string(where) + "/inline";
        const std::string walkAfter = "walkIn/" + std::string(where) + "/background";
        if (reporter.longestFrames.count(walkBefore) && reporter.longestFrames.count(walkAfter) &&
            reporter.longestFrames[walkAfter] > 0)
            std::printf("longest frame of a walk on %s: %.0f us inline, %.0f us with the background writer: %.2f "
                        "times as short\n",
                        where, reporter.longestFrames[walkBefore], reporter.longestFrames[walkAfter],
                        reporter.longestFrames[walkBefore] / reporter.longestFrames[walkAfter]);
    }

    releaseDrawingCaches();
    SDL_Quit();
    std::filesystem::current_path("/");
    for (const std::string& made : folders) std::filesystem::remove_all(made);
    return 0;
}
