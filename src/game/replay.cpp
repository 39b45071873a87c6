// Recording a game's input and playing it back (the format: game/replay.hpp). Called by main.
#include "game/replay.hpp"

#include <SDL.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "core/state.hpp"
#include "core/text.hpp"
#include "game/replay_goals.hpp"
#include "game/shutdown.hpp"
#include "game/startup.hpp"
#include "menu/save_file.hpp"
#include "platform/clock.hpp"
#include "platform/picture_file.hpp"
#include "platform/private_folder.hpp"
#include "platform/process.hpp"

namespace {

// The header the recorder writes, and the one of recordings from before keys were written by
// name or character (a lone digit there may be a code).
constexpr const char* REPLAY_HEADER = "oath replay 2";
constexpr const char* FIRST_REPLAY_HEADER = "oath replay 1";

// The exit codes of a replay that ended before its end, and of one whose goal step failed.
constexpr int REPLAY_ENDED_EARLY = 3;
constexpr int REPLAY_STEP_FAILED = 4;

// The bounds of what a recording may hold. A frame beyond MAX_REPLAY_FRAME is no frame of a
// session; a line longer than MAX_RECORDING_LINE is none of the format's; a file beyond
// MAX_RECORDING_BYTES (over a million events) is no recording.
constexpr size_t MAX_RECORDING_LINE = 1024;
constexpr long long MAX_RECORDING_BYTES = 64LL * 1024 * 1024;
// The data the replay's private copy of the save folder may take: far more than the slots of a
// save folder hold (a save is 130942 bytes); holes in a sparse slot cost nothing.
constexpr long long MAX_PRIVATE_SAVE_BYTES = 64LL * 1024 * 1024;
// The names of the replays' private folders under the temporary folder.
constexpr const char* PRIVATE_FOLDER_PREFIX = "oath-replay-";

// The recorder's own state: the recording being written, how many bytes of whole lines it holds,
// and whether a write failed (the recording then stops where its last whole line ends).
struct Recorder {
    int fd = -1;
    std::string path;
    long long bytes = 0;
    bool failed = false;
};
Recorder recorder;

// The replay runner's own state.
struct Replay {
    ReplayOptions options;
    Recording recording;
    size_t nextEvent = 0;
    bool stepsDone = false;
    std::string stepFailure;  // the message of the goal step that failed; empty while none did
    // The replay's own folder under the system's temporary folder; its "save" is the game's slots.
    PrivateFolder privateFolder;
    bool reachedEnd = false;
    bool outputFailed = false;  // a screenshot or the final state could not be written
};
Replay replay;

// Writes one whole line to the recording. A failed write (a full disk) cuts the file back to its
// last whole line, says so on standard error and ends the recording; the game goes on.
void writeRecordingLine(const std::string& line)
{
    if (recorder.fd < 0) return;
    size_t done = 0;
    while (done < line.size()) {
        const ssize_t n = ::write(recorder.fd, line.data() + done, line.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        const int error = n < 0 ? errno : ENOSPC;
        const bool cut = done == 0 || ::ftruncate(recorder.fd, recorder.bytes) == 0;
        if (recorder.bytes == 0)
            std::fprintf(stderr, "oath: could not write the recording %s: %s\n", recorder.path.c_str(),
                         std::strerror(error));
        else
            std::fprintf(stderr, "oath: could not write the recording %s: %s; it stops at frame %lld%s\n",
                         recorder.path.c_str(), std::strerror(error), platform.framesPresented,
                         cut ? ", at its last whole line" : ", and could not be cut back to its last whole line");
        ::close(recorder.fd);
        recorder.fd = -1;
        recorder.failed = true;
        return;
    }
    recorder.bytes += static_cast<long long>(line.size());
}

void recordEvent(const SDL_Event& event)
{
    if (recorder.fd < 0) return;
    const long long frame = platform.framesPresented;
    char line[96];
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        std::snprintf(line, sizeof line, "%lld key %s %s\n", frame, event.type == SDL_KEYDOWN ? "down" : "up",
                      replayKeyWord(static_cast<int>(event.key.keysym.sym)).c_str());
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        std::snprintf(line, sizeof line, "%lld button %s %d\n", frame,
                      event.type == SDL_MOUSEBUTTONDOWN ? "down" : "up", static_cast<int>(event.button.button));
        break;
    case SDL_MOUSEMOTION:
        std::snprintf(line, sizeof line, "%lld motion %d %d\n", frame, static_cast<int>(event.motion.xrel),
                      static_cast<int>(event.motion.yrel));
        break;
    default: return;
    }
    writeRecordingLine(line);
}

// The recording's last line, as the game ends (every end comes through platformExit). A recording
// that could not be written whole ends the game with code 1 instead of 0.
void endRecording(int code)
{
    if (recorder.fd >= 0) {
        writeRecordingLine("end " + std::to_string(platform.framesPresented) + "\n");
        if (recorder.fd >= 0 && ::close(recorder.fd) != 0) {
            std::fprintf(stderr, "oath: could not write the recording %s: %s\n", recorder.path.c_str(),
                         std::strerror(errno));
            recorder.failed = true;
        }
        recorder.fd = -1;
    }
    if (recorder.failed && code == 0) {
        std::fflush(stdout);
        std::exit(1);
    }
}

// A word that is written as a decimal integer: an optional sign, then digits only.
bool isInteger(const std::string& word)
{
    size_t i = !word.empty() && (word[0] == '-' || word[0] == '+') ? 1 : 0;
    if (i == word.size()) return false;
    for (; i < word.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(word[i]))) return false;
    return true;
}

