#include "world/map_file.hpp"
void loadMap(int32_t) {}
