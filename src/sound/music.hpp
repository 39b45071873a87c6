// Background music: one tune at a time under one alias. Each returns -1 on success, 0 otherwise.
#pragma once

#include <cstdint>
#include <string>

int32_t openMusicDevice();
int32_t closeMusicDevice();
int32_t playMusic(const std::string& path);
int32_t stopMusic();
