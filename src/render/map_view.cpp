#include "render/map_view.hpp"
void updateVisibleRange() {}
void drawMap() {}
void focusCamera(int32_t) {}
void buildDrawList() {}
void drawObjects() {}
void redrawScene() {}
