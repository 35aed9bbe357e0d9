// Which file a name or an open descriptor stands for: two names are one file when they share
// device and inode, however they are written (hard links and symbolic links included).
#pragma once

#include <optional>
#include <string>
#include <sys/types.h>

namespace itersolve {

struct FileIdentity {
    dev_t device;
    ino_t inode;

    bool operator==(const FileIdentity&) const = default;
};

// None when there is no such file (or it cannot be looked at).
std::optional<FileIdentity> identityOfPath(const std::string& path);
std::optional<FileIdentity> identityOfDescriptor(int fd);

} // namespace itersolve
