// A file written beside its target, synced and renamed over it, through folders opened without
// following links. Called by the save files and their writer, the picture files and core/files.
#include "platform/file_replace.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "platform/host.hpp"

// A file system that keeps no holes (a web page's files in memory) has no SEEK_DATA or SEEK_HOLE:
// there lseek refuses these numbers, and every byte is taken as data, as on any such system.
#if !defined(SEEK_DATA)
#define SEEK_DATA 3
#define SEEK_HOLE 4
#endif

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

// Copies the bytes of [from, end) of one file to the same bytes shifted by shift in the other.
bool copyRange(int source, int to, off_t from, off_t end, off_t shift)
{
    char buffer[65536];
    while (from < end) {
        const size_t want = static_cast<size_t>(std::min<off_t>(end - from, static_cast<off_t>(sizeof buffer)));
        const ssize_t n = ::pread(source, buffer, want, from);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;  // the old file was cut meanwhile: what it held is copied
        const char* p = buffer;
        size_t left = static_cast<size_t>(n);
        off_t at = from + shift;
        while (left > 0) {
            const ssize_t w = ::pwrite(to, p, left, at);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) return false;
            p += w;
            left -= static_cast<size_t>(w);
            at += w;
        }
        from += n;
    }
    return true;
}

// Copies what the old file holds past keepTailFrom to the end of `to`. Only the parts that hold
// data are copied; a hole stays a hole (the new file is made as long as the old one at the end),
// so a huge sparse file costs neither disk nor time. Where the file system cannot tell holes
// apart, the whole tail is data, and every byte comes out the same either way.
bool copyTail(int folder, const std::string& leaf, long long keepTailFrom, int to)
{
    int from = ::openat(folder, leaf.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (from < 0) return errno == ENOENT;
    struct stat info{};
    bool ok = ::fstat(from, &info) == 0 && S_ISREG(info.st_mode);
    const off_t start = static_cast<off_t>(keepTailFrom);
    const off_t end = ok ? info.st_size : 0;
    const off_t headEnd = ok ? ::lseek(to, 0, SEEK_CUR) : -1;
    ok = ok && headEnd >= 0;
    const off_t shift = headEnd - start;
    off_t at = start;
    while (ok && at < end) {
        off_t data = ::lseek(from, at, SEEK_DATA);
        if (data < 0 && errno == ENXIO) break;  // nothing but a hole to the end
        if (data < 0) data = at;                // no hole support: take it all as data
        if (data >= end) break;
        off_t hole = ::lseek(from, data, SEEK_HOLE);
        if (hole <= data || hole > end) hole = end;
        ok = copyRange(from, to, data, hole, shift);
        at = hole;
    }
    // A hole at the end of the old file ends the new one at the same length.
    if (ok && end > start) ok = ::ftruncate(to, end + shift) == 0;
    ::close(from);
    return ok;
}

}  // namespace

int openFolderWithoutLinks(const std::string& path, std::string& leaf)
{
    const size_t slash = path.find_last_of('/');
    leaf = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
    // O_DIRECTORY refuses anything else before it is opened: a FIFO on the way never waits.
    int fd = ::open(!path.empty() && path[0] == '/' ? "/" : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    size_t start = 0;
    while (fd >= 0 && start < folder.size()) {
        size_t end = folder.find('/', start);
        if (end == std::string::npos) end = folder.size();
        const std::string part = folder.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".") continue;
        int next = ::openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        ::close(fd);
        fd = next;
    }
    if (fd >= 0 && (leaf.empty() || leaf == "." || leaf == "..")) {
        ::close(fd);
        fd = -1;
    }
    return fd;
}

bool replaceFile(const std::string& path, const void* head, size_t headSize, long long keepTailFrom)
{
    std::string leaf;
    const int folder = openFolderWithoutLinks(path, leaf);
    if (folder < 0) return false;

    // A slot the player made read-only stays as it is, as it did when saves wrote in place; a
    // slot that is a link, a folder or a device is not a save to replace.
    struct stat existing{};
    const bool exists = ::fstatat(folder, leaf.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
    bool ok = !exists || (S_ISREG(existing.st_mode) && ::faccessat(folder, leaf.c_str(), W_OK, 0) == 0);

    // The temporary name is the game's own: whatever a crash or anybody else left there goes
    // (a link is removed, never followed), and the new file must be created afresh.
    const std::string temporary = leaf + ".tmp";
    int fd = -1;
    if (ok) {
        ::unlinkat(folder, temporary.c_str(), 0);
        // O_EXCL makes a plain file afresh or fails: nothing else is ever opened, so nothing waits.
        fd = ::openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                      exists ? existing.st_mode & 07777 : 0644);
        ok = fd >= 0;
    }
    if (ok) {
        ok = writeAll(fd, head, headSize) && copyTail(folder, leaf, keepTailFrom, fd) && ::fsync(fd) == 0;
        ok = ::close(fd) == 0 && ok;
        if (ok) ok = ::renameat(folder, temporary.c_str(), folder, leaf.c_str()) == 0;
        if (!ok) ::unlinkat(folder, temporary.c_str(), 0);
    }
    if (ok) ::fsync(folder);
    ::close(folder);
    if (ok) filesChanged();
    return ok;
}
