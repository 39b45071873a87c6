// Findings of the content checker and the field reader with line numbers beneath its checks.
// Called by every part of the checker (content_check, map, script, battle and sound checks).
#include "check/check_report.hpp"

#include <sys/stat.h>

#include <algorithm>

#include "core/state.hpp"
#include "core/text.hpp"
#include "platform/paths.hpp"

namespace {

constexpr size_t LINE_BUFFER_SIZE = 64 * 1024;

bool isFieldGap(int c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

void addFinding(CheckFindings& findings, const std::string& file, int32_t line, bool error, const std::string& text)
{
    FileTally& tally = findings.tallies[file];
    const int kind = error ? 1 : 0;
    (error ? findings.errors : findings.warnings) += 1;
    if (tally.listed[kind] < FINDINGS_LISTED_PER_FILE) {
        ++tally.listed[kind];
        findings.list.push_back({file, line, error, text});
        return;
    }
    if (tally.leftOut[kind] == 0) tally.firstLeftOut[kind] = line;
    ++tally.leftOut[kind];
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

void addError(CheckFindings& findings, const std::string& file, int32_t line, const std::string& text)
{
    addFinding(findings, file, line, true, text);
}

void addWarning(CheckFindings& findings, const std::string& file, int32_t line, const std::string& text)
{
    addFinding(findings, file, line, false, text);
}

void closeFindings(CheckFindings& findings)
{
    for (auto& [file, tally] : findings.tallies) {
        for (int kind = 1; kind >= 0; --kind) {
            if (tally.leftOut[kind] == 0) continue;
            const char* what = kind == 1 ? " more errors" : " more warnings";
            findings.list.push_back({file, tally.firstLeftOut[kind], kind == 1,
                                     std::to_string(tally.leftOut[kind]) + what + " of this file are left out (the first " +
                                         formatInt(FINDINGS_LISTED_PER_FILE) + " are listed)"});
            tally.leftOut[kind] = 0;
        }
    }
}

void openFieldReader(FieldReader& reader, const std::string& gamePath, bool numbers, CheckFindings& findings)
{
    reader = FieldReader{};
    reader.numbers = numbers;
    const std::string name = platformPath(gamePath);
    struct stat info {};
    if (name.empty() || stat(name.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return;
    if (static_cast<long long>(info.st_size) > CHECKED_FILE_LIMIT) {
        reader.state = CHECKED_FILE_TOO_LARGE;
        addError(findings, reportName(gamePath), 1,
                 "the file holds " + std::to_string(static_cast<long long>(info.st_size)) + " bytes, more than the " +
                     std::to_string(CHECKED_FILE_LIMIT / (1024 * 1024)) + " MB the checker reads: it is not checked");
        return;
    }
    reader.handle = openTextFile(gamePath);
    if (reader.handle == 0) return;
    reader.bytes = std::fopen(name.c_str(), "rb");
    // Lines are counted no further than the size the field reader measured (and the limit): a
    // file that grows while it is read is not followed.
    reader.size = std::min(openFiles[reader.handle].sizeAtOpen, CHECKED_FILE_LIMIT);
    reader.buffer.resize(LINE_BUFFER_SIZE);
    reader.state = CHECKED_FILE_OPEN;
}

bool nextField(FieldReader& r, FieldAt& field)
{
    if (r.state != CHECKED_FILE_OPEN || atEndOfFile(r.handle)) return false;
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

FieldsOfFile readFirstFields(const std::string& gamePath, bool numbers, size_t keep, CheckFindings& findings)
{
    FieldsOfFile result;
    FieldReader reader;
    openFieldReader(reader, gamePath, numbers, findings);
    result.state = reader.state;
    result.opened = reader.state == CHECKED_FILE_OPEN;
    FieldAt field;
    while (nextField(reader, field)) {
        if (result.fields.size() < keep) result.fields.push_back(field);
        ++result.count;
    }
    if (result.opened) result.lastLine = lastLineOf(reader);
    closeFieldReader(reader);
    return result;
}

std::string reportName(const std::string& gamePath)
{
    std::string name = gamePath;
    for (char& c : name)
        if (c == '\\') c = '/';
    while (name.size() > 2 && name.compare(0, 2, "./") == 0) name.erase(0, 2);
    return name;
}

bool gameFileExists(const std::string& gamePath)
{
    const std::string name = platformPath(gamePath);
    struct stat info {};
    return !name.empty() && stat(name.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool spriteIsOnSheet(int32_t sprite, bool twoSprites, int32_t spriteCells)
{
    if (sprite == SPRITE_TOUCH || sprite == SPRITE_TRIGGER) return true;
    const long long last = static_cast<long long>(sprite) + (twoSprites ? 1 : 0);
    return sprite >= 1 && last <= spriteCells;
}

std::string spriteOffSheetText(int32_t sprite, bool twoSprites, int32_t spriteCells)
{
    return "sprite " + formatInt(sprite) + (twoSprites ? " (and the next one)" : "") + ", outside the sprite sheet (1 to " +
           formatInt(spriteCells) + ")";
}

std::string quoted(const std::string& text)
{
    return "\"" + text + "\"";
}
