// Script entries of "script1": lookup and running.
#pragma once

#include <cstdint>

// Autosaves to slot 9, finds the entry and executes it to its end.
void runScript(int32_t entry);
