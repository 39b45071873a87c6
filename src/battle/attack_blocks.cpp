// The members' attack blocks of "battles1.jss", read field by field, and the executor of the 13
// block commands. Called by the battle's Magic menu and the in-game menu; enemy blocks share it.
#include "battle/attack_blocks.hpp"

#include <sys/stat.h>

#include <cstdint>
#include <ctime>
#include <unordered_set>

#include "battle/battle_commands.hpp"
#include "battle/battle_screen.hpp"
#include "battle/formulas.hpp"
#include "core/files.hpp"
#include "core/frame.hpp"
#include "core/state.hpp"
#include "core/text.hpp"
#include "render/map_view.hpp"
#include "render/text.hpp"
#include "script/executor.hpp"
#include "script/presentation_commands.hpp"
#include "sound/sound_effects.hpp"

namespace {

constexpr const char* BATTLE_SCRIPT_FILE = "battles1.jss";

std::string memberName(int32_t m)
{
    if (!party.contains(m)) return {};
    return trimBoth(fixedTextValue(party[m].name));
}

// State of one run of a block.
struct BlockRun {
    int32_t& member;
    int32_t spareRow;
    int32_t target;
};

int32_t enemyFigure(int32_t target)
{
    return enemies.contains(target) ? enemies[target].objectRow : 0;
}

int32_t memberFigure(int32_t m)
{
    return party.contains(m) ? party[m].objectRow : 0;
}

// The file behind an open handle, as the system knows it; false when it cannot tell.
bool identityOf(FileHandle file, FileIdentity& id)
{
    if (!openFiles.contains(file) || openFiles[file].kind == FILE_CLOSED || !openFiles[file].stream) return false;
    struct stat info {};
    if (fstat(fileno(openFiles[file].stream), &info) != 0) return false;
    id = {static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino), static_cast<long long>(info.st_size),
          static_cast<long long>(info.st_mtim.tv_sec), static_cast<long long>(info.st_mtim.tv_nsec),
          static_cast<long long>(info.st_ctim.tv_sec), static_cast<long long>(info.st_ctim.tv_nsec)};
    return true;
}

// True when the file's modification time is far enough behind the wall clock that a rewrite now
// would give it another: only then is what was learnt of the file kept. (A rewrite within one
// tick of the file system's clock, a few milliseconds or up to two seconds, keeps the time.)
bool settled(const FileIdentity& id)
{
    timespec now {};
    if (clock_gettime(CLOCK_REALTIME, &now) != 0) return false;
    const long double modified = static_cast<long double>(id.modifiedSec) + id.modifiedNsec / 1e9L;
    return static_cast<long double>(now.tv_sec) + now.tv_nsec / 1e9L - modified >= ATTACK_INDEX_SETTLE_SECONDS;
}

// Reads from the start of the file to just after the first field equal to who (to the end when
// there is none) and gives that position. A name that is empty is "found" before any read.
long long sectionStart(FileHandle file, const std::string& who)
{
    std::string field;
    while (field != who && !atEndOfFile(file)) readTextField(file, field);
    return filePosition(file);
}

// The block number of a trimmed, lower-cased field that is exactly "attack " + formatInt(n).
bool headerNumber(const std::string& field, int32_t& n)
{
    if (field.compare(0, 7, "attack ") != 0) return false;
    const std::string digits = field.substr(7);
    n = roundToInt(parseNumber(digits));
    return formatInt(n) == digits;
}

// Reads on from the section's start to just after block n's header and gives that position, or
// -1 when "end " + who or the end of the file comes first (a header that is the file's last field
// too). Only those stop the search, not the next member's name: a block missing from the section
// is taken from a later one.
long long findHeader(FileHandle file, const std::string& who, int32_t n)
{
    const std::string header = "attack " + formatInt(n);
    const std::string sectionEnd = "end " + who;
    std::string field;
    for (;;) {
        if (field == header) return filePosition(file);
        if (!atEndOfFile(file)) readTextField(file, field);
        field = toLowerAscii(trimBoth(field));
        if (field == sectionEnd || atEndOfFile(file)) return -1;
    }
}

