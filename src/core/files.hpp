// Text-field and record-file primitives under every data file; handles index the open-file table
// (0 is not open). Called by every reader and writer, the checker, and menus and battles for names.
#pragma once

#include <cstdint>
#include <string>

#include "core/state.hpp"

using FileHandle = int;

// Opens a text file for reading. A missing or unreadable file, one that is no plain file (never
// waited on), or a full table, gives a handle that is not open: reads then give empty fields and
// atEndOfFile is true.
FileHandle openTextFile(const std::string& path);

// One field: ends at an unquoted comma, a line break or the end of the file; at most 1024 bytes.
std::string readTextField(FileHandle handle);
// The same into the caller's string, whose room is used again: for loops over many fields.
void readTextField(FileHandle handle, std::string& field);

// One integer field of at most 11 characters, converted as a decimal integer (2.9 gives 2,
// 12abc gives 12, no digits give 0); eleven digits beyond int32 stop at its nearest end.
int32_t readIntField(FileHandle handle);

// True when the handle is not open or its position is at or past the size measured at open.
bool atEndOfFile(FileHandle handle);

// Bytes read or written through the handle so far (0 when it is not open).
long long filePosition(FileHandle handle);
// Moves the handle to a byte offset, as filePosition gave it, for the next read. False when the
// handle is not open or the stream cannot move there.
bool seekFile(FileHandle handle, long long offset);

void closeFile(FileHandle handle);
void closeAllFiles();

// Opens for reading and writing without truncation; creates the file empty when missing;
// falls back to read-only. Never fails visibly and never waits: a FIFO, a folder or a device
// gives a handle that is not open.
FileHandle openRecordFile(const std::string& path);
// Opens an existing plain file for reading only, as the save slots are read: never creates
// anything and never waits. A missing file, a folder, a FIFO, a device, a dangling link, a path
// outside the game folder or a full table gives a handle that is not open. A link to a plain
// file is read through, as openRecordFile reads it.
FileHandle openRecordFileToRead(const std::string& path);

// Reads n bytes; bytes past the end of the file are set to 0. Nothing happens on a closed handle.
void readBytes(FileHandle handle, void* destination, int n);
// Writes n bytes at the current position; a failed write is ignored.
void writeBytes(FileHandle handle, const void* source, int n);

// Reads N bytes into the field (missing bytes become NUL) and keeps the NUL after them.
template <int N>
void readFixedText(FileHandle handle, FixedText<N>& field)
{
    readBytes(handle, field.bytes, N);
    field.bytes[N] = 0;
}

// Writes the field's N bytes as they stand (the closing NUL is not written).
template <int N>
void writeFixedText(FileHandle handle, const FixedText<N>& field)
{
    writeBytes(handle, field.bytes, N);
}

// The value of a fixed text: the bytes before the first NUL.
template <int N>
std::string fixedTextValue(const FixedText<N>& field)
{
    int n = 0;
    while (n < N && field.bytes[n] != 0) ++n;
    return std::string(field.bytes, n);
}

// Stores text into the field, cut to N bytes, the rest NUL.
template <int N>
void setFixedText(FixedText<N>& field, const std::string& text)
{
    for (int i = 0; i <= N; ++i) field.bytes[i] = i < N && i < static_cast<int>(text.size()) ? text[i] : 0;
}
