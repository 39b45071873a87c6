// The map view: camera, visible range, tiles, object draw order.
#pragma once

#include <cstdint>

void updateVisibleRange();
void drawMap();
void focusCamera(int32_t object);
void buildDrawList();
void drawObjects();
void redrawScene();
