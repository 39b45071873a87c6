// Every global table and scalar of the game, with its start value, in one place.
// resetGameState() (tests, start-up) returns all of it to the values before start-up.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "core/table.hpp"

struct SDL_Surface;
union SDL_Event;
struct _TTF_Font;
struct _Mix_Music;
struct LoopedTune;
struct Mix_Chunk;

// ---- Fixed values -------------------------------------------------------------------------

constexpr int CELL_SIZE = 40;
constexpr int TILE_SHEET_OFFSET = 36;
constexpr int LOGICAL_WIDTH = 320;
constexpr int LOGICAL_HEIGHT = 240;
constexpr int BACKGROUND_COLOUR = 16;
constexpr int TEXT_COLOUR = 31;
constexpr int GLYPH_ADVANCE = 7;
constexpr int DIALOGUE_WIDTH = 43;
constexpr int MAP_DIMENSION = 171;
constexpr int LAST_WALKABLE_TILE = 7;
constexpr int PLAYER_ROW = 1;
constexpr int CURSOR_ROW = 137;
constexpr int HIT_ROW = 140;
constexpr int MARKER_ROW_BASE = 140;  // member k's marker figure is objects row 140 - k
constexpr int HIT_SPRITE = 21;
constexpr int MARKER_SPRITE = 44;
// The remembered camera offsets before the first view (no camera stands there).
constexpr int32_t NO_VIEW_YET = INT32_MIN;
constexpr int CURSOR_SPRITE = 47;
constexpr int REVIVE_FIRST_SPRITE = 128;
constexpr int REVIVE_LAST_SPRITE = 136;
constexpr int FIRST_SPARE_ROW = -99;
constexpr int LAST_SPARE_ROW = 135;
constexpr int GAUGE_LIMIT = 100;
constexpr int ITEM_SLOTS = 31;
constexpr int ITEM_NAME_LENGTH = 20;
constexpr int MEMBER_NAME_LENGTH = 7;
constexpr int SPRITE_TOUCH = 50;
constexpr int SPRITE_TRIGGER = -30;
constexpr int DRAW_LIST_END = 256;
constexpr int PARTICLE_COUNT = 1500;
constexpr int FLAGS_PER_WORD = 15;
constexpr int LAST_FLAG = 8257;  // the last flag whose word exists
constexpr int MOUSE_BUTTON_BASE = 320;
constexpr int KEY_REPEAT_MS = 500;
constexpr int ACTION_COOLDOWN_FRAMES = 20;
constexpr int AUTOSAVE_SLOT = 9;
// Where "Continue" loads from: nothing to continue; the last session's autosave, kept aside at
// start-up; the autosave slot itself, once this session's play has autosaved.
constexpr int CONTINUE_NONE = 0;
constexpr int CONTINUE_KEPT = 1;
constexpr int CONTINUE_AUTOSAVE = 2;
constexpr int SAVE_FILE_SIZE = 130942;
constexpr int MAX_OPEN_FILES = 255;
constexpr int TEXT_FIELD_LIMIT = 1024;
constexpr int INT_FIELD_LIMIT = 11;
constexpr uint32_t MODE_FLAGS_ALWAYS = 0x6004;
// The largest screen width or height asked of SDL: within its 16-bit size fields, and a screen of
// 16384 x 16384 x 32 bits is already a gigabyte.
constexpr int32_t MAX_SCREEN_EXTENT = 16384;
// The largest image the game loads: a side of MAX_SCREEN_EXTENT and 64 Mi pixels in all (a
// sheet of 8192 x 8192). A few bytes of header can declare far more, which would take gigabytes
// and minutes to convert and draw.
constexpr long long MAX_IMAGE_PIXELS = 8192LL * 8192;

constexpr int KEY_BACKSPACE = 8;
constexpr int KEY_RETURN = 13;
constexpr int KEY_ESCAPE = 27;
constexpr int KEY_SPACE = 32;
constexpr int KEY_BACKQUOTE = 96;
constexpr int KEY_UP = 273;
constexpr int KEY_DOWN = 274;
constexpr int KEY_RIGHT = 275;
constexpr int KEY_LEFT = 276;
constexpr int KEY_KEYPAD_ENTER = 271;
constexpr int KEY_F12 = 293;

// ---- Records --------------------------------------------------------------------------------

