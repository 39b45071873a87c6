// A text file read field by field with the game's own field reader, each field with the line it
// starts on. Called by the "config.cfg" reader and, through check_report, by the content checker.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/files.hpp"

// One field as the game's field reader returns it, with the line it starts on.
struct FieldAt {
    std::string text;      // text fields: the field; number fields: empty
    int32_t value = 0;     // number fields: readIntField's value
    int32_t line = 0;
    bool endAfter = false;  // atEndOfFile right after this read: the game's searches drop it
    bool quoted = false;    // the field's bytes hold a double quote, which the reader drops (and a
                            // second one ends the field there)
};

enum FieldFileState { FIELD_FILE_MISSING = 0, FIELD_FILE_TOO_LARGE = 1, FIELD_FILE_OPEN = 2 };

// A file read with the game's field reader, exactly as the game reads it, and the same bytes read
// alongside for the line numbers. Holds one buffer, never the file.
struct FieldReader {
    int state = FIELD_FILE_MISSING;
    bool numbers = false;
    FileHandle handle = 0;
    FILE* bytes = nullptr;
    long long size = 0;         // the bytes counted for lines go no further
    std::vector<char> buffer;   // bytes of the file from bufferAt on
    long long bufferAt = 0;
    size_t bufferLength = 0;
    long long counted = 0;      // the next byte to count
    int32_t line = 1;           // the line of that byte
    int32_t lastLine = 1;       // the line of the last byte counted that is not a blank or line break
};

// Opens gamePath with openTextFile (text fields, or readIntField's numbers when numbers is set)
// and counts its lines no further than lineLimit bytes. Where openTextFile gives no handle, the
// state stays FIELD_FILE_MISSING and no field is read. Never writes anything.
void openFieldLines(FieldReader& reader, const std::string& gamePath, bool numbers, long long lineLimit);
// The next field; false where only blanks and line breaks remain (the game reads no field there,
// or only an empty one).
bool nextField(FieldReader& reader, FieldAt& field);
// Counts on to the end of the file and gives the line of its last byte that is not a blank or
// line break (1 for a file of nothing else).
int32_t lastLineOf(FieldReader& reader);
void closeFieldReader(FieldReader& reader);
