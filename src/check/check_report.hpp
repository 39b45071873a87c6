// The content checker's findings and its view of a file as fields with their line numbers.
// Called by every part of the checker (content_check, map_check, script_check, battle_check).
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "core/field_lines.hpp"
#include "core/files.hpp"

// A file larger than this is not read: it gets one error at its line 1. Every file of a real
// game is far smaller (the shipped "script1" is a few tens of kilobytes, a map of 171 x 171 tiles
// about 100 kilobytes); the checker reads no file whole, so what it holds stays small anyway.
constexpr long long CHECKED_FILE_LIMIT = 16LL * 1024 * 1024;
// Per file, at most this many errors and as many warnings are listed; one closing line of the
// file says how many more of each were found.
constexpr int32_t FINDINGS_LISTED_PER_FILE = 100;

struct CheckFinding {
    std::string file;  // as the game names it, relative to the game folder
    int32_t line = 0;  // 1-based
    bool error = false;
    std::string text;
};

// How many findings of one file are listed and how many were left out, [0] warnings, [1] errors.
struct FileTally {
    int32_t listed[2] = {};
    long long leftOut[2] = {};
    int32_t firstLeftOut[2] = {};  // the line of the first finding left out
};

struct CheckFindings {
    std::vector<CheckFinding> list;
    std::map<std::string, FileTally> tallies;
    long long errors = 0, warnings = 0;  // every problem found, listed or left out
};

void addError(CheckFindings& findings, const std::string& file, int32_t line, const std::string& text);
void addWarning(CheckFindings& findings, const std::string& file, int32_t line, const std::string& text);
// Lists, for each file with findings left out, one line saying how many more errors (warnings)
// were found. Called once, when the checks are done.
void closeFindings(CheckFindings& findings);

// The reader's states by the names the checker's files use.
enum CheckedFileState {
    CHECKED_FILE_MISSING = FIELD_FILE_MISSING,
    CHECKED_FILE_TOO_LARGE = FIELD_FILE_TOO_LARGE,
    CHECKED_FILE_OPEN = FIELD_FILE_OPEN
};

// Opens gamePath for reading text fields (or readIntField's numbers). A missing file (or one that
// is not a plain file) leaves the state CHECKED_FILE_MISSING; one larger than CHECKED_FILE_LIMIT
// gets an error at its line 1 and reads as no fields. Never writes anything.
void openFieldReader(FieldReader& reader, const std::string& gamePath, bool numbers, CheckFindings& findings);

// The first fields of a file with their lines, and how many fields it holds in all.
struct FieldsOfFile {
    int state = CHECKED_FILE_MISSING;
    bool opened = false;           // the file was read (it exists and is within the limit)
    std::vector<FieldAt> fields;   // the first `keep` fields
    long long count = 0;           // every field of the file
    int32_t lastLine = 1;          // the line of the file's last byte
};

// Reads the whole file, keeping the first `keep` fields.
FieldsOfFile readFirstFields(const std::string& gamePath, bool numbers, size_t keep, CheckFindings& findings);

// The file name as the report prints it: the game's backslashes as '/', without a leading "./".
std::string reportName(const std::string& gamePath);

// True when a plain file stands at the game's path (relative to the game folder).
bool gameFileExists(const std::string& gamePath);

// The sprite sheet's rule, shared by object files and `objset ROW 3 S`: true when sprite (and,
// for an object that shows two in turn, the one after it) is a cell of a sheet of spriteCells.
// The touch and trigger numbers are no cells: they are always on the sheet.
bool spriteIsOnSheet(int32_t sprite, bool twoSprites, int32_t spriteCells);
// What a finding says of a sprite the sheet lacks: "sprite S (and the next one), outside the
// sprite sheet (1 to N)".
std::string spriteOffSheetText(int32_t sprite, bool twoSprites, int32_t spriteCells);

// "N" in quotes for messages.
std::string quoted(const std::string& text);