const std::string FRAME_RANGE = "0 to " + std::to_string(MAX_REPLAY_FRAME);

// One line of a recording, numbered from 1; false with the reason when it is not the format's.
bool parseRecordingLine(Recording& recording, std::string line, int number, std::string& error)
{
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') return true;
    std::istringstream words(line);
    std::string first, second, third;
    words >> first >> second;
    const std::string where = "line " + std::to_string(number) + ": ";
    if (!recording.headerSeen) {
        recording.formatVersion = line == FIRST_REPLAY_HEADER ? 1 : 2;
        if (line != REPLAY_HEADER && line != FIRST_REPLAY_HEADER) {
            error = where + "not a recording (it starts with \"" + std::string(REPLAY_HEADER) + "\")";
            return false;
        }
        recording.headerSeen = true;
        return true;
    }
    if (first == "seed") {
        long long seed = 0;
        if (!parseReplayInteger(second, LLONG_MIN, LLONG_MAX, seed)) {
            error = where + "\"seed\" needs a number";
            return false;
        }
        recording.seedGiven = true;
        recording.seed = clampToInt32(seed);
        return true;
    }
    if (first == "end") {
        if (!parseReplayInteger(second, 0, MAX_REPLAY_FRAME, recording.endFrame)) {
            error = where + "\"end\" needs a frame number from " + FRAME_RANGE;
            return false;
        }
        recording.endGiven = true;
        return true;
    }
    if (isReplayStepWord(first)) {
        if (recording.steps.list.size() >= MAX_REPLAY_STEPS) {
            error = where + "more than " + std::to_string(MAX_REPLAY_STEPS) + " goal steps, the most a recording may hold";
            return false;
        }
        if (!parseReplayStep(line, number, recording.formatVersion, recording.steps, error)) {
            error = where + error;
            return false;
        }
        return true;
    }
    ReplayEvent event{};
    long long frame = 0;
    if (!isInteger(first)) {
        error = where + "a frame number, \"seed\", \"end\" or a step (" + replayStepWords() + ") must start the line";
        return false;
    }
    if (!parseReplayInteger(first, 0, MAX_REPLAY_FRAME, frame)) {
        error = where + "the frame " + first + " is not from " + FRAME_RANGE;
        return false;
    }
    event.frame = static_cast<int32_t>(frame);
    if (second == "motion") {
        std::string dx, dy;
        long long x = 0, y = 0;
        event.kind = REPLAY_MOTION;
        if (!(words >> dx >> dy) || !parseReplayInteger(dx, -32768, 32767, x) || !parseReplayInteger(dy, -32768, 32767, y)) {
            error = where + "motion needs two numbers from -32768 to 32767";
            return false;
        }
        event.a = static_cast<int16_t>(x);
        event.b = static_cast<int16_t>(y);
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
        long long button = 0;
        const int code = event.kind == REPLAY_KEY ? replayKeyCode(rest, recording.formatVersion)
                         : parseReplayInteger(rest, 1, 255, button) ? static_cast<int>(button)
                                                                    : -1;
        if (code < 0) {
            error = where + "unknown " + second + " \"" + rest + "\"";
            return false;
        }
        event.a = static_cast<int16_t>(code);  // a key code is below SDLK_LAST, a button below 256
    } else {
        error = where + "unknown event \"" + second + "\"";
        return false;
    }
    if (!recording.events.empty() && event.frame < recording.events.back().frame) {
        error = where + "frames must not go back";
        return false;
    }
    recording.events.push_back(event);
    return true;
}

