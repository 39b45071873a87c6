// The members' attack blocks in "battles1.jss": the lookup of one line and the block executor.
// Called by the magic menu of battles and by the in-game menu; enemy blocks share the lookup.
#pragma once

#include <cstdint>
#include <string>

#include "core/state.hpp"

// The lookup's answer when there is no such line.
inline const std::string END_OF_BLOCK = "Out of Bounds";

// Adds 1 to k and returns the k-th field after block n's header of member m's section (field 1
// is the block's name), exactly as read, or END_OF_BLOCK. Opens the file on every call and gives
// what a reading from its start gives; where a member's section and headers lie is kept in
// attackFileIndex while the file stays the same.
std::string battleScriptLine(int32_t m, int32_t n, int32_t& k);

// Block n's name, or END_OF_BLOCK when member m has no block n.
std::string attackName(int32_t m, int32_t n);

// Runs block n for member m: 1 when the block ran to its end (also when it does not exist), 0
// when a target picker was cancelled or a "prerequisite" failed. m is the caller's variable: in a
// battle it is the highlight, so a block acts for whoever is highlighted when each line runs.
// Each line is read on from where the one before it was (while the file and the member stay the
// same), so a block of L lines costs L field reads, not L x L.
int32_t runBattleScript(int32_t& m, int32_t n);

// Where the previous line of a running block was read, so that the next one is one field on.
struct BlockCursor {
    bool valid = false;
    FileIdentity file{};
    std::string who;
    int32_t n = 0;
    int32_t read = 0;        // the fields read after the header
    long long offset = 0;    // the position after them
    std::string field;       // the last of them (the header's text before any)
};

// The lookup of battleScriptLine for the section named who: a member's trimmed name or an enemy's
// section. pastEnd tells that the file ended before line k: the answer is then the file's last
// field once more. A cursor of the same block and file, left by the line before, lets the lookup
// read only the fields after it; cursor may be null.
std::string sectionScriptLine(const std::string& who, int32_t n, int32_t& k, bool& pastEnd, BlockCursor* cursor);

// The block commands that act the same whoever runs the block: "pause", "flash",
// "newscreensurface", "setsparespritenumber" (on spareRow, ignored outside the objects table) and
// "sound". line is trimmed and lower-cased. False when its first word is none of them.
bool runSharedBlockCommand(const std::string& line, int32_t spareRow);
