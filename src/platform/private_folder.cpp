// A private temporary folder and a copy of plain files into it, for the replay runner's slots.
#include "platform/private_folder.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

// A file system that keeps no holes (a web page's files in memory) has no SEEK_DATA or SEEK_HOLE:
// there lseek refuses these numbers, and every byte is taken as data, as on any such system.
#if !defined(SEEK_DATA)
#define SEEK_DATA 3
#define SEEK_HOLE 4
#endif

namespace {

std::string reasonOf(int error)
{
    return std::strerror(error);
}

bool writeAll(int fd, const char* bytes, size_t size, off_t at)
{
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, bytes, size, at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            return false;
        }
        bytes += n;
        size -= static_cast<size_t>(n);
        at += n;
    }
    return true;
}

// Copies the first `size` bytes of `in` to `out`: the data only, the holes stay holes, so a sparse
// file of gigabytes costs what it holds. budget counts down the data bytes copied.
bool copyData(int in, int out, off_t size, long long& budget, std::string& error)
{
    std::vector<char> buffer(64 * 1024);
    off_t at = 0;
    bool shortened = false;
    while (at < size && !shortened) {
        off_t data = ::lseek(in, at, SEEK_DATA);
        if (data < 0) {
            if (errno == ENXIO) break;  // only a hole is left
            data = at;                  // a file system that cannot say: all of it is data
        }
        off_t hole = ::lseek(in, data, SEEK_HOLE);
        if (hole <= data || hole > size) hole = size;
        for (off_t pos = data; pos < hole;) {
            const size_t want = static_cast<size_t>(std::min<off_t>(static_cast<off_t>(buffer.size()), hole - pos));
            const ssize_t n = ::pread(in, buffer.data(), want, pos);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                error = reasonOf(errno);
                return false;
            }
            if (n == 0) {  // the file became shorter while it was copied
                shortened = true;
                break;
            }
            budget -= n;
            if (budget < 0) {
                error = "too much data to copy";
                return false;
            }
            if (!writeAll(out, buffer.data(), static_cast<size_t>(n), pos)) {
                error = reasonOf(errno);
                return false;
            }
            pos += n;
        }
        at = hole;
    }
    if (::ftruncate(out, size) != 0) {
        error = reasonOf(errno);
        return false;
    }
    return true;
}

}  // namespace

std::string makePrivateFolder(const std::string& prefix, std::string& error)
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = base && base[0] == '/' ? base : "/tmp";
    pattern += "/" + prefix + "XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!::mkdtemp(name.data())) {
        error = "cannot make a folder like " + pattern + ": " + reasonOf(errno);
        return {};
    }
    // Spelled without links, as the saves open every folder on the way without following one.
    char* real = ::realpath(name.data(), nullptr);
    if (!real) {
        error = "cannot find " + std::string(name.data()) + ": " + reasonOf(errno);
        ::rmdir(name.data());
        return {};
    }
    std::string path = real;
    std::free(real);
    return path;
}

bool copyPlainFiles(const std::string& from, const std::string& to, long long dataLimit, std::string& error)
{
    const int source = ::open(from.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (source < 0) return true;
    struct stat folderInfo{};
    const int listed = ::dup(source);
    DIR* listing = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (!listing || ::fstat(source, &folderInfo) != 0 || ::mkdir(to.c_str(), 0700) != 0) {
        error = "cannot copy " + from + " to " + to + ": " + reasonOf(errno);
        if (listing) ::closedir(listing);
        else if (listed >= 0) ::close(listed);
        ::close(source);
        return false;
    }
    const int target = ::open(to.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    long long budget = dataLimit;
    bool ok = target >= 0;
    if (!ok) error = "cannot open " + to + ": " + reasonOf(errno);
    while (ok) {
        errno = 0;
        const dirent* entry = ::readdir(listing);
        if (!entry) {
            if (errno != 0) {
                error = "cannot read " + from + ": " + reasonOf(errno);
                ok = false;
            }
            break;
        }
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        // Not blocking on a named pipe, not following a link: what is not a plain file stays out.
        const int in = ::openat(source, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (in < 0) continue;
        struct stat info{};
        if (::fstat(in, &info) != 0 || !S_ISREG(info.st_mode)) {
            ::close(in);
            continue;
        }
        const int out = ::openat(target, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                 info.st_mode & 0777);
        std::string why;
        if (out < 0) {
            why = reasonOf(errno);
            ok = false;
        } else {
            ok = copyData(in, out, info.st_size, budget, why);
            if (::close(out) != 0 && ok) {
                why = reasonOf(errno);
                ok = false;
            }
        }
        ::close(in);
        if (!ok) error = "cannot copy " + from + "/" + name + " to " + to + ": " + why;
    }
    ::closedir(listing);
    // A save folder the player made read-only stays read-only in the copy.
    if (ok && ::fchmod(target, folderInfo.st_mode & 0777) != 0) {
        error = "cannot copy the permissions of " + from + ": " + reasonOf(errno);
        ok = false;
    }
    if (target >= 0) ::close(target);
    ::close(source);
    return ok;
}

void removePrivateFolder(const std::string& path)
{
    if (path.empty()) return;
    // A folder copied read-only must be writable again for its files to go.
    std::error_code ignored;
    ::chmod(path.c_str(), 0700);
    namespace fs = std::filesystem;
    for (fs::directory_iterator entry(path, ignored); !ignored && entry != fs::directory_iterator();
         entry.increment(ignored)) {
        std::error_code kind;
        if (fs::is_directory(entry->symlink_status(kind))) ::chmod(entry->path().c_str(), 0700);
    }
    ignored.clear();
    std::filesystem::remove_all(path, ignored);
}