// A text field of N characters with room for its closing NUL; its value is the bytes before the
// first NUL. Record files hold exactly N bytes of it.
template <int N>
struct FixedText {
    char bytes[N + 1]{};
};

struct WorldObject {
    int32_t cellX, cellY, sprite, offsetX, offsetY, scriptEntry, motion, target, counter, person;
};

// Walk and pose frames: words 0-2 up[1..3], 3-5 down, 6-8 left, 9-11 right, 12-14 special,
// 15-32 spare[1..18]. A frame index outside 1 to 3 reaches the neighbouring array.
struct PersonSprites {
    int32_t words[33];
};
enum PersonDirection { PERSON_UP = 0, PERSON_DOWN = 1, PERSON_LEFT = 2, PERSON_RIGHT = 3, PERSON_SPECIAL = 4 };

struct PartyMember {
    int32_t hp, mp, maxHp, maxMp, gauge, gaugeStart, reservedA, attack, defence, knockedOut, present;
    FixedText<7> name;
    int32_t ready;
    double experience;
    int32_t level, reservedB, reservedC, objectRow;
};

// An `enemy` line's thirteenth word names the section of "battles1.jss" that holds the enemy's
// own attack blocks (blockSection, lower-cased; empty: plain attacks only). startHp is the hit
// points the line gave: its blocks never heal it past them. Enemies are not saved.
constexpr int ENEMY_SECTION_LENGTH = 20;
struct Enemy {
    int32_t objectRow, hp, actionCounter, actionInterval, attack, defence, experience, alive;
    FixedText<20> name;
    int32_t extraA, extraB;
    FixedText<ENEMY_SECTION_LENGTH> blockSection;
    int32_t startHp;
};

// A key or mouse button that went down, and the frame after which the game took it off the queue.
struct KeyPress {
    int32_t code;
    long long frame;
};
// Presses kept for the console's line editor; when more wait, the oldest is dropped.
constexpr int KEY_PRESS_QUEUE_SIZE = 64;

// What an `enemy` line's twelfth word made an enemy worth; given 0: the worth is worked out from
// its attack and defence.
struct EnemyWorth {
    int32_t given, experience;
};

struct ConsoleEnemy {
    FixedText<20> name;
    int32_t values[8];
};

struct InventoryItem {
    FixedText<20> name;
    int32_t kind, count;
};

struct DrawListEntry {
    int32_t unused0, object, layer, unused3;
};

struct Particle {
    int32_t x, y, active, colour, drift, life;
};

// One slot of the open-file table: a buffered stream and the size measured when it opened.
enum FileKind { FILE_CLOSED = 0, FILE_TEXT = 1, FILE_RECORD = 2 };
struct OpenFile {
    FILE* stream;
    int kind;
    long long sizeAtOpen;
    int lastAccess;  // FILE_READ or FILE_WRITE: a stream switching between them needs a seek
    char* buffer;    // the stream's 8192-byte buffer, freed by closeFile
    long long position;  // bytes read or written so far: the stream's position without asking it
    char* readAhead;     // a block of the file read for text fields, freed by closeFile
    int32_t readAheadAt, readAheadEnd;  // the next byte of it to take, the end of what it holds
};
enum FileAccess { FILE_NO_ACCESS = 0, FILE_READ = 1, FILE_WRITE = 2 };

// The cells of one sheet, each cut into a colour-keyed surface of its own, and what they were
// cut from: a sheet that is not that same surface any more is cut again.
struct SheetCells {
    SDL_Surface* sheet;
    void* sheetPixels;
    int32_t sheetWidth, sheetHeight, sheetPitch;
    uint32_t sheetFlags, colourKey;
    std::vector<SDL_Surface*> cells;  // cell n at index n; the last may be narrower than a cell
};

// The palette as pixels of the screen's format, and the palette and format it was mapped from.
struct MappedPalette {
    bool ready;
    int32_t bytesPerPixel;
    uint32_t Rmask, Gmask, Bmask, Amask;
    int32_t from[256][3];
    uint32_t colours[256];
    uint32_t black;
};

// A file as the system knows it: the same values mean the same contents, as far as the system
// can tell (a rewrite within one tick of the file's clock keeps the times).
struct FileIdentity {
    uint64_t device, inode;
    long long size, modifiedSec, modifiedNsec, changedSec, changedNsec;
    bool operator==(const FileIdentity&) const = default;
};

