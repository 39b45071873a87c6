#include "render/text.hpp"
void drawText(int32_t&, int32_t, const std::string&, int32_t) {}
void drawTextLine(int32_t, std::string&, int32_t&) {}
std::string takeLine(std::string&, int32_t) { return {}; }
void drawDialoguePanel() {}
void redrawWithPanel() {}
void showParagraph(std::string) {}
void scrollInLine(std::string, std::string, std::string, std::string, std::string) {}
void waitForSpace(std::string, std::string, std::string, std::string, std::string) {}
