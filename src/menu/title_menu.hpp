// The title menu: "Start", "Load", "Controls" and "Exit". Opened by the "startmenu" command of
// scripts and of the developer console.
#pragma once

#include <string>

// Runs until a new game has been played from entry 1, a slot has been loaded, or the program
// ends through "Exit". Going back from the load list or the controls screen starts it over with
// "Start" chosen. Without a backdrop (an empty path) it draws only its own texts over whatever the
// screen shows; with one, every pass draws that picture, a dark panel and then the texts. A
// picture that cannot be loaded is left out, never the end of the game.
void titleMenu(const std::string& backdropPath = std::string());
