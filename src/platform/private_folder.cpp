// A private temporary folder and a copy of plain files into it, for the replay runner's slots.
// Called by the replay runner (game/replay.cpp) only.
#include "platform/private_folder.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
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

// The file in a private folder that its owner holds a lock on while it lives.
constexpr const char* OWNER_FILE = ".owner";
// Deeper than any private folder goes (the folder, its "save", the slots).
constexpr int MAX_REMOVED_DEPTH = 16;

std::string temporaryBase()
{
    const char* base = std::getenv("TMPDIR");
    return base && base[0] == '/' ? base : "/tmp";
}

// The owner's process id from what follows the prefix in a private folder's name: digits, "-"
// and six characters, as makePrivateFolder names it. False for any other name.
bool ownerOf(const std::string& rest, long& owner)
{
    const size_t dash = rest.find('-');
    if (dash == 0 || dash == std::string::npos || dash > 10 || rest.size() != dash + 7) return false;
    owner = 0;
    for (size_t i = 0; i < dash; ++i) {
        if (rest[i] < '0' || rest[i] > '9') return false;
        owner = owner * 10 + (rest[i] - '0');
    }
    return owner > 0;
}

// Removes the entry name of the open folder parent and, when it is a folder, all it holds,
// through descriptors only: a link is removed as a link, never followed, and a folder swapped for
// a link on the way is not entered.
void removeTree(int parent, const std::string& name, int depth)
{
    if (::unlinkat(parent, name.c_str(), 0) == 0 || (errno != EISDIR && errno != EPERM)) return;
    const int folder = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) return;
    // A folder copied read-only must be writable again for its files to go.
    ::fchmod(folder, 0700);
    const int listed = depth < MAX_REMOVED_DEPTH ? ::dup(folder) : -1;
    if (DIR* listing = listed >= 0 ? ::fdopendir(listed) : nullptr) {
        std::vector<std::string> names;
        while (const dirent* entry = ::readdir(listing))
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names.push_back(entry->d_name);
        ::closedir(listing);
        for (const std::string& inner : names) removeTree(folder, inner, depth + 1);
    } else if (listed >= 0) {
        ::close(listed);
    }
    ::close(folder);
    ::unlinkat(parent, name.c_str(), AT_REMOVEDIR);
}

}  // namespace

bool makePrivateFolder(const std::string& prefix, PrivateFolder& folder, std::string& error)
{
    folder = PrivateFolder{};
    std::string pattern = temporaryBase() + "/" + prefix + std::to_string(::getpid()) + "-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!::mkdtemp(name.data())) {
        error = "cannot make a folder like " + pattern + ": " + reasonOf(errno);
        return false;
    }
    // Spelled without links, as the saves open every folder on the way without following one.
    char* real = ::realpath(name.data(), nullptr);
    if (!real) {
        error = "cannot find " + std::string(name.data()) + ": " + reasonOf(errno);
        ::rmdir(name.data());
        return false;
    }
    folder.path = real;
    std::free(real);
    // The owner's mark: a lock that lasts as long as this process (or a child it forked) does.
    const int inside = ::open(folder.path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    folder.lockFd = inside < 0 ? -1
                               : ::openat(inside, OWNER_FILE, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (inside >= 0) ::close(inside);
    if (folder.lockFd < 0 || ::flock(folder.lockFd, LOCK_EX | LOCK_NB) != 0) {
        error = "cannot mark " + folder.path + " as this replay's: " + reasonOf(errno);
        removePrivateFolder(folder);
        return false;
    }
    return true;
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

void removePrivateFolder(PrivateFolder& folder)
{
    if (!folder.path.empty()) {
        const size_t slash = folder.path.find_last_of('/');
        const std::string parent = slash == 0 ? "/" : folder.path.substr(0, slash);
        const int base = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (base >= 0) {
            removeTree(base, folder.path.substr(slash + 1), 0);
            ::close(base);
        }
    }
    // The lock goes last: until the folder is gone, no other replay takes it for a stale one.
    if (folder.lockFd >= 0) ::close(folder.lockFd);
    folder = PrivateFolder{};
}

void removeStalePrivateFolders(const std::string& prefix)
{
    const std::string base = temporaryBase();
    const int folder = ::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return;
    const int listed = ::dup(folder);
    DIR* listing = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (!listing) {
        if (listed >= 0) ::close(listed);
        ::close(folder);
        return;
    }
    std::vector<std::string> candidates;  // the names makePrivateFolder makes, owned or not
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        long owner = 0;
        if (name.rfind(prefix, 0) == 0 && ownerOf(name.substr(prefix.size()), owner)) candidates.push_back(name);
    }
    ::closedir(listing);
    for (const std::string& name : candidates) {
        // Only a folder of this user's, never a link to one.
        struct stat info{};
        if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(info.st_mode) ||
            info.st_uid != ::geteuid())
            continue;
        long owner = 0;
        ownerOf(name.substr(prefix.size()), owner);
        // The process named in the folder's name still runs (or its number was given again): it
        // may be making its folder, so the folder stays.
        if (owner == ::getpid() || ::kill(static_cast<pid_t>(owner), 0) == 0 || errno != ESRCH) continue;
        const int inside = ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (inside < 0) continue;
        // A child the owner forked may hold its lock still; while the lock is held the folder stays.
        const int lock = ::openat(inside, OWNER_FILE, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        ::close(inside);
        if (lock < 0 && errno != ENOENT) continue;
        if (lock >= 0 && ::flock(lock, LOCK_EX | LOCK_NB) != 0) {
            ::close(lock);
            continue;
        }
        removeTree(folder, name, 0);
        if (lock >= 0) ::close(lock);
    }
    ::close(folder);
}
