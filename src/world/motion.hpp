// Movement with collision, contact and triggers, and the motion codes of all objects. Called by
// the main loop's pass, walk commands, battles and the console; the checker and replay walk by it.
#pragma once

#include <cstdint>

// Motion codes content gives an object (field 7) beyond the walking ones: a figure that shows its
// sprite and the next in turn, 15 passes each (a flame, a sparkle), and one that follows the
// object its target field names.
constexpr int MOTION_BLINK = 60;
constexpr int MOTION_FOLLOW = 100;

void updateObjects();
void moveWithCollision(int32_t object, int32_t dx, int32_t dy);
void moveObjectBy(int32_t object, int32_t dx, int32_t dy);
int32_t getBlockedDirection();
