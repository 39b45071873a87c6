// The members' attack blocks in "battles1.jss": the lookup of one line and the block executor.
// Called by the magic menu of battles and by the in-game menu.
#pragma once

#include <cstdint>
#include <string>

// The lookup's answer when there is no such line.
inline const std::string END_OF_BLOCK = "Out of Bounds";

// Adds 1 to k and returns the k-th field after block n's header of member m's section (field 1
// is the block's name), exactly as read, or END_OF_BLOCK. Reads the file afresh on every call.
std::string battleScriptLine(int32_t m, int32_t n, int32_t& k);

// Block n's name, or END_OF_BLOCK when member m has no block n.
std::string attackName(int32_t m, int32_t n);

// Runs block n for member m: 1 when the block ran to its end (also when it does not exist), 0
// when a target picker was cancelled or a "prerequisite" failed. m is the caller's variable: in a
// battle it is the highlight, so a block acts for whoever is highlighted when each line runs.
int32_t runBattleScript(int32_t& m, int32_t n);
