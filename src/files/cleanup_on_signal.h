// Files that a signal must not leave behind: the temporaries of the files being replaced. A
// signal that ends the program (SIGINT, SIGTERM, SIGHUP, SIGPIPE) first removes every file named
// here, then ends it as that signal would, so that the parent still sees the signal.
#pragma once

#include "platform/retried_io.h"

#include <string>

namespace itersolve {

// Makes a new file from `nameTemplate` as mkostemp does (its last six characters XXXXXX become
// the name's own), and names it for removal should a signal end the program, with the signals
// held in between so that none can leave it behind. Answers the open descriptor, or the errno
// that tells why there is none (ENAMETOOLONG, too, when there is no room to name it). The
// handlers are installed with the first file.
SystemAnswer<int> makeFileRemovedOnSignal(std::string& nameTemplate);

// Takes `path` back: the file was renamed or removed, and a signal must not touch that name.
void keepOnSignal(const std::string& path);

} // namespace itersolve
