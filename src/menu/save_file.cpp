// Save files: the listed tables as one fixed 130942-byte record file per slot.
// Called by the script runner (autosave before every script), the in-game menu, the title menu
// and the console.
#include "menu/save_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <vector>

#include "core/diagnostics.hpp"
#include "core/files.hpp"
#include "core/state.hpp"
#include "core/text.hpp"
#include "platform/background_writer.hpp"
#include "platform/file_replace.hpp"
#include "platform/paths.hpp"

namespace {

// The whole file is built in memory and written with one writeBytes call, and read with one
// readBytes call and then decoded: the bytes on disk are those of a value-by-value save, but the
// autosave that runs on every activation costs one call instead of 32,601.
enum Transfer { STORE, RESTORE };  // STORE: globals to bytes; RESTORE: bytes to globals

struct SaveCursor {
    uint8_t* bytes;
    int at;
};

template <Transfer T>
void transferWord(SaveCursor& c, int32_t& value)
{
    uint8_t* p = c.bytes + c.at;
    if constexpr (T == STORE) {
        uint32_t v = static_cast<uint32_t>(value);
        for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
    } else {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(p[i]) << (8 * i);
        value = static_cast<int32_t>(v);
    }
    c.at += 4;
}

// A reserved word: written as 0, ignored on reading.
template <Transfer T>
void transferReserved(SaveCursor& c)
{
    if constexpr (T == STORE) std::memset(c.bytes + c.at, 0, 4);
    c.at += 4;
}

template <Transfer T>
void transferReal(SaveCursor& c, double& value)
{
    uint8_t* p = c.bytes + c.at;
    uint64_t v = 0;
    if constexpr (T == STORE) {
        std::memcpy(&v, &value, 8);
        for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
    } else {
        for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(p[i]) << (8 * i);
        std::memcpy(&value, &v, 8);
    }
    c.at += 8;
}

// N bytes of the field; its closing NUL is not in the file and is set again on reading.
template <Transfer T, int N>
void transferText(SaveCursor& c, FixedText<N>& field)
{
    if constexpr (T == STORE) {
        std::memcpy(c.bytes + c.at, field.bytes, N);
    } else {
        std::memcpy(field.bytes, c.bytes + c.at, N);
        field.bytes[N] = 0;
    }
    c.at += N;
}

// Sections A to H in file order. One walk serves both directions, so the two cannot disagree.
template <Transfer T>
void transferSave(uint8_t* bytes)
{
    SaveCursor c{bytes, 0};

    // A: the summary that the in-game menu reads on its own.
    for (int i = 1; i <= 3; ++i) {
        PartyMember& m = party[i];
        transferText<T>(c, m.name);
        transferWord<T>(c, m.hp);
        transferWord<T>(c, m.maxHp);
        transferWord<T>(c, m.mp);
        transferWord<T>(c, m.maxMp);
        transferReal<T>(c, m.experience);
        transferWord<T>(c, m.level);
    }

    // B: the map grid, column by column.
    for (int x = 0; x < MAP_DIMENSION; ++x)
        for (int y = 0; y < MAP_DIMENSION; ++y) transferWord<T>(c, mapGrid[x][y]);

    // C: flag words 0 to 512; word -1 and words 513 to 550 stay out of the file.
    for (int w = 0; w <= LAST_SAVED_FLAG_WORD; ++w) transferWord<T>(c, flagWords[w]);

    // D: object rows -100 to 140, ten fields each.
    for (int row = -100; row <= 140; ++row) {
        WorldObject& o = objects[row];
        for (int32_t* field : {&o.cellX, &o.cellY, &o.sprite, &o.offsetX, &o.offsetY, &o.scriptEntry,
                               &o.motion, &o.target, &o.counter, &o.person})
            transferWord<T>(c, *field);
    }

    // E: 29 scalar words, numbered from 1; the numbers not listed are reserved.
    struct ScalarWord {
        int number;
        int32_t* value;
    };
    const ScalarWord scalars[] = {
        {2, &lastFocusedObject}, {5, &playState},   {8, &PvPVarX},     {9, &PvPVarY},
        {14, &minimumpx},        {15, &minimumpy},  {16, &maxpx},      {17, &maxpy},
        {22, &scriptObject},     {24, &focusObject}, {27, &useJoystick}, {28, &objectShadows},
        {29, &weatherMode},
    };
    int next = 0;
    for (int number = 1; number <= 29; ++number) {
        if (next < static_cast<int>(std::size(scalars)) && scalars[next].number == number)
            transferWord<T>(c, *scalars[next++].value);
        else
            transferReserved<T>(c);
    }

    // F: the inventory, 28 bytes a row.
    for (InventoryItem& item : items) {
        transferText<T>(c, item.name);
        transferWord<T>(c, item.kind);
        transferWord<T>(c, item.count);
    }

    // G: the whole party records, read after section A and so the values that stay.
    for (int i = 1; i <= 3; ++i) {
        PartyMember& m = party[i];
        for (int32_t* field : {&m.hp, &m.mp, &m.maxHp, &m.maxMp, &m.gauge, &m.gaugeStart, &m.reservedA,
                               &m.attack, &m.defence, &m.knockedOut, &m.present})
            transferWord<T>(c, *field);
        transferText<T>(c, m.name);
        transferWord<T>(c, m.ready);
        transferReal<T>(c, m.experience);
        for (int32_t* field : {&m.level, &m.reservedB, &m.reservedC, &m.objectRow}) transferWord<T>(c, *field);
    }

    // H: people rows 1 to 10: frame k of each of the five directions for k = 0, 1, 2, then the
    // even spare words 16 to 32. The odd spare words are not saved.
    for (PersonSprites& person : people) {
        for (int k = 0; k < 3; ++k)
            for (int direction = 0; direction < 5; ++direction) transferWord<T>(c, person.words[k + 3 * direction]);
        for (int word = 16; word <= 32; word += 2) transferWord<T>(c, person.words[word]);
    }
    assert(c.at == SAVE_FILE_SIZE);
}

}  // namespace

