// Text-field and record-file primitives over the open-file table (openFiles, handles 1 to 255).
// Called by every reader and writer of game files: config, palette, maps, scripts, saves.
#include "core/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/diagnostics.hpp"
#include "platform/file_replace.hpp"
#include "platform/paths.hpp"

namespace {

constexpr size_t STREAM_BUFFER_SIZE = 8192;

OpenFile* openSlot(FileHandle handle)
{
    if (!openFiles.contains(handle)) return nullptr;
    OpenFile& slot = openFiles[handle];
    return slot.kind != FILE_CLOSED && slot.stream ? &slot : nullptr;
}

FileHandle freeHandle()
{
    for (int h = openFiles.first; h <= openFiles.last; ++h)
        if (openFiles[h].kind == FILE_CLOSED) return h;
    return 0;
}

// Takes over a freshly opened stream: full buffering through a buffer of exactly 8192 bytes
// (the C library would pick its own size for a null buffer), the size as it is now.
// A stream that is not a regular file (a folder, a device) is closed and gives 0.
FileHandle registerStream(FileHandle handle, FILE* stream, int kind)
{
    struct stat info {};
    char* buffer = static_cast<char*>(std::malloc(STREAM_BUFFER_SIZE));
    if (!buffer || fstat(fileno(stream), &info) != 0 || !S_ISREG(info.st_mode)) {
        std::fclose(stream);
        std::free(buffer);
        return 0;
    }
    std::setvbuf(stream, buffer, _IOFBF, STREAM_BUFFER_SIZE);
    OpenFile& slot = openFiles[handle];
    slot.stream = stream;
    slot.kind = kind;
    slot.sizeAtOpen = static_cast<long long>(info.st_size);
    slot.lastAccess = FILE_NO_ACCESS;
    slot.buffer = buffer;
    return handle;
}

bool isBlank(int c) { return c == ' ' || c == '\t'; }

// The next byte without taking it; EOF at the end.
int peekByte(FILE* stream)
{
    int c = std::getc(stream);
    if (c != EOF) std::ungetc(c, stream);
    return c;
}

// One field by the game's rules. Text fields keep inner and trailing blanks and end at their
// closing quote (the rest of the field is then skipped); integer fields end at a blank outside
// quotes and read on past a closing quote. A CR ends a field and takes an LF right after it,
// so CR LF files read exactly like LF files.
std::string readField(FileHandle handle, bool textField, size_t limit)
{
    OpenFile* file = openSlot(handle);
    if (!file) return {};
    FILE* stream = file->stream;
    if (file->lastAccess == FILE_WRITE) std::fseek(stream, 0, SEEK_CUR);
    file->lastAccess = FILE_READ;

    int c = std::getc(stream);
    while (c == ' ' || c == '\t' || c == '\r' || c == '\n') c = std::getc(stream);
    if (c == EOF) return {};
    std::ungetc(c, stream);

    std::string field;
    bool quoted = false;
    bool skipRest = false;
    while (field.size() < limit) {
        c = std::getc(stream);
        if (c == EOF || c == '\n') break;
        if (c == '\r') {
            if (peekByte(stream) == '\n') std::getc(stream);
            break;
        }
        if (c == ',') {
            if (!quoted) break;
            field += ',';
        } else if (c == '"') {
            if (!quoted) {
                quoted = true;
            } else {
                quoted = false;
                if (textField) {
                    skipRest = true;
                    break;
                }
            }
        } else if (isBlank(c)) {
            if (field.empty()) continue;
            if (!textField && !quoted) break;
            field += static_cast<char>(c);
        } else {
            field += static_cast<char>(c);
        }
    }

    if (skipRest) {
        for (;;) {
            c = std::getc(stream);
            if (c == EOF || c == ',' || c == '\n') break;
            if (c == '\r') {
                if (peekByte(stream) == '\n') std::getc(stream);
                break;
            }
        }
    }
    return field;
}

}  // namespace

FileHandle openTextFile(const std::string& path)
{
    FileHandle handle = freeHandle();
    if (handle == 0 || refuseOutsidePath(path)) return 0;
    const std::string name = platformPath(path);
    if (!openableAsFile(name)) return 0;
    FILE* stream = std::fopen(name.c_str(), "rb");
    if (!stream) return 0;
    return registerStream(handle, stream, FILE_TEXT);
}

std::string readTextField(FileHandle handle)
{
    return readField(handle, true, TEXT_FIELD_LIMIT);
}

int32_t readIntField(FileHandle handle)
{
    std::string field = readField(handle, false, INT_FIELD_LIMIT);
    size_t i = 0;
    bool negative = false;
    if (i < field.size() && (field[i] == '+' || field[i] == '-')) negative = field[i++] == '-';
    // Eleven digits can exceed int32: such a field stops at the nearest end of the range
    // instead of wrapping around.
    long long value = 0;
    for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i) value = value * 10 + (field[i] - '0');
    if (negative) value = -value;
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

bool atEndOfFile(FileHandle handle)
{
    OpenFile* file = openSlot(handle);
    if (!file) return true;
    // A file cut short while it is read (an editor saving it) ends where the reads find nothing.
    if (std::feof(file->stream)) return true;
    long position = std::ftell(file->stream);
    return position < 0 || static_cast<long long>(position) >= file->sizeAtOpen;
}

void closeFile(FileHandle handle)
{
    OpenFile* file = openSlot(handle);
    if (!file) return;
    std::fclose(file->stream);
    std::free(file->buffer);
    *file = OpenFile{};
}

void closeAllFiles()
{
    for (int h = openFiles.first; h <= openFiles.last; ++h) closeFile(h);
}

FileHandle openRecordFile(const std::string& path)
{
    FileHandle handle = freeHandle();
    if (handle == 0 || refuseOutsidePath(path)) return 0;
    std::string name = platformPath(path);
    if (!openableAsFile(name)) return 0;
    // Opened for writing, or created, only where no symbolic link is on the way: a link is read
    // through but never written through, and a dangling one creates nothing where it points.
    FILE* stream = nullptr;
    std::string leaf;
    const int folder = openFolderWithoutLinks(name, leaf);
    if (folder >= 0) {
        int fd = ::openat(folder, leaf.c_str(), O_RDWR | O_NOFOLLOW);
        if (fd < 0 && errno == ENOENT) fd = ::openat(folder, leaf.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
        ::close(folder);
        if (fd >= 0 && !(stream = ::fdopen(fd, "r+b"))) ::close(fd);
    }
    if (!stream) stream = std::fopen(name.c_str(), "rb");
    if (!stream) return 0;
    return registerStream(handle, stream, FILE_RECORD);
}

void readBytes(FileHandle handle, void* destination, int n)
{
    OpenFile* file = openSlot(handle);
    if (!file || !destination || n <= 0) return;
    if (file->lastAccess == FILE_WRITE) std::fseek(file->stream, 0, SEEK_CUR);
    file->lastAccess = FILE_READ;
    size_t got = std::fread(destination, 1, static_cast<size_t>(n), file->stream);
    if (got < static_cast<size_t>(n)) std::memset(static_cast<char*>(destination) + got, 0, static_cast<size_t>(n) - got);
}

void writeBytes(FileHandle handle, const void* source, int n)
{
    OpenFile* file = openSlot(handle);
    if (!file || !source || n <= 0) return;
    if (file->lastAccess == FILE_READ) std::fseek(file->stream, 0, SEEK_CUR);
    file->lastAccess = FILE_WRITE;
    std::fwrite(source, 1, static_cast<size_t>(n), file->stream);
}
