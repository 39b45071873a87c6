#include "script/script_file.hpp"
void runScript(int32_t) {}
