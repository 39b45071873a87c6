// A file written beside its target, synced, and renamed over it: rename is atomic on one file
// system, and the synced folder makes the new name last through a power cut.
#include "platform/file_replace.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

bool writeAll(int fd, const void* data, size_t size)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Copies what the old file holds past keepTailFrom.
bool copyTail(const std::string& path, long long keepTailFrom, int to)
{
    int from = ::open(path.c_str(), O_RDONLY);
    if (from < 0) return errno == ENOENT;
    bool ok = ::lseek(from, keepTailFrom, SEEK_SET) >= 0;
    char buffer[8192];
    while (ok) {
        ssize_t n = ::read(from, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        ok = writeAll(to, buffer, static_cast<size_t>(n));
    }
    ::close(from);
    return ok;
}

std::string folderOf(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

}  // namespace

bool replaceFile(const std::string& path, const void* head, size_t headSize, long long keepTailFrom)
{
    // A slot the player made read-only stays as it is, as it did when saves wrote in place.
    struct stat existing{};
    const bool exists = ::stat(path.c_str(), &existing) == 0;
    if (exists && (!S_ISREG(existing.st_mode) || ::access(path.c_str(), W_OK) != 0)) return false;

    const std::string temporary = path + ".tmp";
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, exists ? existing.st_mode & 07777 : 0644);
    if (fd < 0) return false;
    bool ok = writeAll(fd, head, headSize) && copyTail(path, keepTailFrom, fd) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (ok) ok = ::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    int folder = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}
