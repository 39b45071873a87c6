// A recording with goal steps, read by the replay runner's reader and, when it is one, played on
// a small room of its own beside the shipped maps: its key lines at their frames and its steps
// (walks, touches, presses, conditions) turned into keys as a replay turns them, for a bounded
// number of frames. The room is small so that every search for a way is quick.
#include <fstream>
#include <iterator>
#include <string>

#include "core/state.hpp"
#include "fuzz_support.hpp"
#include "game/main_loop.hpp"
#include "game/replay.hpp"
#include "game/replay_goals.hpp"
#include "render/map_view.hpp"
#include "world/map_file.hpp"

namespace {

// Frames a recording plays: enough for a walk of a few cells and a talk, few enough that
// hundreds of inputs run in a second.
constexpr long long RECORDING_FRAMES = 60;

// The room: map ROOM_MAP, 10 columns by 8 rows of wooden floor (tile 4) walled in stone (8), with
// a door tile (11) in the north wall; the hero (row 1) at (2, 6), the villager of the shipped
// village (row 11, entry 11) at (4, 5), a touch object with the guard's entry (row 40, entry 12)
// below the door at (4, 2) and an invisible wall (row 30) at (7, 6).
constexpr int ROOM_MAP = 9;

std::string roomTiles()
{
    std::string text;
    for (int y = 1; y <= 8; ++y)
        for (int x = 0; x <= 9; ++x) {
            int tile = y <= 2 || y == 8 || x == 0 || x == 9 ? 8 : 4;
            if (y == 2 && x == 4) tile = 11;
            text += std::to_string(tile) + (x == 9 ? "\n" : " ");
        }
    return text;
}

std::string roomObjects()
{
    std::string text;
    for (int row = -100; row <= 140; ++row) {
        std::string line = "0 0 0 0 0 0 0 0 0 0";
        if (row == PLAYER_ROW) line = "2 6 1 0 0 0 0 0 0 1";
        if (row == 11) line = "4 5 24 0 0 11 0 0 0 0";
        if (row == 30) line = "7 6 -1 0 0 0 0 0 0 0";
        if (row == 40) line = "4 2 50 0 2 12 0 0 0 0";
        text += line + "\n";
    }
    return text;
}

Recording recording;
size_t nextEvent = 0;
// The harness's own frame observer: it ends the run once a frame reaches the bound.
FrameObserver harnessObserver = nullptr;

// Screenshots are not written: the names were checked as the recording was read.
void skipShot(const std::string&) {}

void observeFrame(long long frame)
{
    // At the bound the harness ends the run (it throws); before it, it would press its own keys.
    if (frame >= RECORDING_FRAMES) harnessObserver(frame);
    pushRecordedEvents(recording, nextEvent, frame);
    // Done once the steps are done (or one failed) and the key lines are played.
    std::string failure;
    if (runReplaySteps(frame, failure) != STEPS_RUNNING && frame >= recording.endFrame)
        harnessObserver(RECORDING_FRAMES);
}

void playInTheRoom()
{
    platform.frameObserver = observeFrame;
    loadMap(ROOM_MAP);
    focusCamera(PLAYER_ROW);
    for (;;) mainLoopPass();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::prepareGame();
    harnessObserver = platform.frameObserver;
    std::ifstream shipped("maps.txt", std::ios::binary);
    const std::string index((std::istreambuf_iterator<char>(shipped)), std::istreambuf_iterator<char>());
    fuzz::writeGameFile("maps.txt", index + "\ncase " + std::to_string(ROOM_MAP) + "\nlastrow 8\nlastcol 9\nmaps/fuzzroom\n");
    fuzz::writeGameFile("maps\\fuzzroom.txt", roomTiles());
    fuzz::writeGameFile("maps\\fuzzroom.obf", roomObjects());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    recording = Recording{};
    nextEvent = 0;
    std::string error;
    if (!readRecordingBytes(recording, reinterpret_cast<const char*>(data), size, error) ||
        !finishRecording(recording, error))
        return 0;
    startReplaySteps(recording.steps, skipShot);
    fuzz::runBounded({RECORDING_FRAMES, 5000, nullptr, 0}, playInTheRoom);
    platform.frameObserver = harnessObserver;
    return 0;
}
