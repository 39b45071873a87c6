// Fields of a text file with their lines: the game's field reader, and its bytes counted beside it.
#include "core/field_lines.hpp"

#include <algorithm>

#include "core/state.hpp"
#include "platform/paths.hpp"

namespace {

constexpr size_t LINE_BUFFER_SIZE = 64 * 1024;

bool isFieldGap(int c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The byte of the file at offset, or EOF past what is counted.
int byteAt(FieldReader& r, long long offset)
{
    if (offset >= r.size || !r.bytes) return EOF;
    if (offset < r.bufferAt || offset >= r.bufferAt + static_cast<long long>(r.bufferLength)) {
        r.bufferLength = 0;
        if (std::fseek(r.bytes, static_cast<long>(offset), SEEK_SET) != 0) return EOF;
        r.bufferAt = offset;
        r.bufferLength = std::fread(r.buffer.data(), 1, r.buffer.size(), r.bytes);
        if (r.bufferLength == 0) return EOF;
    }
    return static_cast<unsigned char>(r.buffer[static_cast<size_t>(offset - r.bufferAt)]);
}

// Counts the line breaks before position: a line feed, or a carriage return without one after it.
void countTo(FieldReader& r, long long position)
{
    for (; r.counted < position; ++r.counted) {
        const int c = byteAt(r, r.counted);
        if (c == EOF) {
            r.counted = position;
            return;
        }
        if (c == '\n' || (c == '\r' && byteAt(r, r.counted + 1) != '\n'))
            ++r.line;
        else if (!isFieldGap(c))
            r.lastLine = r.line;
    }
}

}  // namespace

void openFieldLines(FieldReader& reader, const std::string& gamePath, bool numbers, long long lineLimit)
{
    reader = FieldReader{};
    reader.numbers = numbers;
    reader.handle = openTextFile(gamePath);
    if (reader.handle == 0) return;
    reader.bytes = std::fopen(platformPath(gamePath).c_str(), "rb");
    // Lines are counted no further than the size the field reader measured (and the limit): a
    // file that grows while it is read is not followed.
    reader.size = std::min(openFiles[reader.handle].sizeAtOpen, lineLimit);
    reader.buffer.resize(LINE_BUFFER_SIZE);
    reader.state = FIELD_FILE_OPEN;
}

bool nextField(FieldReader& r, FieldAt& field)
{
    if (r.state != FIELD_FILE_OPEN || atEndOfFile(r.handle)) return false;
    // The byte the next read starts from; the reader skips blanks and line breaks first.
    countTo(r, filePosition(r.handle));
    while (isFieldGap(byteAt(r, r.counted))) countTo(r, r.counted + 1);
    if (byteAt(r, r.counted) == EOF) return false;
    field.line = r.line;
    if (r.numbers) {
        field.text.clear();
        field.value = readIntField(r.handle);
    } else {
        readTextField(r.handle, field.text);
        field.value = 0;
    }
    field.endAfter = atEndOfFile(r.handle);
    field.quoted = false;
    const long long end = filePosition(r.handle);
    for (long long at = r.counted; at < end && !field.quoted; ++at) field.quoted = byteAt(r, at) == '"';
    return true;
}

int32_t lastLineOf(FieldReader& r)
{
    countTo(r, r.size);
    return r.lastLine;
}

void closeFieldReader(FieldReader& r)
{
    if (r.handle != 0) closeFile(r.handle);
    if (r.bytes) std::fclose(r.bytes);
    r.handle = 0;
    r.bytes = nullptr;
    r.buffer.clear();
    r.buffer.shrink_to_fit();
}
