// The content checker's findings and its view of a file as fields with their line numbers.
// Called by every part of the checker (content_check, map_check, script_check, battle_check).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct CheckFinding {
    std::string file;  // as the game names it, relative to the game folder
    int32_t line = 0;  // 1-based
    bool error = false;
    std::string text;
};

using CheckFindings = std::vector<CheckFinding>;

void addError(CheckFindings& findings, const std::string& file, int32_t line, const std::string& text);
void addWarning(CheckFindings& findings, const std::string& file, int32_t line, const std::string& text);

// One field as the game's field reader returns it, with the line it starts on.
struct FieldAt {
    std::string text;      // text fields: the field; number fields: empty
    int32_t value = 0;     // number fields: readIntField's value
    int32_t line = 0;
    bool endAfter = false;  // atEndOfFile right after this read: the game's searches drop it
};

struct FieldsOfFile {
    bool opened = false;
    std::vector<FieldAt> fields;
    int32_t lastLine = 1;  // the line of the file's last byte
};

// Reads the whole file with readTextField (or readIntField when numbers), exactly as the game
// does, stopping where only blanks and line breaks remain. Never writes anything.
FieldsOfFile readFieldsWithLines(const std::string& path, bool numbers);

// The file name as the report prints it: the game's backslashes as '/', without a leading "./".
std::string reportName(const std::string& gamePath);

// True when a plain file stands at the game's path (relative to the game folder).
bool gameFileExists(const std::string& gamePath);

// "N" in quotes for messages.
std::string quoted(const std::string& text);