// Where "battles1.jss" holds one member's section and its block headers, learnt by the attack
// blocks' lookup so that it need not read the file from its start for every name and line. Used
// only for the same file, and made only when its modification time is ATTACK_INDEX_SETTLE_SECONDS
// old (a rewrite in the same tick of the file system's clock would look the same); every answer
// is the one a reading from the start gives.
constexpr int ATTACK_INDEX_HEADERS = 256;  // headers kept per section; more are searched for
constexpr int ATTACK_INDEX_SETTLE_SECONDS = 2;
struct AttackFileIndex {
    bool used;
    FileIdentity file;
    std::string who;                                    // the member's name, trimmed, as looked up
    long long sectionAt;                                // the offset after the section's name field
    std::vector<std::pair<int32_t, long long>> headers;  // block number, the offset after its header
    bool headersComplete;                               // no header before the section's end is left out
};

// ---- The game state -------------------------------------------------------------------------

struct GameState {
    Table<int16_t, 0, 1024> keyState;
    // Every press in the order it went down, oldest first, pressCount of them: the console's line
    // editor types each one, even several that came and went between two of its passes.
    Table<KeyPress, 0, KEY_PRESS_QUEUE_SIZE - 1> pendingPresses;
    int32_t pressCount;
    Table<PartyMember, 0, 3> party;
    Table<Enemy, 0, 3> enemies;
    Table<ConsoleEnemy, 0, 3> consoleEnemies;
    Table<Table<int32_t, 32, 90>, 1, 6> fontGlyphs;  // [column][code]
    Table<int32_t, -1, 550> flagWords;
    Table<Table<int32_t, 0, 170>, 0, 170> mapGrid;  // [column][row]
    Table<std::string, 0, 10> battleLog;
    Table<std::string, 5, 10> consoleHistory;
    Table<WorldObject, -255, 255> objects;
    Table<Table<int32_t, 1, 3>, 0, 255> palette;  // [colour][1 red, 2 green, 3 blue], 0 to 63
    Table<InventoryItem, 0, 30> items;
    Table<DrawListEntry, -5, 300> drawList;
    Table<int32_t, 0, 200> cellPixel;
    Table<PersonSprites, 1, 10> people;
    Table<Particle, 1, PARTICLE_COUNT> particles;
    Table<OpenFile, 1, MAX_OPEN_FILES> openFiles;

    SDL_Surface* screenSurface;
    _TTF_Font* gameFont;
    int32_t videoReady;
    bool debugOutput;
    int32_t framePeriodMs;
    int32_t nextFrameTick;
    SDL_Surface* backSheet;
    SDL_Surface* spriteSheet;
    int32_t useJoystick;
    int32_t PvPVarX, PvPVarY;
    int32_t minimumpx, minimumpy, maxpx, maxpy;
    int32_t focusObject;
    int32_t lastFocusedObject;
    int32_t firstVisibleColumn, lastVisibleColumn, firstVisibleRow, lastVisibleRow;
    // The offsets seen by the last updateVisibleRange; NO_VIEW_YET until the first, so that the first
    // view works its range out whatever the camera: a game whose first map stands at offset 0 (a
    // map seen from its left edge, a game loaded right after start-up) is drawn whole, not one
    // column of it.
    int32_t rememberedPvPVarX = NO_VIEW_YET, rememberedPvPVarY = NO_VIEW_YET;
    int32_t weatherMode;
    int32_t nightMode;
    SDL_Surface* nightSurface;
    int32_t shadowOffset;
    int32_t currentMap;
    int32_t mapLastRow, mapLastColumn;
    int32_t blockedDirection;
    int32_t contactObject;
    int32_t scriptObject, playState, actionCooldown, lastKeyPressed, keyRepeatTime;
    int32_t objectShadows;
    int32_t selectedMember;
    int32_t selectedCommand;
    int32_t battleItemUses;
    int32_t scriptDepth;  // entries executing inside one another right now
    int32_t scriptRuns;   // entries started since the outermost running one began
    // Entries found in "script1" and executed since start-up, nested ones included; never saved.
    // The replay's touch step reads it to tell whether space ran anything.
    long long entriesExecuted;
    uint32_t randomState; // the generator behind randomUnit

