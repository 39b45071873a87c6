// Story flags packed 15 to a word in flagWords, and the control-flow commands bool, if, script
// and chgme. The executor's command table and the developer console call the handlers.
#pragma once

#include <cstdint>
#include <string>

#include "script/executor.hpp"

// The word of flagWords that holds flag n.
int32_t flagWord(int32_t n);

// Sets flag n when value is not 0, clears it when 0. A flag outside 0 to LAST_FLAG is ignored.
void setFlag(int32_t n, int32_t value);

// -1 when flag n is set, 0 when clear (also for a flag outside 0 to LAST_FLAG).
int32_t testFlag(int32_t n);

void commandBool(const std::string& line, Execution& execution);
// On a held test: `script` runs the entry, `end` sets execution.ended (nothing more is written),
// which at the console closes the console.
void commandIf(const std::string& line, Execution& execution);
// At the console the entry is the number in the line from its 7th character on, and
// "Finished script" + entry follows the run.
void commandScript(const std::string& line, Execution& execution);
void commandChgme(const std::string& line, Execution& execution);
// `afterload ENTRY`: the entry run after every successful load from now on; 0 (or no number)
// runs none. Takes effect at the next load: one already made keeps the entry it was made with.
void commandAfterload(const std::string& line, Execution& execution);
