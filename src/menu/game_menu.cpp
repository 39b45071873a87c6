// The in-game menu. Until the menus are built, escape opens nothing.
#include "menu/game_menu.hpp"

void gameMenu() {}
