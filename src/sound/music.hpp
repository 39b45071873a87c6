// Background music: one tune at a time under one alias. Each returns -1 on success, 0 otherwise.
// Called by start-up, shutdown (closing the device frees the sound effects too), music commands.
#pragma once

#include <cstdint>
#include <string>

int32_t openMusicDevice();
int32_t closeMusicDevice();
int32_t playMusic(const std::string& path);
// As playMusic, but the tune starts again each time it ends, until the next stopMusic.
int32_t loopMusic(const std::string& path);
int32_t stopMusic();
