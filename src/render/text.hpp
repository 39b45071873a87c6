// Bitmap-font text and the dialogue box of the walking view. Called by the dialogue commands, the
// battle log of the map view, menus, the console, battles, the main loop's notice and the preview.
#pragma once

#include <cstdint>
#include <string>

// Draws text at logical (x, y); a negative y is raised to 0 in the caller's variable.
void drawText(int32_t& y, int32_t x, const std::string& text, int32_t colour);
// Draws a text row with its shadow; cuts the caller's text to 45 characters and turns
// colour 0 or 1 into 31.
void drawTextLine(int32_t row, std::string& text, int32_t& colour);
// Removes the first line (at most width characters, ending with a space) from text.
std::string takeLine(std::string& text, int32_t width);
void drawDialoguePanel();
// The screen row of the dialogue box's top edge (the panel is drawn at half scale).
int32_t dialogueBoxTop();
void redrawWithPanel();
void showParagraph(std::string text);
void scrollInLine(std::string line1, std::string line2, std::string line3, std::string line4, std::string line5);
void waitForSpace(std::string line1, std::string line2, std::string line3, std::string line4, std::string line5);