std::string saveFilePath(int32_t slot)
{
    return ".\\save\\save" + formatInt(slot) + ".sav";
}

namespace {

// Stands in the save folder from start-up's first autosave until the session's first autosave of
// play has landed: while it is there, the autosave slot holds start-up's own autosave (entry 0's,
// taken before any map is loaded), which no player would want to continue.
std::string startupAutosaveMarkPath()
{
    return ".\\save\\startup.mark";
}

// The player is told once: a disk that is full stays full, and the same line after every talk
// would only nag. A save that lands again ends the silence, so the next failure is told anew.
void noteSaveFailed(const std::string& name)
{
    debugPrint("Could not save " + name);
    if (saveFailureTold) return;
    saveFailureTold = true;
    saveNoticePasses = SAVE_NOTICE_PASSES;
}

void noteSaveLanded()
{
    saveFailureTold = false;
}

// The mark is only ever created afresh, never opened: nothing found at its name can make this wait.
void createMark(int folder, const std::string& leaf)
{
    const int fd = ::openat(folder, leaf.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd >= 0) ::close(fd);
}

}  // namespace

void reportAutosaves()
{
    for (const BackgroundWriteOutcome& outcome : takeBackgroundWriteOutcomes()) {
        if (!outcome.landed) {
            noteSaveFailed(outcome.name);
            continue;
        }
        noteSaveLanded();
        // The start-up mark went with this autosave of play: from now on "Continue" offers the
        // slot, which holds this session's game.
        if (outcome.removedAfter && continueListed) continueSource = CONTINUE_AUTOSAVE;
    }
}

void finishSaves()
{
    waitForBackgroundWrites();
    reportAutosaves();
}

bool saveGame(int32_t slot)
{
    // An autosave still on its way lands first: the slot ends with the save the player asked for.
    finishSaves();
    std::vector<uint8_t> bytes(SAVE_FILE_SIZE);
    transferSave<STORE>(bytes.data());
    // The slot is replaced whole: a kill or a power cut during a save leaves the old save or the
    // new one. A longer file written by other means keeps its bytes past the save, as it did when
    // saves were written in place; a failed save leaves the slot untouched.
    if (replaceFile(platformPath(saveFilePath(slot)), bytes.data(), bytes.size(), SAVE_FILE_SIZE)) {
        noteSaveLanded();
        return true;
    }
    noteSaveFailed(saveFilePath(slot));
    return false;
}

void autosaveGame(bool ofPlay)
{
    reportAutosaves();
    if (!ofPlay && startupAutosavesHeld) return;
    // The bytes are taken now, before the entry runs; the writer makes them durable (temporary
    // file, sync, rename, folder sync) while the game goes on.
    std::vector<uint8_t> bytes = backgroundWriteBuffer(SAVE_FILE_SIZE);
    transferSave<STORE>(bytes.data());  // every byte of the save, reserved words included
    // Until an autosave of play has landed, each one carries the removal of start-up's mark: a
    // write that failed (a full disk, a slot that is a link) leaves the mark, so the next start-up
    // keeps the game kept before, never start-up's own autosave that the slot still holds.
    const bool removesMark = ofPlay && continueListed && continueSource != CONTINUE_AUTOSAVE;
    writeInBackground(platformPath(saveFilePath(AUTOSAVE_SLOT)), saveFilePath(AUTOSAVE_SLOT), std::move(bytes),
                      SAVE_FILE_SIZE, removesMark ? platformPath(startupAutosaveMarkPath()) : std::string());
}

