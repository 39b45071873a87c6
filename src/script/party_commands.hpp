// Commands that shape the party and its fights: items, members, experience, enemies, battles and
// the title menu. The executor's command table and the developer console call them.
#pragma once

#include <string>

#include "script/executor.hpp"

void commandGiveitem(const std::string& line, Execution& execution);
void commandStartmenu(const std::string& line, Execution& execution);
void commandFillall(const std::string& line, Execution& execution);
void commandSetexperience(const std::string& line, Execution& execution);
void commandPlayer(const std::string& line, Execution& execution);
void commandPlayersprite(const std::string& line, Execution& execution);
void commandEnemy(const std::string& line, Execution& execution);
void commandBattle(const std::string& line, Execution& execution);