// Lists the first header of each block number that findHeader would stop at, reading on from the
// section's start; stops listing at ATTACK_INDEX_HEADERS numbers.
void listHeaders(FileHandle file, AttackFileIndex& index)
{
    const std::string sectionEnd = "end " + index.who;
    std::unordered_set<int32_t> listed;
    index.headers.clear();
    index.headersComplete = true;
    std::string field;
    for (;;) {
        if (!atEndOfFile(file)) readTextField(file, field);
        field = toLowerAscii(trimBoth(field));
        if (field == sectionEnd || atEndOfFile(file)) return;
        int32_t n = 0;
        if (!headerNumber(field, n) || listed.count(n)) continue;
        if (index.headers.size() >= static_cast<size_t>(ATTACK_INDEX_HEADERS)) {
            index.headersComplete = false;
            return;
        }
        listed.insert(n);
        index.headers.push_back({n, filePosition(file)});
    }
}

// The position just after block n's header in who's section, or -1 when there is none. Uses and
// makes the index of a settled file; otherwise reads from the start as the game always did.
long long blockStart(FileHandle file, const FileIdentity* id, const std::string& who, int32_t n)
{
    AttackFileIndex* index = nullptr;
    if (id) {
        for (AttackFileIndex& entry : attackFileIndex)
            if (entry.used && entry.file == *id && entry.who == who) index = &entry;
        if (!index && settled(*id)) {
            const uint32_t slot = static_cast<uint32_t>(nextAttackFileIndex) % attackFileIndex.size;
            nextAttackFileIndex = static_cast<int32_t>((slot + 1) % attackFileIndex.size);
            index = &attackFileIndex[attackFileIndex.first + slot];
            *index = AttackFileIndex{};
            index->used = true;
            index->file = *id;
            index->who = who;
            index->sectionAt = sectionStart(file, who);
            listHeaders(file, *index);
        }
    }
    if (!index) {
        sectionStart(file, who);
        return findHeader(file, who, n);
    }
    for (const auto& [number, offset] : index->headers)
        if (number == n) return offset;
    if (index->headersComplete || !seekFile(file, index->sectionAt)) return -1;
    return findHeader(file, who, n);
}

int32_t negated(int32_t value)
{
    return value == INT32_MIN ? INT32_MAX : -value;
}

}  // namespace

std::string sectionScriptLine(const std::string& who, int32_t n, int32_t& k, bool& pastEnd, BlockCursor* cursor)
{
    pastEnd = false;
    FileHandle file = openTextFile(BATTLE_SCRIPT_FILE);
    // A file that does not open reads as empty: no section, no block.
    if (file == 0) {
        if (cursor) cursor->valid = false;
        return END_OF_BLOCK;
    }
    FileIdentity id {};
    const bool known = identityOf(file, id);
    const int32_t wanted = static_cast<int32_t>(static_cast<uint32_t>(k) + 1u);

    std::string field;
    long long read = 0;
    if (cursor && cursor->valid && known && cursor->file == id && cursor->who == who && cursor->n == n &&
        wanted > cursor->read && seekFile(file, cursor->offset)) {
        field = cursor->field;
        read = cursor->read;
    } else {
        const long long at = blockStart(file, known ? &id : nullptr, who, n);
        if (at < 0 || !seekFile(file, at)) {
            closeFile(file);
            if (cursor) cursor->valid = false;
            return END_OF_BLOCK;
        }
        field = "attack " + formatInt(n);
    }

    k = wanted;
    for (long long i = read + 1; i <= k; ++i) {
        if (atEndOfFile(file)) {
            // Past the end of the file the last field stays: no further line can differ.
            pastEnd = true;
            break;
        }
        readTextField(file, field);
        if (wordOf(field, 1) == "end" || leftText(field, 6) == "attack") {
            closeFile(file);
            if (cursor) cursor->valid = false;
            return END_OF_BLOCK;
        }
        read = i;
    }
    if (cursor) *cursor = {known, id, who, n, static_cast<int32_t>(read), filePosition(file), field};
    closeFile(file);
    return field;
}