bool writeSaveFile(const std::string& systemPath)
{
    std::vector<uint8_t> bytes(SAVE_FILE_SIZE);
    transferSave<STORE>(bytes.data());
    // A path from the command line may lead anywhere, through links too, but only to a plain file:
    // opened without waiting (a FIFO with no reader refuses at once) and judged by what was opened
    // before a byte of it is cut.
    const int fd = ::open(systemPath.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    struct stat info{};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::ftruncate(fd, 0) == 0;
    for (size_t at = 0; ok && at < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + at, bytes.size() - at);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) at += static_cast<size_t>(n);
    }
    return ::close(fd) == 0 && ok;
}

std::string keptAutosavePath()
{
    return ".\\save\\continue.sav";
}

bool readSaveFile(const std::string& gamePath, uint8_t* bytes)
{
    // A slot is read as it will be once the autosaves on their way have landed.
    finishSaves();
    FileHandle file = openRecordFileToRead(gamePath);
    if (file == 0) return false;
    readBytes(file, bytes, SAVE_FILE_SIZE);
    // The position counts the bytes the file really gave: a short file (or one cut while it was
    // read) stops before the end of the save.
    const bool whole = filePosition(file) == SAVE_FILE_SIZE;
    closeFile(file);
    if (!whole) return false;
    // A save of a game always holds something; a save part of nothing but zero bytes is an empty
    // or hollow file that would load as no hero, no party and an empty map.
    return std::any_of(bytes, bytes + SAVE_FILE_SIZE, [](uint8_t b) { return b != 0; });
}

bool readSaveSlot(int32_t slot, uint8_t* bytes)
{
    return readSaveFile(saveFilePath(slot), bytes);
}

bool loadSaveFile(const std::string& gamePath)
{
    // Read whole and judged before a single global changes: a file that holds no save loads
    // nothing, and the game goes on as it was.
    std::vector<uint8_t> bytes(SAVE_FILE_SIZE);
    if (!readSaveFile(gamePath, bytes.data())) return false;
    transferSave<RESTORE>(bytes.data());
    // The walking view's next pass runs the entry that content named for after a load.
    if (afterLoadEntry != 0) afterLoadPending = afterLoadEntry;
    return true;
}

bool loadGame(int32_t slot)
{
    return loadSaveFile(saveFilePath(slot));
}

int32_t keepAutosaveAside()
{
    // An autosave of play, and the removal of the mark that follows it, land before the mark is read.
    finishSaves();
    std::string leaf;
    const int folder = openFolderWithoutLinks(platformPath(startupAutosaveMarkPath()), leaf);
    // Whatever stands at the mark's name counts as the mark, a link, a FIFO or a folder included:
    // it is looked at without being opened or followed.
    struct stat existing{};
    const bool marked = folder >= 0 && ::fstatat(folder, leaf.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
    std::vector<uint8_t> bytes(SAVE_FILE_SIZE);
    // The slot holds an autosave of play unless the last session never got past start-up: then
    // the copy kept before it still holds the last autosave of play, if there was one.
    if (!marked && readSaveSlot(AUTOSAVE_SLOT, bytes.data())) {
        if (replaceFile(platformPath(keptAutosavePath()), bytes.data(), bytes.size(), SAVE_FILE_SIZE)) {
            noteSaveLanded();
        } else {
            // The copy failed (a full disk, a kept file that is a link): the slot is the only
            // place that game is, so start-up's autosaves must not take it, and no mark is set.
            noteSaveFailed(keptAutosavePath());
            startupAutosavesHeld = true;
            if (folder >= 0) ::close(folder);
            return CONTINUE_AUTOSAVE;
        }
    }
    // Start-up's autosaves come next; the mark goes with the first autosave of play that lands.
    if (folder >= 0 && !marked) createMark(folder, leaf);
    if (folder >= 0) ::close(folder);
    return readSaveFile(keptAutosavePath(), bytes.data()) ? CONTINUE_KEPT : CONTINUE_NONE;
}

bool keepContinueAside()
{
    finishSaves();
    // A kept copy that "Continue" offers stays where it is: no autosave of play has landed since
    // it was kept, so the mark that guards it still stands.
    if (continueSource != CONTINUE_AUTOSAVE) return true;
    std::vector<uint8_t> bytes(SAVE_FILE_SIZE);
    if (!readSaveSlot(AUTOSAVE_SLOT, bytes.data())) return true;
    if (!replaceFile(platformPath(keptAutosavePath()), bytes.data(), bytes.size(), SAVE_FILE_SIZE)) {
        noteSaveFailed(keptAutosavePath());
        return false;
    }
    noteSaveLanded();
    continueSource = CONTINUE_KEPT;
    // As at start-up: until an autosave of play lands, the slot holds the new game's own autosaves,
    // and a session that ends before one leaves the next start-up on the copy.
    std::string leaf;
    const int folder = openFolderWithoutLinks(platformPath(startupAutosaveMarkPath()), leaf);
    if (folder >= 0) {
        createMark(folder, leaf);
        ::close(folder);
    }
    return true;
}
