#include "files/atomic_file.h"

#include "files/cleanup_on_signal.h"
#include "platform/retried_io.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace itersolve {

namespace {

std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// What the rename at the end would meet, as far as it can be known now: a folder at the name, a
// name longer than the folder's file system takes, another user's file in a sticky folder.
int problemWithTheName(const std::string& path)
{
    const std::string folder = folderOf(path);
    const long longest = pathconf(folder.c_str(), _PC_NAME_MAX);
    if ((longest > 0 && nameOf(path).size() > static_cast<std::size_t>(longest)) ||
        path.size() >= PATH_MAX)
        return ENAMETOOLONG;
    struct stat target {};
    if (lstat(path.c_str(), &target) != 0)
        return 0;
    struct stat followed {};
    if (S_ISDIR(target.st_mode) ||
        (stat(path.c_str(), &followed) == 0 && S_ISDIR(followed.st_mode)))
        return EISDIR;
    struct stat where {};
    const uid_t user = geteuid();
    if (stat(folder.c_str(), &where) == 0 && (where.st_mode & S_ISVTX) && user != 0 &&
        target.st_uid != user && where.st_uid != user)
        return EPERM; // only the file's or the folder's owner may replace it there
    return 0;
}

// The file's own owner, group and permissions where it is a file of its own, as far as the
// process may give them (the owner only where it may change owners, as root may); a new file's
// (or one in place of a link) are those any newly created file would get, not mkstemp's private
// ones. The mode comes last: a change of owner clears the set-ID bits.
int givePermissions(int fd, const std::string& path)
{
    struct stat old {};
    if (lstat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        mode_t mode = old.st_mode & 07777;
        if (fchown(fd, old.st_uid, old.st_gid) != 0 &&
            fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0)
            mode &= 0777; // a group the user is not in: the user's own, and no set-group-ID bit
        return fchmod(fd, mode) == 0 ? 0 : errno;
    }
    const mode_t mask = umask(0);
    umask(mask);
    return fchmod(fd, 0666 & ~mask) == 0 ? 0 : errno;
}

// The new text on the disk before the rename, so that a power cut leaves the old file or the
// new one; the close before it too, so that a late error of a network file system is heard.
int writeAndClose(int fd, const std::string& path, const std::string& text)
{
    int error = givePermissions(fd, path);
    if (error == 0)
        error = writeAll(fd, text.data(), text.size());
    if (error == 0 && fsync(fd) != 0 && errno != EINVAL) // EINVAL: a file system without fsync
        error = errno;
    if (close(fd) != 0 && error == 0 && errno != EINTR)
        error = errno;
    return error;
}

} // namespace

PendingReplacement::PendingReplacement(std::string path) : path_(std::move(path))
{
    error_ = problemWithTheName(path_);
    if (error_ != 0)
        return;
    // Hidden and beside the file, so that the rename stays within one file system; a name of its
    // own, since one made from the file's could exceed the longest name a folder allows.
    temporary_ = folderOf(path_) + "/.itersolve-XXXXXX";
    const SystemAnswer<int> made = makeFileRemovedOnSignal(temporary_);
    fd_ = made.value;
    if (!made) {
        error_ = made.error;
        temporary_.clear();
        // A folder that is there and yet has no such file to create (as in /proc) takes none; one
        // that was removed (a working folder deleted under the program) is no longer there.
        struct stat folder {};
        if (error_ == ENOENT && stat(folderOf(path_).c_str(), &folder) == 0 &&
            S_ISDIR(folder.st_mode) && folder.st_nlink > 0)
            error_ = EPERM;
    }
}

PendingReplacement::PendingReplacement(PendingReplacement&& other) noexcept
    : path_(std::move(other.path_)), temporary_(std::exchange(other.temporary_, {})),
      fd_(std::exchange(other.fd_, -1)), error_(other.error_)
{
}

PendingReplacement::~PendingReplacement() { discard(); }

void PendingReplacement::discard()
{
    if (fd_ >= 0)
        close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) {
        unlink(temporary_.c_str());
        keepOnSignal(temporary_);
        temporary_.clear();
    }
}

Errno PendingReplacement::commit(const std::string& text)
{
    if (error_ != 0)
        return error_;
    int error = writeAndClose(std::exchange(fd_, -1), path_, text);
    if (error == 0 && std::rename(temporary_.c_str(), path_.c_str()) != 0)
        error = errno;
    if (error == 0) {
        keepOnSignal(temporary_);
        temporary_.clear();
    }
    discard();
    return error;
}

} // namespace itersolve
