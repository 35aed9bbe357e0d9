/*
 * Reduces a path or an open descriptor to its device and inode, so both kinds can be compared.
 */
#include "files/file_identity.h"

#include <sys/stat.h>

namespace itersolve {

std::optional<FileIdentity> identityOfPath(const std::string& path)
{
    struct stat status {};
    // Follows links, so a dangling one gives nothing.
    if (stat(path.c_str(), &status) != 0)
        return std::nullopt;
    return FileIdentity{status.st_dev, status.st_ino};
}

std::optional<FileIdentity> identityOfDescriptor(int fd)
{
    struct stat status {};
    // Fails on a closed descriptor; two empty answers compare equal, so test one first.
    if (fstat(fd, &status) != 0)
        return std::nullopt;
    return FileIdentity{status.st_dev, status.st_ino};
}

} // namespace itersolve
