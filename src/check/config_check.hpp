// The checker's judgement of "config.cfg", read by the game's own reader. Called by content_check.
#pragma once

#include <cstdint>

#include "check/check_report.hpp"

// Reports the configuration's problems and gives the screen's size in width and height: 0 for
// both when the game leaves the size to SDL or cannot open the screen it asks for.
void checkConfig(CheckFindings& findings, int32_t& screenWidth, int32_t& screenHeight);
