#include "sound/music.hpp"
int32_t openMusicDevice() { return 0; }
int32_t closeMusicDevice() { return 0; }
int32_t playMusic(const std::string&) { return 0; }
int32_t stopMusic() { return 0; }
