// The title menu: "Start", "Load", "Controls" and "Exit". Opened by the "startmenu" command of
// scripts and of the developer console.
#pragma once

// Runs until a new game has been played from entry 1, a slot has been loaded, or the program
// ends through "Exit". Going back from the load list or the controls screen starts it over with
// "Start" chosen. Draws only its own texts over whatever the screen shows.
void titleMenu();