    // Kept between frames to draw them faster; the pixels are the same as without them.
    Table<SheetCells, 1, 2> sheetCells;  // 1 the tile sheet, 2 the sprite sheet
    MappedPalette mappedPalette;
    SDL_Surface* panelSurface;  // the last translucent panel's surface, made again at another size
    // Draws every frame the plain way (each logical pixel and each cell through SDL, nothing
    // kept): the reference the fast way is compared with.
    bool referenceDrawing;
    // Blends the half-transparent layers without the processor's widest vectors (AVX2) even where
    // it has them, so that the narrower way is compared with SDL's bytes too.
    bool narrowBlending;
    // What the attack blocks' lookup knows of "battles1.jss", for up to four members' sections.
    Table<AttackFileIndex, 1, 4> attackFileIndex;
    int32_t nextAttackFileIndex;  // the entry made next when no entry fits

    // Battle rules content opts into. None of them is saved: content that uses them sets them in
    // entry 0 and again in whatever runs after a load.
    int32_t knockoutsOn;    // `knockouts on`: a member whose hp falls to 0 or below is knocked out
    int32_t titleMenusOpen;  // title menus running and not yet handed over to a new game or a load
    SDL_Surface* titleBackdrop;  // the picture of the open title menu (`startmenu PICTURE`), or null
    int32_t battlesRunning;  // battles started by `battle` and not yet over
    int32_t defeatEntry;    // `defeat ENTRY`: the entry a lost battle runs; 0: a lost battle ends the game
    // A lost battle's defeat entry, waiting for every running entry to stop; 0 when none waits.
    // While it is set the executor runs no further line.
    int32_t abandonedForEntry;
    // The sprite of each member's figure before a knock-out hid it, given back by a revival.
    Table<int32_t, 0, 3> hiddenFigureSprite;
    Table<EnemyWorth, 0, 3> enemyWorth;  // set by `enemy`, read by prepareBattleStats
    // Words content opts into for loads, the space key and the title menu's "Continue".
    // "waitrelease, 1": a press of space acts once, and again only after the key has gone up.
    bool spaceWaitsForRelease;
    // Per key code: 1 while the press now held has acted; cleared when the key goes up or down.
    Table<uint8_t, 0, 1024> keyPressUsed;
    // "quickkeys, 1": a key that goes up in the frame after the one it went down in, or sooner,
    // is still seen held until that frame is over. Per key code: the frame of its last going down,
    // and 1 while its release waits; keyReleasesWaiting counts the codes waiting.
    bool quickPressesKept;
    Table<long long, 0, 1024> keyDownFrame;
    Table<uint8_t, 0, 1024> keyReleaseWaiting;
    int32_t keyReleasesWaiting;
    // "dialoguecamera, 1": while a paragraph's box is shown the camera is raised so that the hero
    // stands above the box.
    bool dialogueCameraRaised;
    // "slidecorners, 1": the player's hero, walking straight and stopped by the map only because
    // he stands a little off the lane ahead, steps onto that lane instead of standing still.
    bool heroSlides;
    // `afterload ENTRY`: the entry run after every successful load (0: none), and the one a load
    // has left waiting for the walking view's next pass (0: none).
    int32_t afterLoadEntry;
    int32_t afterLoadPending;
    // "continue, 1": the title menu's load list offers "Continue" first, loaded from
    // continueSource (CONTINUE_NONE, CONTINUE_KEPT or CONTINUE_AUTOSAVE).
    bool continueListed;
    int32_t continueSource;
    // Start-up's run of entry 0 until the player chooses "Start" or a game in the title menu: its
    // autosaves leave "Continue" on the last session's game.
    bool startupBeforeChoice;
    // The last session's autosave could not be kept aside at start-up: start-up's own autosaves
    // are not written, so the slot keeps that game and "Continue" loads it from the slot.
    bool startupAutosavesHeld;
    // "continuefirst, 1" (with "continue, 1"): "Continue" heads the title menu's main list and is
    // chosen when it opens, and "Start" keeps the game it would load aside before the new game's
    // own autosaves.
    bool continueFirst;
    // "savesalike, 1": both menus number the slots "Game 1" to "Game 5", the load list sums up
    // every slot, and a save from the in-game menu says so.
    bool savesAlike;
    // "exitanswers, 1": the in-game menu's Exit question shows "Yes" and "No" both.
    bool exitAnswersShown;
    // "standafterwin, N" (1 to 100): after a won fight each knocked-out member stands up with N
    // percent of its maximum hit points; 0 leaves it down (the base rule).
    int32_t standAfterWinPercent;
    // A save that could not be written is told to the player once: saveFailureTold stays set
    // from then until a save lands, and the line stands over the walking view for the
    // saveNoticePasses passes left. Never saved.
    bool saveFailureTold;
    int32_t saveNoticePasses;
    // "raincolour, N" (1 to 255): rain is drawn in palette colour N; 0 keeps the base black.
    int32_t rainColour;
    // "hideemptyitems, 1": the in-game menu's Items column leaves rows without a name blank.
    bool emptyItemsHidden;
    // "battlewait, 1": a fight's gauges and enemy timers stand still while a member's command is
    // open, and a command left with backspace or escape gives the member its turn back.
    bool battleWaits;
    // "battlecues, 1": a fight shows what it does: every blow's number on the one it hits, the
    // highlight always on a ready member and pointed at, heal pickers that start on the member who
    // needs it most and name their target, a heal that would do nothing refused, and spell lists
    // with their costs and no cursor figure.
    bool battleCues;
};

