#include "menu/save_file.hpp"
std::string saveFilePath(int32_t) { return {}; }
void saveGame(int32_t) {}
void loadGame(int32_t) {}
