// The dialogue, picture, weather, timing, music and sound commands, and the picture and blank-frame
// helpers that the map change shares. Called through the command table and the developer console.
#include "script/presentation_commands.hpp"

#include <algorithm>
#include <cmath>

#include "core/diagnostics.hpp"
#include "core/frame.hpp"
#include "core/input.hpp"
#include "core/state.hpp"
#include "core/text.hpp"
#include "platform/clock.hpp"
#include "render/image.hpp"
#include "render/map_view.hpp"
#include "render/text.hpp"
#include "render/weather.hpp"
#include "sound/music.hpp"
#include "sound/sound_effects.hpp"

namespace {

constexpr const char* PICTURE_FOLDER = ".\\pics\\";
constexpr const char* MUSIC_FOLDER = ".\\music\\";

// The paragraph's text starts after "paragraph" and one space.
constexpr int32_t PARAGRAPH_TEXT_START = 11;
// New lines shown before the box waits again; the last of them carries the " ->" mark.
constexpr int32_t LINES_PER_PAGE = 5;
// Pixels left between the hero's feet and the box when the camera rises for it.
constexpr int32_t BOX_GAP = 4;

void waitOver(const std::string (&lines)[5])
{
    waitForSpace(lines[0], lines[1], lines[2], lines[3], lines[4]);
}

// `pause N key`: the wait of `pause`, which a key pressed during it ends. The key is taken: with
// "waitrelease, 1" it must go up before it acts on the screen that follows, and without it the
// key repeat holds it back for half a second, as after any screen that read it.
constexpr uint32_t KEY_LOOK_MS = 10;

void waitOrKey(double until)
{
    while (secondsNow() < until) {
        const int32_t key = readKeyPress();
        if (key != 0) {
            pressMayAct(key);
            return;
        }
        platformDelay(KEY_LOOK_MS);
    }
}

}  // namespace

void showPicture(const std::string& path)
{
    SDL_Surface* image = loadImage(path);
    if (!image) return;
    blitImage(0, 0, image);
    freeImage(image);
    presentFrame();
}

void blankScreenFor(int32_t r, int32_t g, int32_t b, int32_t frames)
{
    const bool blank = static_cast<long long>(r) + g + b < 0;
    for (long long i = 0; i <= frames; ++i) {
        if (blank) fillBackground();
        presentFrame();
    }
}

void commandParagraph(const std::string& line, Execution& execution)
{
    std::string (&lines)[5] = execution.dialogueLines;
    // A script line cannot hold a comma (it would end the line): the text writes it as '^'.
    std::string text = midText(line, PARAGRAPH_TEXT_START, -1);
    std::replace(text.begin(), text.end(), '^', ',');

    // With "dialoguecamera, 1" the hero is never hidden under the box: the camera rises for the
    // paragraph and comes back after its last page.
    const int32_t camera = dialogueCameraRaised ? raiseCameraAbove(PLAYER_ROW, dialogueBoxTop() - BOX_GAP) : PvPVarY;
    updateVisibleRange();
    for (std::string& l : lines) l = takeLine(text, DIALOGUE_WIDTH);
    showParagraph(lines[0] + " " + lines[1] + " " + lines[2] + " " + lines[3] + " " + lines[4]);
    waitOver(lines);
    updateVisibleRange();

    // Later lines are one character narrower than the first page's.
    int32_t newLines = 0;
    while (!text.empty()) {
        for (int i = 0; i < 4; ++i) lines[i] = lines[i + 1];
        lines[4] = takeLine(text, DIALOGUE_WIDTH - 1);
        if (newLines == LINES_PER_PAGE - 1) lines[4] = trimLeft(trimRight(lines[4])) + " ->";
        scrollInLine(lines[0], lines[1], lines[2], lines[3], lines[4]);
        if (++newLines == LINES_PER_PAGE) {
            waitOver(lines);
            newLines = 0;
        }
    }
    if (newLines > 0) waitOver(lines);
    if (dialogueCameraRaised) {
        PvPVarY = camera;
        updateVisibleRange();
    }
}

void commandTxtsleep(const std::string&, Execution& execution)
{
    waitOver(execution.dialogueLines);
    for (std::string& l : execution.dialogueLines) l.clear();
}

void commandFulsp(const std::string& line, Execution&)
{
    showPicture(PICTURE_FOLDER + wordOf(line, 2));
}

void commandPscrl(const std::string& line, Execution&)
{
    blankScreenFor(numberWord(line, 2), numberWord(line, 3), numberWord(line, 4), numberWord(line, 5));
}

void commandRain(const std::string&, Execution&) { weatherMode = 1; }
void commandSnow(const std::string&, Execution&) { weatherMode = 2; }

void commandNorain(const std::string&, Execution& execution)
{
    weatherMode = 0;
    // At the console the drops already falling fall on until they leave the screen or run out.
    if (!execution.atConsole) clearParticles();
}

void commandNight(const std::string&, Execution&) { nightMode = 1; }
void commandDay(const std::string&, Execution&) { nightMode = 0; }

void commandObjectshadows(const std::string& line, Execution&)
{
    objectShadows = numberWord(line, 2);
}

void commandPause(const std::string& line, Execution& execution)
{
    const int32_t seconds = roundToInt(parseNumber(restOfLine(line)));
    // The console counts from the nearest whole second, so its wait may be up to half a second
    // shorter or longer than asked.
    const double start = execution.atConsole ? roundToInt(secondsNow()) : secondsNow();
    if (toLowerAscii(wordOf(line, 3)) == "key") {
        waitOrKey(start + seconds);
        return;
    }
    // The screen keeps the last presented frame; sleeping instead of spinning changes nothing else.
    sleepUntil(start + seconds);
}

void commandMusic(const std::string& line, Execution&)
{
    stopMusic();
    const std::string path = MUSIC_FOLDER + trimLeft(trimRight(restOfLine(line)));
    if (refuseOutsidePath(path)) return;
    // Without an audio device every tune fails; start-up has already said so.
    if (playMusic(path) == 0 && platform.audioOpen) debugPrint("Tune " + path + " is missing or cannot be played");
}

void commandMusicloop(const std::string& line, Execution&)
{
    stopMusic();
    const std::string path = MUSIC_FOLDER + trimLeft(trimRight(restOfLine(line)));
    if (refuseOutsidePath(path)) return;
    if (loopMusic(path) == 0 && platform.audioOpen) debugPrint("Tune " + path + " is missing or cannot be played");
}

void commandSound(const std::string& line, Execution&)
{
    playSound(trimLeft(trimRight(restOfLine(line))));
}

void commandNothing(const std::string&, Execution&) {}
