// Commands that stage the world: object fields and frames, walks, map changes and the camera.
// The executor's command table and the developer console call them.
#pragma once

#include <string>

#include "script/executor.hpp"

void commandObjset(const std::string& line, Execution& execution);
void commandSetpeople(const std::string& line, Execution& execution);
void commandFaceup(const std::string& line, Execution& execution);
void commandFacedown(const std::string& line, Execution& execution);
void commandFaceleft(const std::string& line, Execution& execution);
void commandFaceright(const std::string& line, Execution& execution);
void commandSpecial(const std::string& line, Execution& execution);
void commandSpriteundersprite(const std::string& line, Execution& execution);
// One presented frame per step; at the console a message after the walk.
void commandMove(const std::string& line, Execution& execution);
void commandDualmove(const std::string& line, Execution& execution);
// Uses and updates execution.followerRow.
void commandRunbeside(const std::string& line, Execution& execution);
// 33 blank frames, the map, the camera on the player and one presented frame; at the console
// with the messages "Changed File to " + word 2 and "Everything Drawn" along the way.
void commandChfile(const std::string& line, Execution& execution);
void commandFocus(const std::string& line, Execution& execution);
// The six camera commands store minus the view position the script gives. At the console 0 asks
// for the stored value ("PvPVarX is -120"), and the four limits store the value as typed.
void commandPvpx(const std::string& line, Execution& execution);
void commandPvpy(const std::string& line, Execution& execution);
void commandPminx(const std::string& line, Execution& execution);
void commandPminy(const std::string& line, Execution& execution);
void commandPmaxx(const std::string& line, Execution& execution);
void commandPmaxy(const std::string& line, Execution& execution);
void commandDrawall(const std::string& line, Execution& execution);
// Takes its arguments and changes nothing.
void commandSteps(const std::string& line, Execution& execution);

// True when "maps.txt" has map `map` and cell column, row lies inside its extent; else false with
// the reason in problem.
bool heroPlaceExists(int32_t map, int32_t column, int32_t row, std::string& problem);
// Loads map `map` and puts the hero (object row 1) on cell column, row with no offset, the camera
// limited to the map's extent (a map smaller than the screen seen from its top left corner) and
// centred on him. False, with the reason in problem and nothing
// changed, when "maps.txt" has no such map or the cell lies outside its extent.
bool placeHero(int32_t map, int32_t column, int32_t row, std::string& problem);
// The console's `warp MAP X Y`: placeHero, then the console closes on the new place.
void commandWarp(const std::string& line, Execution& execution);
