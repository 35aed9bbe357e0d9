#include "atomic_file.h"

#include "system_call.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A new file gets the permissions any newly created file would, not mkstemp's private ones.
int giveUsualPermissions(int fd)
{
    const mode_t mask = umask(0);
    umask(mask);
    return fchmod(fd, 0666 & ~mask) == 0 ? 0 : errno;
}

int writeAndClose(int fd, const std::string& text)
{
    int error = giveUsualPermissions(fd);
    if (error == 0)
        error = writeAll(fd, text.data(), text.size());
    if (error == 0 && fsync(fd) != 0 && errno != EINVAL) // EINVAL: a file system without fsync
        error = errno;
    if (close(fd) != 0 && error == 0 && errno != EINTR)
        error = errno;
    return error;
}

} // namespace

int replaceFile(const std::string& path, const std::string& text)
{
    // Hidden and beside the file, so that the rename stays within one file system; a name of
    // its own, since one made from the file's could exceed the longest name a folder allows.
    std::string name = folderOf(path) + "/.itersolve-XXXXXX";
    const int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return errno;
    int error = writeAndClose(fd, text);
    if (error == 0 && std::rename(name.c_str(), path.c_str()) != 0)
        error = errno;
    if (error != 0)
        unlink(name.c_str());
    return error;
}

int checkReplaceable(const std::string& path)
{
    struct stat folder {};
    if (stat(folderOf(path).c_str(), &folder) != 0)
        return errno;
    if (!S_ISDIR(folder.st_mode))
        return ENOTDIR;
    if (access(folderOf(path).c_str(), W_OK | X_OK) != 0)
        return errno;
    struct stat target {};
    if (stat(path.c_str(), &target) == 0 && S_ISDIR(target.st_mode))
        return EISDIR;
    return 0;
}