extern GameState gameState;

// The tables and scalars by their own names.
inline auto& keyState = gameState.keyState;
inline auto& pendingPresses = gameState.pendingPresses;
inline auto& pressCount = gameState.pressCount;
inline auto& party = gameState.party;
inline auto& enemies = gameState.enemies;
inline auto& consoleEnemies = gameState.consoleEnemies;
inline auto& fontGlyphs = gameState.fontGlyphs;
inline auto& flagWords = gameState.flagWords;
inline auto& mapGrid = gameState.mapGrid;
inline auto& battleLog = gameState.battleLog;
inline auto& consoleHistory = gameState.consoleHistory;
inline auto& objects = gameState.objects;
inline auto& palette = gameState.palette;
inline auto& items = gameState.items;
inline auto& drawList = gameState.drawList;
inline auto& cellPixel = gameState.cellPixel;
inline auto& people = gameState.people;
inline auto& particles = gameState.particles;
inline auto& openFiles = gameState.openFiles;

inline auto& screenSurface = gameState.screenSurface;
inline auto& gameFont = gameState.gameFont;
inline auto& videoReady = gameState.videoReady;
inline auto& debugOutput = gameState.debugOutput;
inline auto& framePeriodMs = gameState.framePeriodMs;
inline auto& nextFrameTick = gameState.nextFrameTick;
inline auto& backSheet = gameState.backSheet;
inline auto& spriteSheet = gameState.spriteSheet;
inline auto& useJoystick = gameState.useJoystick;
inline auto& PvPVarX = gameState.PvPVarX;
inline auto& PvPVarY = gameState.PvPVarY;
inline auto& minimumpx = gameState.minimumpx;
inline auto& minimumpy = gameState.minimumpy;
inline auto& maxpx = gameState.maxpx;
inline auto& maxpy = gameState.maxpy;
inline auto& focusObject = gameState.focusObject;
inline auto& lastFocusedObject = gameState.lastFocusedObject;
inline auto& firstVisibleColumn = gameState.firstVisibleColumn;
inline auto& lastVisibleColumn = gameState.lastVisibleColumn;
inline auto& firstVisibleRow = gameState.firstVisibleRow;
inline auto& lastVisibleRow = gameState.lastVisibleRow;
inline auto& rememberedPvPVarX = gameState.rememberedPvPVarX;
inline auto& rememberedPvPVarY = gameState.rememberedPvPVarY;
inline auto& weatherMode = gameState.weatherMode;
inline auto& nightMode = gameState.nightMode;
inline auto& nightSurface = gameState.nightSurface;
inline auto& shadowOffset = gameState.shadowOffset;
inline auto& currentMap = gameState.currentMap;
inline auto& mapLastRow = gameState.mapLastRow;
inline auto& mapLastColumn = gameState.mapLastColumn;
inline auto& blockedDirection = gameState.blockedDirection;
inline auto& contactObject = gameState.contactObject;
inline auto& scriptObject = gameState.scriptObject;
inline auto& playState = gameState.playState;
inline auto& actionCooldown = gameState.actionCooldown;
inline auto& lastKeyPressed = gameState.lastKeyPressed;
inline auto& keyRepeatTime = gameState.keyRepeatTime;
inline auto& objectShadows = gameState.objectShadows;
inline auto& selectedMember = gameState.selectedMember;
inline auto& selectedCommand = gameState.selectedCommand;
inline auto& battleItemUses = gameState.battleItemUses;
inline auto& scriptDepth = gameState.scriptDepth;
inline auto& scriptRuns = gameState.scriptRuns;
inline auto& entriesExecuted = gameState.entriesExecuted;
inline auto& randomState = gameState.randomState;
inline auto& sheetCells = gameState.sheetCells;
inline auto& mappedPalette = gameState.mappedPalette;
inline auto& panelSurface = gameState.panelSurface;
inline auto& referenceDrawing = gameState.referenceDrawing;
inline auto& narrowBlending = gameState.narrowBlending;
inline auto& attackFileIndex = gameState.attackFileIndex;
inline auto& nextAttackFileIndex = gameState.nextAttackFileIndex;
inline auto& knockoutsOn = gameState.knockoutsOn;
inline auto& titleMenusOpen = gameState.titleMenusOpen;
inline auto& titleBackdrop = gameState.titleBackdrop;
inline auto& battlesRunning = gameState.battlesRunning;
inline auto& defeatEntry = gameState.defeatEntry;
inline auto& abandonedForEntry = gameState.abandonedForEntry;
inline auto& hiddenFigureSprite = gameState.hiddenFigureSprite;
inline auto& enemyWorth = gameState.enemyWorth;
inline auto& spaceWaitsForRelease = gameState.spaceWaitsForRelease;
inline auto& keyPressUsed = gameState.keyPressUsed;
inline auto& quickPressesKept = gameState.quickPressesKept;
inline auto& keyDownFrame = gameState.keyDownFrame;
inline auto& keyReleaseWaiting = gameState.keyReleaseWaiting;
inline auto& keyReleasesWaiting = gameState.keyReleasesWaiting;
inline auto& dialogueCameraRaised = gameState.dialogueCameraRaised;
inline auto& heroSlides = gameState.heroSlides;
inline auto& afterLoadEntry = gameState.afterLoadEntry;
inline auto& afterLoadPending = gameState.afterLoadPending;
inline auto& continueListed = gameState.continueListed;
inline auto& continueSource = gameState.continueSource;
inline auto& startupBeforeChoice = gameState.startupBeforeChoice;
inline auto& startupAutosavesHeld = gameState.startupAutosavesHeld;
inline auto& continueFirst = gameState.continueFirst;
inline auto& savesAlike = gameState.savesAlike;
inline auto& exitAnswersShown = gameState.exitAnswersShown;
inline auto& standAfterWinPercent = gameState.standAfterWinPercent;
inline auto& saveFailureTold = gameState.saveFailureTold;
inline auto& saveNoticePasses = gameState.saveNoticePasses;
inline auto& rainColour = gameState.rainColour;
inline auto& emptyItemsHidden = gameState.emptyItemsHidden;
inline auto& battleWaits = gameState.battleWaits;
inline auto& battleCues = gameState.battleCues;

