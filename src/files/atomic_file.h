// Replacing a whole file so that readers see either the old file or the complete new one, and
// nothing is left behind whatever happens in between.
#pragma once

#include "platform/retried_io.h"

#include <string>

namespace itersolve {

// A file about to be replaced. Its temporary is made in the file's folder at once, so that
// whatever keeps a file from being put there (a missing or read-only folder, a name too long, a
// file system that takes none, another user's file in a sticky folder) is known before anything
// else happens. write() puts the new text into it and starts its write-back, so that several
// files' write-back can overlap; commit() then flushes it to the disk, closes it,
// renames it onto the file and flushes the folder, so that the rename lasts through a power cut;
// the file then keeps its permissions and, where the process may set them, its owner and group
// (a new file gets 0666 less the umask). A link at the name is replaced, not followed. The folder
// is held open from the start and every step works in it, so that a folder moved or replaced by
// a link meanwhile cannot take the file elsewhere. Without a commit that succeeds the temporary
// is removed, also when a signal ends the program, and whatever the name held stays as it was.
class PendingReplacement {
  public:
    explicit PendingReplacement(std::string path);
    ~PendingReplacement();
    PendingReplacement(PendingReplacement&& other) noexcept;
    PendingReplacement& operator=(PendingReplacement&&) = delete;
    PendingReplacement(const PendingReplacement&) = delete;
    PendingReplacement& operator=(const PendingReplacement&) = delete;

    // 0 when the file can be replaced, or the errno that says why not.
    Errno error() const { return error_; }

    // A failed write leaves its error for commit() to answer.
    void write(const std::string& text);
    // Answers 0, or the errno of what failed (the write's included); the temporary is gone
    // either way.
    Errno commit();

  private:
    void discard();

    std::string path_;
    std::string name_;      // in the folder
    std::string temporary_; // its name in the folder; empty once renamed or removed
    int folder_ = -1;
    int fd_ = -1;
    Errno error_ = 0;
    Errno writeError_ = 0;
};

} // namespace itersolve
