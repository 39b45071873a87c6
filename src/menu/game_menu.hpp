// The in-game menu opened with escape.
#pragma once

void gameMenu();