// Zero every table and scalar (texts empty), as before start-up. Frees nothing: surfaces and
// open files must be released by their owners first.
void resetGameState();

// Field 1 to 10 of an object row by number; null for a row or field outside the table.
int32_t* objectField(int row, int field);

// Word of a people row's direction array; frame 1 to 3 normally. Null outside the record.
int32_t* personFrame(int row, int direction, int frame);

// ---- Platform seams -------------------------------------------------------------------------

struct ModeRequest {
    int32_t width, height, depth;
    uint32_t flags;
};

// Called by presentFrame after each flip with the number of frames presented so far.
using FrameObserver = void (*)(long long frame);

// The game's orderly way out, installed by start-up: the ground floor cannot name it. It ends the
// process with the code.
using QuitHandler = void (*)(int code);

// Why the game ended, as endGame (core/game_end) records it for the tools that watch the end.
enum GameEndReason : int32_t {
    END_NOT_ENDED,
    END_QUIT_REQUEST,        // the window's close, SIGINT or SIGTERM
    END_CONSOLE_QUIT,        // `quit` at the console
    END_MENU_EXIT,           // "Exit" in the title menu, or "Exit" and "Yes" in the game menu
    END_BATTLE_LOST,         // a lost battle with no defeat entry
    END_PICTURE_FAILED,      // a picture or sheet that could not load
    END_SCRIPT_UNTERMINATED, // a script entry with no terminator before the end of "script1"
    END_VIDEO_MODE_FAILED,   // start-up: no video mode the game can draw on
    END_FONT_FAILED,         // start-up: SDL_ttf or the font did not open
};