bool runSharedBlockCommand(const std::string& line, int32_t spareRow)
{
    const std::string command = wordOf(line, 1);
    if (command == "pause") {
        pauseFor(0.5);
    } else if (command == "flash") {
        const int32_t a = numberWord(line, 2), b = numberWord(line, 3), c = numberWord(line, 4);
        const int32_t n = numberWord(line, 5);
        redrawScene();
        drawDialoguePanel();
        overlayStep();
        presentFrame();
        blankScreenFor(a, b, c, n);
        blankScreenFor(negated(a), negated(b), negated(c), n);
    } else if (command == "newscreensurface") {
        redrawScene();
        drawDialoguePanel();
        drawBattleStates();
        drawCommandMenu();
    } else if (command == "setsparespritenumber") {
        if (objects.contains(spareRow)) objects[spareRow].sprite = roundToInt(parseNumber(wordOf(line, 2)));
    } else if (command == "sound") {
        // The block's lines are read in lower case, and so is the sound's name.
        playSound(trimBoth(restOfLine(line)));
    } else {
        return false;
    }
    return true;
}

namespace {

// One command line of a block. Returns false when the block ends here with 0.
bool runBlockLine(const std::string& line, BlockRun& run)
{
    const std::string command = wordOf(line, 1);
    const int32_t m = run.member;
    if (command == "aquiretarget") {
        run.target = chooseEnemyTarget();
        return run.target != 0;
    }
    if (command == "gethealtarget") {
        run.target = chooseMemberTarget();
        return run.target != 0;
    }
    if (command == "healthis") {
        healThis(m, run.target);
    } else if (command == "hurtthis") {
        hurtThis(m, run.target);
    } else if (command == "linemove") {
        lungeAt(memberFigure(m), enemyFigure(run.target), 15);
    } else if (command == "drainmana") {
        if (party.contains(m)) party[m].mp = roundToInt(party[m].mp - parseNumber(wordOf(line, 2)));
    } else if (command == "prerequisite") {
        if (party.contains(m) && party[m].mp < parseNumber(wordOf(line, 2))) return false;
    } else if (command == "spriteonplayer") {
        copyFigurePosition(memberFigure(m), run.spareRow);
    } else if (command == "sparespritegoto") {
        glideTo(run.spareRow, enemyFigure(run.target), 10);
    } else {
        runSharedBlockCommand(line, run.spareRow);
    }
    return true;
}

}  // namespace

std::string battleScriptLine(int32_t m, int32_t n, int32_t& k)
{
    bool pastEnd = false;
    return sectionScriptLine(memberName(m), n, k, pastEnd, nullptr);
}

std::string attackName(int32_t m, int32_t n)
{
    int32_t counter = 0;
    return battleScriptLine(m, n, counter);
}

int32_t runBattleScript(int32_t& m, int32_t n)
{
    const std::string who = toLowerAscii(memberName(m));
    BlockRun run{m, findSpareRow(), 0};

    // The executor's k-th line is field k + 1 after the header: the block's name never runs.
    // The lines end at an "end", a header, the member's name or the end of the block.
    int32_t k = 0;
    std::string line;
    BlockCursor cursor;
    const std::string endOfBlock = toLowerAscii(END_OF_BLOCK);
    while (!(line == who || wordOf(line, 1) == "attack" || line == endOfBlock || wordOf(line, 1) == "end")) {
        ++k;
        int32_t counter = k;
        bool pastEnd = false;
        line = toLowerAscii(trimBoth(sectionScriptLine(memberName(m), n, counter, pastEnd, &cursor)));
        // A block that runs into the end of the file without its "end" would repeat the file's
        // last line for ever: it ends there instead.
        if (pastEnd) break;
        if (!runBlockLine(line, run)) return 0;
    }

    for (int field = 1; field <= 7; ++field)
        if (int32_t* f = objectField(run.spareRow, field)) *f = 0;
    return 1;
}
