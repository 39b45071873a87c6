#include "world/motion.hpp"
void updateObjects() {}
void moveWithCollision(int32_t, int32_t, int32_t) {}
void moveObjectBy(int32_t, int32_t, int32_t) {}
int32_t getBlockedDirection() { return 0; }