// The line read so far: taken at its line break, or refused as soon as it passes its bound.
bool takeLine(Recording& recording, bool tooLong, std::string& error)
{
    const int number = ++recording.lineNumber;
    const std::string where = "line " + std::to_string(number) + ": ";
    bool ok = false;
    if (tooLong && !recording.headerSeen) error = where + "not a recording (it starts with \"" + REPLAY_HEADER + "\")";
    else if (tooLong) error = where + "longer than " + std::to_string(MAX_RECORDING_LINE) + " characters";
    else ok = parseRecordingLine(recording, recording.pending, number, error);
    recording.pending.clear();
    return ok;
}

// Reads and parses the recording. Only a plain file is read (a named pipe would wait for a writer
// for ever, a device never ends); it is read piece by piece, so that a file that is no recording
// is refused at its first line however long that line is, and no line or file grows past its bound.
bool readRecording(const std::string& path, Recording& recording, std::string& error)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot read the recording " + path;
        return false;
    }
    struct stat info{};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        error = path + ": not a plain file";
        return false;
    }
    const std::string tooLarge = path + ": larger than " + std::to_string(MAX_RECORDING_BYTES) +
                                 " bytes, the most a recording may hold";
    bool ok = info.st_size <= MAX_RECORDING_BYTES;
    if (!ok) error = tooLarge;
    long long total = 0;
    char buffer[64 * 1024];
    while (ok) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = path + ": " + std::strerror(errno);
            ok = false;
        } else if (n == 0) {
            break;
        } else if ((total += n) > MAX_RECORDING_BYTES) {
            error = tooLarge;
            ok = false;
        } else if (!readRecordingBytes(recording, buffer, static_cast<size_t>(n), error)) {
            error = path + ": " + error;
            ok = false;
        }
    }
    ::close(fd);
    if (ok && !finishRecording(recording, error)) {
        error = path + ": " + error;
        ok = false;
    }
    return ok;
}

void pushRecorded(const ReplayEvent& recorded)
{
    SDL_Event event{};
    switch (recorded.kind) {
    case REPLAY_KEY: pushReplayKey(recorded.a, recorded.down); return;
    case REPLAY_BUTTON:
        event.type = recorded.down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.state = recorded.down ? SDL_PRESSED : SDL_RELEASED;
        event.button.button = static_cast<Uint8>(recorded.a);
        break;
    default:
        event.type = SDL_MOUSEMOTION;
        event.motion.xrel = recorded.a;
        event.motion.yrel = recorded.b;
        break;
    }
    SDL_PushEvent(&event);
}

// A screenshot at a path of the command line: any path, a plain file or nothing there.
void writeCommandShot(const std::string& path)
{
    std::string why;
    if (writePictureFile(screenSurface, path, PICTURE_FREE_PATH, why)) return;
    std::fprintf(stderr, "oath: could not write the screenshot %s: %s\n", path.c_str(), why.c_str());
    replay.outputFailed = true;
}

// A screenshot a recording's shot step names: spelled and checked again as it was when the
// recording was read, and written through no link.
void writeRecordedShot(const std::string& name)
{
    std::string path, why;
    if (spellShotName(name, path, why) && writePictureFile(screenSurface, path, PICTURE_NO_LINKS, why)) return;
    std::fprintf(stderr, "oath: could not write the screenshot %s: %s\n", name.c_str(), why.c_str());
    replay.outputFailed = true;
}