// Called by every wait on the virtual clock with its milliseconds, and by the process exit with
// its code, before it happens: a harness that runs the game many times in one process ends a
// run from them.
using DelayObserver = void (*)(uint32_t ms);
using ExitObserver = void (*)(int code);

// Called on the background writer's thread with the path of each job just before it runs, and on
// the waiting thread as each wait for the writer begins: a test holds the writer in the first
// until the second shows that the game waits.
using BackgroundWriteHook = void (*)(const std::string& path);
using BackgroundWaitHook = void (*)();

// Sees each input event as the game takes it off the queue, before it changes keyState (a
// recording writes them down).
using InputObserver = void (*)(const SDL_Event& event);

// One sound of the sound-effect cache: its name as content gives it, the chunk loaded from
// "sounds/NAME.wav" (null when the file was missing or refused), how often it has played,
// and the bytes its samples take in the device's format (0 without a chunk).
struct SoundChunk {
    std::string name;
    Mix_Chunk* chunk;
    long long plays;
    long long bytes;
};

// The engine events that may name a sound in "sounds.txt" (sound/sound_effects.hpp lists them).
constexpr int SOUND_EVENT_COUNT = 10;

struct PlatformState {
    bool virtualClock;         // ticks advance only through delays (tests)
    uint32_t virtualTicks;
    long long framesPresented;
    FrameObserver frameObserver;
    DelayObserver delayObserver;
    ExitObserver exitObserver;
    InputObserver inputObserver;
    QuitHandler quitHandler;   // shutdownGame once start-up has installed it
    GameEndReason endReason;   // why endGame was last called; END_NOT_ENDED before
    ModeRequest lastModeRequest;  // what the last video mode request asked for
    bool audioOpen;
    _Mix_Music* openTune;        // the tune open under openTuneAlias; null when none
    std::string openTuneAlias;
    int32_t openTuneLoops;       // how the open tune was played: 0 once, -1 over and over
    // A MIDI tune looped by the game's own sequencer (platform/midi_player), in openTune's stead;
    // null when none.
    LoopedTune* loopedTune;
    // Sound effects: every sound file played so far, loaded once and kept by its name until the
    // device closes (a name whose file is missing is kept with a null chunk), with the number of
    // times it started playing. eventSounds: the sound name of each engine event, from
    // "sounds.txt"; empty when the event makes no sound.
    std::vector<SoundChunk> soundChunks;
    std::string eventSounds[SOUND_EVENT_COUNT];
    // The window, when it shows the game's picture (screenSurface) enlarged windowScale times;
    // null when the picture is the window itself.
    SDL_Surface* windowSurface;
    int32_t windowScale;
    bool screenshotRequested;  // F12: the next presented picture is written to "screenshots"
    bool seedGiven;            // start-up seeds the generator with `seed` instead of the time
    int32_t seed;
    // `oath --start MAP X Y [--flag N=V]...`: after entry 0, the flags are set and the hero is put
    // on cell startX, startY of map startMap.
    bool startGiven;
    bool titleMenuSkipped;  // while start-up's entry 0 runs for --start: `startmenu` does nothing
    int32_t startMap, startX, startY;
    std::vector<std::pair<int32_t, int32_t>> startFlags;
    // A replay's private save folder, as this system spells it; empty in play. While it is set,
    // platformPath spells the game's "save" folder as this one: the player's slots stay untouched.
    std::string saveFolder;
    // The background writer (platform/background_writer): with writesInline set, every write runs
    // at once on the caller's thread, as autosaves did before they went to the background (the
    // benchmarks compare the two). These fields are set only while no write is queued; the writer
    // reads its hook under its lock as it takes a job.
    bool writesInline;
    BackgroundWriteHook backgroundWriteHook;
    BackgroundWaitHook backgroundWaitHook;
};

extern PlatformState platform;
