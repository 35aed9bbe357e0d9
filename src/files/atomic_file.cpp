#include "files/atomic_file.h"

#include "files/cleanup_on_signal.h"
#include "platform/retried_io.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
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
int problemWithTheName(int folder, const std::string& name, const std::string& path)
{
    const long longest = fpathconf(folder, _PC_NAME_MAX);
    if ((longest > 0 && name.size() > static_cast<std::size_t>(longest)) || path.size() >= PATH_MAX)
        return ENAMETOOLONG;
    struct stat target {};
    if (fstatat(folder, name.c_str(), &target, AT_SYMLINK_NOFOLLOW) != 0)
        return 0;
    struct stat followed {};
    if (S_ISDIR(target.st_mode) ||
        (fstatat(folder, name.c_str(), &followed, 0) == 0 && S_ISDIR(followed.st_mode)))
        return EISDIR;
    struct stat where {};
    const uid_t user = geteuid();
    if (fstat(folder, &where) == 0 && (where.st_mode & S_ISVTX) && user != 0 &&
        target.st_uid != user && where.st_uid != user)
        return EPERM; // only the file's or the folder's owner may replace it there
    return 0;
}

// The file's own owner, group and permissions where it is a file of its own, as far as the
// process may give them (the owner only where it may change owners, as root may); a new file's
// (or one in place of a link) are those any newly created file would get, not the temporary's
// private ones. The mode comes last: a change of owner clears the set-ID bits.
int givePermissions(int fd, int folder, const std::string& name)
{
    struct stat old {};
    if (fstatat(folder, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode)) {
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

// fsync, where the file system has it (EINVAL: one without).
int flushToDisk(int fd) { return fsync(fd) != 0 && errno != EINVAL ? errno : 0; }

// The text in the file with its permissions, and its write-back started (only a hint: a file
// system without it is flushed all the same).
int writeText(int fd, int folder, const std::string& name, const std::string& text)
{
    int error = givePermissions(fd, folder, name);
    if (error == 0)
        error = writeAll(fd, text.data(), text.size());
    if (error == 0)
        sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    return error;
}

// The new text on the disk before the rename, so that a power cut leaves the old file or the
// new one; the close before it too, so that a late error of a network file system is heard.
int flushAndClose(int fd, int error)
{
    if (error == 0)
        error = flushToDisk(fd);
    if (close(fd) != 0 && error == 0 && errno != EINTR)
        error = errno;
    return error;
}

} // namespace

PendingReplacement::PendingReplacement(std::string path)
    : path_(std::move(path)), name_(nameOf(path_))
{
    const std::string folder = folderOf(path_);
    folder_ = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder the user may write in but not read is held by its place alone, and cannot be
    // flushed by this process.
    if (folder_ < 0 && errno == EACCES)
        folder_ = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder_ < 0) {
        error_ = errno;
        return;
    }
    error_ = problemWithTheName(folder_, name_, path_);
    if (error_ != 0)
        return;
    // Hidden and beside the file, so that the rename stays within one file system; a name of its
    // own, since one made from the file's could exceed the longest name a folder allows.
    const SystemAnswer<int> made = makeFileRemovedOnSignal(folder_, ".itersolve-", temporary_);
    fd_ = made.value;
    if (!made) {
        error_ = made.error;
        temporary_.clear();
        // A folder that is there and yet has no such file to create (as in /proc) takes none; one
        // that was removed (a working folder deleted under the program) is no longer there.
        struct stat folder {};
        if (error_ == ENOENT && fstat(folder_, &folder) == 0 && folder.st_nlink > 0)
            error_ = EPERM;
    }
}

PendingReplacement::PendingReplacement(PendingReplacement&& other) noexcept
    : path_(std::move(other.path_)), name_(std::move(other.name_)),
      temporary_(std::exchange(other.temporary_, {})), folder_(std::exchange(other.folder_, -1)),
      fd_(std::exchange(other.fd_, -1)), error_(other.error_)
{
}

PendingReplacement::~PendingReplacement()
{
    discard();
    if (folder_ >= 0)
        close(folder_);
}

void PendingReplacement::discard()
{
    if (fd_ >= 0)
        close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) {
        unlinkat(folder_, temporary_.c_str(), 0);
        keepOnSignal(folder_, temporary_);
        temporary_.clear();
    }
}

void PendingReplacement::write(const std::string& text)
{
    if (error_ == 0 && fd_ >= 0)
        writeError_ = writeText(fd_, folder_, name_, text);
}

Errno PendingReplacement::commit()
{
    if (error_ != 0)
        return error_;
    int error = flushAndClose(std::exchange(fd_, -1), writeError_);
    if (error == 0 && renameat(folder_, temporary_.c_str(), folder_, name_.c_str()) != 0)
        error = errno;
    if (error == 0) {
        keepOnSignal(folder_, temporary_);
        temporary_.clear();
        error = flushToDisk(folder_); // the rename itself, on the disk
        if (error == EBADF)
            error = 0; // a folder held by its place alone
    }
    discard();
    return error;
}

} // namespace itersolve
