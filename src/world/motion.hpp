// Movement with collision, contact and triggers, and the motion codes of all objects.
#pragma once

#include <cstdint>

void updateObjects();
void moveWithCollision(int32_t object, int32_t dx, int32_t dy);
void moveObjectBy(int32_t object, int32_t dx, int32_t dy);
int32_t getBlockedDirection();
