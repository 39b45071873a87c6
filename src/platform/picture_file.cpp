// A picture written beside its target under a name of its own and renamed over it once whole and
// synced, as the save files are. Called by the screenshots, the replay runner and the preview.
#include "platform/picture_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/file_replace.hpp"
#include "platform/surfaces.hpp"

namespace {

// Tries at a temporary name before giving up: another writer of the same name in the same
// instant takes the next number.
constexpr int TEMPORARY_TRIES = 100;

std::string reasonOf(int error)
{
    if (error == ELOOP) return "a folder on the way is a link (or no folder)";
    return std::strerror(error);
}

// Opens the folder that holds path; leaf receives the last part. -1 with errno set.
int openPictureFolder(const std::string& path, int rules, std::string& leaf)
{
    const size_t slash = path.find_last_of('/');
    leaf = slash == std::string::npos ? path : path.substr(slash + 1);
    if (leaf.empty() || leaf == "." || leaf == "..") {
        errno = EISDIR;
        return -1;
    }
    if (rules & PICTURE_NO_LINKS) {
        std::string ignored;
        const int fd = openFolderWithoutLinks(path, ignored);
        // A link where a folder should be is refused as "no folder" by the system.
        if (fd < 0 && errno == ENOTDIR) errno = ELOOP;
        if (fd >= 0) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        return fd;
    }
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// Empty when leaf in folder may become the picture; mode receives the permission bits it keeps.
// Otherwise the reason, with errno set (EEXIST for a taken name under PICTURE_NEW_ONLY).
std::string targetProblem(int folder, const std::string& leaf, int rules, mode_t& mode)
{
    mode = 0644;
    struct stat existing{};
    if (::fstatat(folder, leaf.c_str(), &existing, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? std::string() : reasonOf(errno);
    errno = EEXIST;
    if (rules & PICTURE_NEW_ONLY) return reasonOf(EEXIST);
    errno = EINVAL;
    if (!S_ISREG(existing.st_mode)) return S_ISLNK(existing.st_mode) ? "a link, not a plain file" : "not a plain file";
    // A picture the player made read-only stays as it is, as it did when it was written in place.
    if (::faccessat(folder, leaf.c_str(), W_OK, 0) != 0) return reasonOf(errno);
    mode = existing.st_mode & 07777;
    return {};
}

// Puts the whole temporary file at the name: over what is there, or only where nothing is.
bool placeAt(int folder, const std::string& temporary, const std::string& leaf, int rules)
{
    if (!(rules & PICTURE_NEW_ONLY)) return ::renameat(folder, temporary.c_str(), folder, leaf.c_str()) == 0;
    // A second name fails where anything stands, at once: no name is ever written over.
    if (::linkat(folder, temporary.c_str(), folder, leaf.c_str(), 0) == 0) {
        ::unlinkat(folder, temporary.c_str(), 0);
        return true;
    }
    if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS) return false;
    // A file system without second names: the name was free a moment ago.
    struct stat existing{};
    if (::fstatat(folder, leaf.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::renameat(folder, temporary.c_str(), folder, leaf.c_str()) == 0;
}

}  // namespace

std::string pictureTargetProblem(const std::string& path, int rules)
{
    std::string leaf;
    const int folder = openPictureFolder(path, rules, leaf);
    if (folder < 0) {
        const int why = errno;
        const std::string problem = leaf.empty() || leaf == "." || leaf == ".." ? "no file name" : reasonOf(why);
        errno = why;
        return problem;
    }
    mode_t mode = 0;
    const std::string problem = targetProblem(folder, leaf, rules, mode);
    const int why = errno;
    ::close(folder);
    errno = why;
    return problem;
}

bool writePictureFile(SDL_Surface* surface, const std::string& path, int rules, std::string& error)
{
    if (!surface) {
        error = "no picture";
        return false;
    }
    std::string leaf;
    const int folder = openPictureFolder(path, rules, leaf);
    if (folder < 0) {
        const int why = errno;
        error = leaf.empty() || leaf == "." || leaf == ".." ? "no file name" : reasonOf(why);
        errno = why;
        return false;
    }
    mode_t mode = 0;
    error = targetProblem(folder, leaf, rules, mode);
    if (!error.empty()) {
        const int why = errno;
        ::close(folder);
        errno = why;
        return false;
    }
    // A hidden name of this process's own, created afresh: never a file anybody else has open.
    static unsigned long serial = 0;
    std::string temporary;
    int fd = -1;
    for (int tries = 0; fd < 0 && tries < TEMPORARY_TRIES; ++tries) {
        temporary = "." + leaf + "." + std::to_string(::getpid()) + "-" + std::to_string(++serial) + ".tmp";
        fd = ::openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                      mode);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        const int why = errno;
        error = reasonOf(why);
        ::close(folder);
        errno = why;
        return false;
    }
    bool ok = writeBmpTo(surface, fd) && ::fsync(fd) == 0;
    int why = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        why = errno;
    }
    if (ok && !placeAt(folder, temporary, leaf, rules)) {
        ok = false;
        why = errno;
    }
    if (ok) ::fsync(folder);
    else ::unlinkat(folder, temporary.c_str(), 0);
    ::close(folder);
    if (!ok) error = reasonOf(why);
    errno = why;
    return ok;
}
