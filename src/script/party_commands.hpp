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
// A lost battle (only content with a defeat entry gets one back) ends the execution and leaves
// the defeat entry to run once every running entry has stopped.
void commandBattle(const std::string& line, Execution& execution);
// `knockouts on|off`: the knock-out rule for battles; any other word changes nothing.
void commandKnockouts(const std::string& line, Execution& execution);
// `defeat ENTRY`: the entry a lost battle runs; 0 for none.
void commandDefeat(const std::string& line, Execution& execution);