// Before anything plays: every picture and the final state can go where they are named (a
// missing folder is found out when the picture is written). False with the reason.
bool outputsUsable(std::string& error)
{
    const Recording& recording = replay.recording;
    for (const ReplayStep& step : recording.steps.list) {
        if (step.kind != STEP_SHOT) continue;
        const std::string name = replayShotName(recording.steps, step);
        std::string path, problem;
        if (spellShotName(name, path, problem)) {
            problem = pictureTargetProblem(path, PICTURE_NO_LINKS);
            if (problem.empty() || errno == ENOENT) continue;
        }
        error = replay.options.inputPath + ": line " + std::to_string(step.line) + ": the screenshot \"" + name +
                "\": " + problem;
        return false;
    }
    for (const ReplayShot& shot : replay.options.shots) {
        const std::string problem = pictureTargetProblem(shot.path, PICTURE_FREE_PATH);
        if (problem.empty() || errno == ENOENT) continue;
        error = "the screenshot " + shot.path + ": " + problem;
        return false;
    }
    struct stat info{};
    const std::string& final = replay.options.finalSavePath;
    if (!final.empty() && ::lstat(final.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        error = "the final state " + final + ": not a plain file";
        return false;
    }
    return true;
}

// A goal step failed or was not done by the end frame: the replay ends with REPLAY_STEP_FAILED.
void failStep(const std::string& message)
{
    replay.stepFailure = message;
    shutdownGame();
}

// After each presented frame: its screenshots, the events that came after it, the goal steps,
// and the end.
void replayFrame(long long frame)
{
    const Recording& recording = replay.recording;
    for (const ReplayShot& shot : replay.options.shots)
        if (shot.frame == frame) writeCommandShot(shot.path);
    pushRecordedEvents(recording, replay.nextEvent, frame);
    if (!replay.stepsDone) {
        std::string failure;
        const int state = runReplaySteps(frame, failure);
        if (state == STEPS_FAILED) failStep(failure);
        replay.stepsDone = state == STEPS_DONE;
    }
    if (recording.endGiven && frame >= recording.endFrame && !replay.stepsDone)
        failStep(unfinishedReplayStep() + ": not done by the end frame " + std::to_string(recording.endFrame));
    if (frame < recording.endFrame || !replay.stepsDone) return;
    for (const ReplayShot& shot : replay.options.shots)
        if (shot.frame > frame) {
            std::fprintf(stderr, "oath: no screenshot %s: frame %lld comes after the recording's end, frame %lld\n",
                         shot.path.c_str(), shot.frame, frame);
            replay.outputFailed = true;
        }
    const std::string& final = replay.options.finalSavePath;
    if (!final.empty() && !writeSaveFile(final)) {
        std::fprintf(stderr, "oath: could not write the final state to %s\n", final.c_str());
        replay.outputFailed = true;
    }
    replay.reachedEnd = true;
    shutdownGame();
}

// What ended the game, in the words of the replay's messages.
const char* endReasonWords(GameEndReason reason)
{
    switch (reason) {
    case END_QUIT_REQUEST: return "a request to close";
    case END_CONSOLE_QUIT: return "a quit at the console";
    case END_MENU_EXIT: return "Exit in a menu";
    case END_BATTLE_LOST: return "a lost battle";
    case END_PICTURE_FAILED: return "a picture that failed to load";
    case END_SCRIPT_UNTERMINATED: return "a script entry without its end";
    case END_VIDEO_MODE_FAILED: return "a video mode that failed";
    case END_FONT_FAILED: return "the font that failed";
    case END_NOT_ENDED: break;
    }
    return "no reason given";
}

// Why a replay ended before its end frame: the reason the game gave endGame, after whether it
// could start and had shown a picture. The game's own line for the failure (a video mode, a
// script entry, a picture) is printed with VALE_DEBUG=1.
std::string earlyEndReason(int code)
{
    const std::string why = std::string(" (") + endReasonWords(platform.endReason) + ")";
    if (code != 0) return "the game could not start" + why;
    if (platform.framesPresented == 0) return "the game ended before its first picture" + why;
    return "the game ended itself" + why;
}

// Every end of a replay comes through platformExit, which calls this first. The private slots go
// in any case. A replay that reached its end frame ends with 0, or 1 when a screenshot or the final
// state could not be written; one that ended before it says so and ends with REPLAY_ENDED_EARLY;
// one whose goal step failed says the step's message and ends with REPLAY_STEP_FAILED. Neither
// writes a final state: the state at an unplanned end is not the one the recording promises.
void endReplay(int code)
{
    removePrivateFolder(replay.privateFolder);
    platform.saveFolder.clear();
    int exitCode = code;
    if (!replay.stepFailure.empty()) {
        std::fprintf(stderr, "oath: %s: %s\n", replay.options.inputPath.c_str(), replay.stepFailure.c_str());
        exitCode = REPLAY_STEP_FAILED;
    } else if (!replay.reachedEnd && !replay.stepsDone) {
        std::fprintf(stderr, "oath: the replay ended at frame %lld, before its end (its step at %s): %s\n",
                     platform.framesPresented, unfinishedReplayStep().c_str(), earlyEndReason(code).c_str());
        exitCode = REPLAY_ENDED_EARLY;
    } else if (!replay.reachedEnd) {
        std::fprintf(stderr, "oath: the replay ended at frame %lld, before its end frame %lld: %s\n",
                     platform.framesPresented, replay.recording.endFrame, earlyEndReason(code).c_str());
        exitCode = REPLAY_ENDED_EARLY;
    } else if (replay.outputFailed && code == 0) {
        exitCode = 1;
    }
    if (exitCode == code) return;
    std::fflush(stdout);
    std::exit(exitCode);
}

// The replay's slots: a private copy of the game folder's "save" as it is when the replay starts,
// so that a recording that loads a slot finds what the player had, and whatever the recording
// saves (its autosaves, the menus, the console) stays in the copy, which goes when the replay
// ends. The player's slots are never written, and the same recording replayed again in the same
// folder starts from the same slots. Only plain files are copied; a slot that is a link, a named
// pipe or a folder is no slot in the copy. With no "save" folder the copy has none either, and
// saves fail there as they would in the folder. The folders of replays that were killed go first.
bool makePrivateSaves(std::string& error)
{
    removeStalePrivateFolders(PRIVATE_FOLDER_PREFIX);
    if (!makePrivateFolder(PRIVATE_FOLDER_PREFIX, replay.privateFolder, error)) return false;
    if (!copyPlainFiles("save", replay.privateFolder.path + "/save", MAX_PRIVATE_SAVE_BYTES, error)) {
        removePrivateFolder(replay.privateFolder);
        return false;
    }
    platform.saveFolder = replay.privateFolder.path + "/save";
    return true;
}

// Opens the recording to write for --record: a plain file or nothing, never through a link, and
// never waiting on a named pipe. -1 with the reason said on standard error.
int openRecordingFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    struct stat info{};
    std::string why;
    if (fd < 0) why = errno == ELOOP ? "a link, not a plain file" : errno == ENXIO ? "not a plain file" : std::strerror(errno);
    else if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) why = "not a plain file";
    else if (::ftruncate(fd, 0) != 0) why = std::strerror(errno);
    if (why.empty()) return fd;
    if (fd >= 0) ::close(fd);
    std::fprintf(stderr, "oath: cannot write the recording %s: %s\n", path.c_str(), why.c_str());
    return -1;
}

}  // namespace

