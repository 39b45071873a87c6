// What every fuzz target shares: a private copy of the shipped game folder as the working
// directory (in memory where the system has a folder for it), the virtual clock, a headless
// screen, keys pressed in a fixed rhythm, and bounds on frames and waiting time, so that one input
// is one short run of the real game code. An input whose run ends the game (a failed image, a
// missing terminator, a lost battle) ends its run there, and the next run starts the screen again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

struct RunBounds {
    long long frames;       // presented frames before the run is ended
    uint32_t waitedMs;      // milliseconds of virtual waiting before the run is ended
    const int* keys;        // SDL key codes pressed in turn, each for one frame; null: the
    int keyCount;           // harness's own rhythm, which pages dialogue, answers menus and walks
};

// Once per process: the game folder copy, standard input from /dev/null, SDL's dummy drivers,
// the palette, glyphs, sheets and screen of a started game. A target about what the frames do
// rather than what they show may ask for a smaller screen than the game's usual one: each frame
// then draws fewer pixels, and the game runs by the same rules at any size.
void prepareGame(int32_t width = 640, int32_t height = 480);

// Writes a file of the game folder (a game path, backslashes allowed).
void writeGameFile(const std::string& path, const uint8_t* data, size_t size);
void writeGameFile(const std::string& path, const std::string& text);
// Restores a file of the game folder to its shipped contents, or removes it when none was shipped.
void restoreGameFile(const std::string& path);
// Makes "script1" the shipped script with entries (whole entries, headers and ends) after it.
void addScriptEntries(const std::string& entries);

// Starts the game again when the last run ended it. runBounded does it first; a target whose
// input replaces a file that start-up reads (a sheet, the palette, the glyphs) calls it before
// writing the file, so that the fresh start reads the shipped one.
void ensureGameStarted();

// Runs body as one run: the state of a started game, keys from the rhythm, and the bounds. The
// run ends when body returns, when the game would end, or when a bound is reached.
void runBounded(const RunBounds& bounds, void (*body)());

// Once, after prepareGame: runs body as a run and makes the state it leaves the start of every
// later run, so that a set-up that every input shares (a party, a map, a fight's enemies) is
// done once. It runs again whenever the game starts again. Aborts when body does not return
// within its bounds.
void setUpStart(const RunBounds& bounds, void (*body)());

// Closes what the started game holds (sheets, font, screen, SDL) and marks the game ended, so
// that the next run starts a fresh one: for a body that starts the display itself.
void closeGame();

}  // namespace fuzz
