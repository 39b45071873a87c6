// Text-field and record-file primitives over the open-file table (openFiles, handles 1 to 255).
// Called by every reader and writer of game files: config, palette, maps, scripts, saves.
#include "core/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <bit>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/diagnostics.hpp"
#include "platform/file_replace.hpp"
#include "platform/paths.hpp"

namespace {

constexpr size_t STREAM_BUFFER_SIZE = 8192;
// Text fields are read from a block of the file at a time, not a call to the stream per byte.
constexpr size_t READ_AHEAD_SIZE = 8192;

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
    slot.position = 0;
    slot.readAhead = nullptr;
    slot.readAheadAt = slot.readAheadEnd = 0;
    return handle;
}

// Opens name (from folder, or AT_FDCWD) without waiting: a FIFO opened for reading with no
// writer would wait for ever, and one opened for writing with no reader refuses at once. The
// descriptor then waits again as a plain file's reads and writes do; registerStream refuses
// whatever it is if not a plain file. -1 when nothing could be opened.
int openWithoutWaiting(int folder, const std::string& name, int flags, mode_t mode = 0)
{
    const int fd = ::openat(folder, name.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
    if (fd < 0) return -1;
    const int now = ::fcntl(fd, F_GETFL);
    if (now >= 0) ::fcntl(fd, F_SETFL, now & ~O_NONBLOCK);
    return fd;
}

// The stream over a descriptor of openWithoutWaiting, or null (the descriptor closed).
FILE* streamOver(int fd, const char* mode)
{
    if (fd < 0) return nullptr;
    FILE* stream = ::fdopen(fd, mode);
    if (!stream) ::close(fd);
    return stream;
}

bool isBlank(int c) { return c == ' ' || c == '\t'; }

// How many of the first `most` bytes of `run` a field keeps as they are: up to the first comma,
// quote or line break, or blank unless `keepBlanks`. Sixteen bytes at a time where the processor
// has SSE2.
long long plainRun(const char* run, long long most, bool keepBlanks)
{
    long long n = 0;
#if defined(__SSE2__)
    const __m128i comma = _mm_set1_epi8(','), quote = _mm_set1_epi8('"'), lf = _mm_set1_epi8('\n'),
                  cr = _mm_set1_epi8('\r'), space = _mm_set1_epi8(' '), tab = _mm_set1_epi8('\t');
    for (; n + 16 <= most; n += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(run + n));
        __m128i marks = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, comma), _mm_cmpeq_epi8(v, quote)),
                                     _mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr)));
        if (!keepBlanks) marks = _mm_or_si128(marks, _mm_or_si128(_mm_cmpeq_epi8(v, space), _mm_cmpeq_epi8(v, tab)));
        const int found = _mm_movemask_epi8(marks);
        if (found != 0) return n + std::countr_zero(static_cast<unsigned>(found));
    }
#endif
    for (; n < most; ++n) {
        const char c = run[n];
        if (c == ',' || c == '"' || c == '\n' || c == '\r' || (!keepBlanks && (c == ' ' || c == '\t'))) break;
    }
    return n;
}

// Fills the file's read-ahead with the next block of the stream. A block that reads nothing
// leaves the stream's end mark set, as a byte-by-byte read that found nothing would; a block
// that stops short also sets it, and that is cleared, since no read has found nothing yet.
bool refill(OpenFile& file)
{
    if (!file.readAhead) file.readAhead = static_cast<char*>(std::malloc(READ_AHEAD_SIZE));
    if (!file.readAhead) return false;
    const size_t got = std::fread(file.readAhead, 1, READ_AHEAD_SIZE, file.stream);
    file.readAheadAt = 0;
    file.readAheadEnd = static_cast<int32_t>(got);
    if (got == 0) return false;
    std::clearerr(file.stream);
    return true;
}

// The next byte, counted into the file's position; EOF at the end.
inline int takeByte(OpenFile& file)
{
    if (file.readAheadAt == file.readAheadEnd && !refill(file)) return EOF;
    ++file.position;
    return static_cast<unsigned char>(file.readAhead[file.readAheadAt++]);
}

void giveBack(OpenFile& file)
{
    --file.readAheadAt;
    --file.position;
}

// The next byte without taking it; EOF at the end.
inline int peekByte(OpenFile& file)
{
    if (file.readAheadAt == file.readAheadEnd && !refill(file)) return EOF;
    return static_cast<unsigned char>(file.readAhead[file.readAheadAt]);
}

// Gives the bytes read ahead but not taken back to the stream, before any other use of it.
void dropReadAhead(OpenFile& file)
{
    if (file.readAheadAt < file.readAheadEnd) std::fseek(file.stream, static_cast<long>(file.position), SEEK_SET);
    file.readAheadAt = file.readAheadEnd = 0;
}