bool readRecordingBytes(Recording& recording, const char* bytes, size_t size, std::string& error)
{
    for (size_t i = 0; i < size; ++i) {
        if (bytes[i] != '\n' && recording.pending.size() < MAX_RECORDING_LINE) {
            recording.pending += bytes[i];
            continue;
        }
        if (!takeLine(recording, bytes[i] != '\n', error)) return false;
    }
    return true;
}

bool finishRecording(Recording& recording, std::string& error)
{
    if (!recording.pending.empty() && !takeLine(recording, false, error)) return false;
    if (!recording.headerSeen) {
        error = "empty file";
        return false;
    }
    // Without an end line the replay ends one frame after its last frame line, or with goal steps
    // once they are done too (see replayFrame).
    if (!recording.endGiven) recording.endFrame = (recording.events.empty() ? 0 : recording.events.back().frame) + 1;
    recording.events.shrink_to_fit();
    recording.steps.list.shrink_to_fit();
    recording.steps.texts.shrink_to_fit();
    return true;
}

void pushRecordedEvents(const Recording& recording, size_t& next, long long frame)
{
    while (next < recording.events.size() && recording.events[next].frame <= frame) pushRecorded(recording.events[next++]);
}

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
            long long frame = 0;
            if (!parseReplayInteger(argv[i + 1], 0, MAX_REPLAY_FRAME, frame)) {
                std::fprintf(stderr, "oath: %s is not a frame number from %s\n", argv[i + 1], FRAME_RANGE.c_str());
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
    recorder = Recorder{};
    recorder.path = path;
    recorder.fd = openRecordingFile(path);
    if (recorder.fd < 0) return 2;
    platform.seedGiven = true;
    platform.seed = static_cast<int32_t>(secondsNow() / 3);
    writeRecordingLine(std::string(REPLAY_HEADER) + "\nseed " + std::to_string(platform.seed) + "\n");
    if (recorder.failed) return 2;
    // A recording plays for real: the player's own slots, and no private folder.
    platform.inputObserver = recordEvent;
    platform.exitObserver = endRecording;
    startGame();
    return 0;
}

int replayGame(const ReplayOptions& options)
{
    replay = Replay{};
    replay.options = options;
    std::string error;
    if (!readRecording(options.inputPath, replay.recording, error) || !outputsUsable(error)) {
        replay.recording = Recording{};
        std::fprintf(stderr, "oath: %s\n", error.c_str());
        return 2;
    }
    if (!makePrivateSaves(error)) {
        std::fprintf(stderr, "oath: the replay's private copy of the save folder: %s\n", error.c_str());
        return 2;
    }
    platform.seedGiven = true;
    platform.seed = replay.recording.seedGiven ? replay.recording.seed : 0;
    // Headless and as fast as the processor allows: time moves only when the game waits.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setVirtualClock(true, 1000);
    startReplaySteps(replay.recording.steps, writeRecordedShot);
    replay.stepsDone = replay.recording.steps.list.empty();
    platform.frameObserver = replayFrame;
    platform.exitObserver = endReplay;
    startGame();
    platformExit(0);
}
