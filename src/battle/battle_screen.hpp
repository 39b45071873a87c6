// The battle's drawing over the map view and its animations of world objects: command menus,
// states and gauges, numbers over figures, the message log, lunges, glides and effects.
// Called by every part of the battle.
#pragma once

#include <cstdint>
#include <string>

// Takes ready away from knocked-out members and hides their figures, then draws each present
// member's name, hit points and, when ready, its four commands with the highlight in colour 9.
// With "battlecues, 1" the highlighted command has a pointer before it and its member's name is
// in the highlight's colour too.
void drawCommandMenu();

// The "M:" line of each ready member, the gauge bar of each present member that is not ready
// (with knockouts on, "KO" instead for a knocked-out one).
void drawBattleStates();

// What every animation frame of a battle draws between the scene and the presentation: states,
// the keys that move the highlight (or open the console), the command menus.
void overlayStep();

// Text with its shadow at the top-left corner of an object's figure, in logical pixels.
// A row outside the table, or a figure whose cell has no pixel position, shows nothing.
void drawTextOverObject(int32_t row, const std::string& text, int32_t colour);

// Lines 1 to 9 take lines 2 to 10; line 10 becomes text. Line 0 is never written.
void pushBattleLog(const std::string& text);

// Row a runs to row b (yOffset pixels lower) and back, with the hit figure shown on b for 15
// frames and the marker of the member among rows 1 to 3 kept on its figure.
void lungeAt(int32_t a, int32_t b, int32_t yOffset);

// Row a moves to row b (yOffset pixels lower) and stays there.
void glideTo(int32_t a, int32_t b, int32_t yOffset);

// Shows sprites firstSprite to lastSprite in turn on a spare row at the given place, a tenth of a
// second each, then clears the row one field per frame. Nothing when no spare row is free.
void playEffect(int32_t cellX, int32_t cellY, int32_t offsetX, int32_t offsetY, int32_t firstSprite,
                int32_t lastSprite);

// The first row from -99 to 135 whose position and sprite are all 0; NO_SPARE_ROW when none is.
constexpr int32_t NO_SPARE_ROW = 1000;  // outside the objects table: every use of it is skipped
int32_t findSpareRow();

// Frames a blow's number stays over the one it hits with "battlecues, 1": as long as the number of
// an enemy's blow stays over a member.
constexpr int32_t BLOW_NUMBER_FRAMES = 41;

// Whole battle frames, as many as given: the scene, the text over the row's figure, the panel,
// the states and the command menus (whose keys still move the highlight).
void showTextOverFor(int32_t row, const std::string& text, int32_t colour, int32_t frames);

// Presents the frame on screen again until the seconds have passed on the tick count.
void pauseFor(double seconds);

// Redraws the battle with the text over the row's figure until the seconds have passed.
void showNumberFor(int32_t row, const std::string& text, double seconds);

// Copies the position (cells and offsets) of row from into row to; rows outside the table are
// left alone.
void copyFigurePosition(int32_t from, int32_t to);

// drawTextLine for a text and a colour that the caller keeps as they are.
void showTextRow(int32_t row, const std::string& text, int32_t colour);