// One field by the game's rules. Text fields keep inner and trailing blanks and end at their
// closing quote (the rest of the field is then skipped); integer fields end at a blank outside
// quotes and read on past a closing quote. A CR ends a field and takes an LF right after it,
// so CR LF files read exactly like LF files.
void readField(FileHandle handle, bool textField, size_t limit, std::string& field)
{
    field.clear();
    OpenFile* file = openSlot(handle);
    if (!file) return;
    if (file->lastAccess == FILE_WRITE) std::fseek(file->stream, 0, SEEK_CUR);
    file->lastAccess = FILE_READ;

    int c = takeByte(*file);
    while (c == ' ' || c == '\t' || c == '\r' || c == '\n') c = takeByte(*file);
    if (c == EOF) return;

    // The field is gathered here and made a string once; the first byte, already taken, is the
    // loop's first.
    char bytes[TEXT_FIELD_LIMIT];
    limit = std::min(limit, sizeof bytes);
    size_t length = 0;
    bool quoted = false;
    bool skipRest = false;
    bool firstTaken = true;
    if (limit == 0) giveBack(*file);
    while (length < limit) {
        if (!firstTaken) {
            // A run of bytes that are none of the field's marks is copied from the block at once.
            // Blanks belong to the run where the field keeps them: inside a text field, or
            // inside quotes, once the field has begun.
            const long long available = file->readAheadEnd - file->readAheadAt;
            if (available > 0) {
                const char* run = file->readAhead + file->readAheadAt;
                const long long most = std::min<long long>(available, static_cast<long long>(limit - length));
                const long long n = plainRun(run, most, length > 0 && (textField || quoted));
                if (n > 0) {
                    std::memcpy(bytes + length, run, static_cast<size_t>(n));
                    length += static_cast<size_t>(n);
                    file->readAheadAt += static_cast<int32_t>(n);
                    file->position += n;
                    continue;
                }
            }
            c = takeByte(*file);
        }
        firstTaken = false;
        if (c == EOF || c == '\n') break;
        if (c == '\r') {
            if (peekByte(*file) == '\n') takeByte(*file);
            break;
        }
        if (c == ',') {
            if (!quoted) break;
            bytes[length++] = ',';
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
            if (length == 0) continue;
            if (!textField && !quoted) break;
            bytes[length++] = static_cast<char>(c);
        } else {
            bytes[length++] = static_cast<char>(c);
        }
    }

    if (skipRest) {
        for (;;) {
            c = takeByte(*file);
            if (c == EOF || c == ',' || c == '\n') break;
            if (c == '\r') {
                if (peekByte(*file) == '\n') takeByte(*file);
                break;
            }
        }
    }
    field.assign(bytes, length);
}

}  // namespace

FileHandle openTextFile(const std::string& path)
{
    FileHandle handle = freeHandle();
    if (handle == 0 || refuseOutsidePath(path)) return 0;
    const std::string name = platformPath(path);
    if (!openableAsFile(name)) return 0;
    FILE* stream = streamOver(openWithoutWaiting(AT_FDCWD, name, O_RDONLY), "rb");
    if (!stream) return 0;
    return registerStream(handle, stream, FILE_TEXT);
}

std::string readTextField(FileHandle handle)
{
    std::string field;
    readField(handle, true, TEXT_FIELD_LIMIT, field);
    return field;
}

void readTextField(FileHandle handle, std::string& field)
{
    readField(handle, true, TEXT_FIELD_LIMIT, field);
}

int32_t readIntField(FileHandle handle)
{
    std::string field;
    readField(handle, false, INT_FIELD_LIMIT, field);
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
    if (feof_unlocked(file->stream)) return true;
    // The position is counted by the reads and writes: asking the stream costs a system call.
    return file->position >= file->sizeAtOpen;
}

long long filePosition(FileHandle handle)
{
    OpenFile* file = openSlot(handle);
    return file ? file->position : 0;
}

bool seekFile(FileHandle handle, long long offset)
{
    OpenFile* file = openSlot(handle);
    if (!file || offset < 0 || offset > LONG_MAX) return false;
    file->readAheadAt = file->readAheadEnd = 0;
    if (std::fseek(file->stream, static_cast<long>(offset), SEEK_SET) != 0) return false;
    file->position = offset;
    file->lastAccess = FILE_NO_ACCESS;
    return true;
}

void closeFile(FileHandle handle)
{
    OpenFile* file = openSlot(handle);
    if (!file) return;
    std::fclose(file->stream);
    std::free(file->buffer);
    std::free(file->readAhead);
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
        int fd = openWithoutWaiting(folder, leaf, O_RDWR | O_NOFOLLOW);
        if (fd < 0 && errno == ENOENT) fd = openWithoutWaiting(folder, leaf, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
        ::close(folder);
        stream = streamOver(fd, "r+b");
    }
    if (!stream) stream = streamOver(openWithoutWaiting(AT_FDCWD, name, O_RDONLY), "rb");
    if (!stream) return 0;
    return registerStream(handle, stream, FILE_RECORD);
}

FileHandle openRecordFileToRead(const std::string& path)
{
    FileHandle handle = freeHandle();
    if (handle == 0 || refuseOutsidePath(path)) return 0;
    const std::string name = platformPath(path);
    if (name.empty()) return 0;
    // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come; the kind of
    // file is then taken from the open descriptor, so nothing can be swapped in between.
    const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return 0;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return 0;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    FILE* stream = ::fdopen(fd, "rb");
    if (!stream) {
        ::close(fd);
        return 0;
    }
    return registerStream(handle, stream, FILE_RECORD);
}

void readBytes(FileHandle handle, void* destination, int n)
{
    OpenFile* file = openSlot(handle);
    if (!file || !destination || n <= 0) return;
    dropReadAhead(*file);
    if (file->lastAccess == FILE_WRITE) std::fseek(file->stream, 0, SEEK_CUR);
    file->lastAccess = FILE_READ;
    size_t got = std::fread(destination, 1, static_cast<size_t>(n), file->stream);
    file->position += static_cast<long long>(got);
    if (got < static_cast<size_t>(n)) std::memset(static_cast<char*>(destination) + got, 0, static_cast<size_t>(n) - got);
}

void writeBytes(FileHandle handle, const void* source, int n)
{
    OpenFile* file = openSlot(handle);
    if (!file || !source || n <= 0) return;
    dropReadAhead(*file);
    if (file->lastAccess == FILE_READ) std::fseek(file->stream, 0, SEEK_CUR);
    file->lastAccess = FILE_WRITE;
    file->position += static_cast<long long>(std::fwrite(source, 1, static_cast<size_t>(n), file->stream));
}
