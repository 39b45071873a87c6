// The map view: camera, visible range, tiles, object draw order. Called by the main loop's pass,
// motion's camera, the dialogue box, script commands, menus, the console, battles and the preview.
#pragma once

#include <cstdint>

void updateVisibleRange();
void drawMap();
void focusCamera(int32_t object);
void buildDrawList();
void drawObjects();
void redrawScene();
// Raises the camera (lowers PvPVarY), past its limits if need be, until object's cell stands
// wholly above screen row `bottom`; nothing when it already does or has no pixel position.
// Returns the camera as it was, for the caller to put back.
int32_t raiseCameraAbove(int32_t object, int32_t bottom);
