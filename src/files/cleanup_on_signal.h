// Files that a signal must not leave behind: the temporaries of the files being replaced. A
// signal whose default action ends the program first removes every file named here, then ends
// it as that signal would, so that the parent still sees the signal. The files are named by
// their folder, held open, and their name in it, so that a folder moved or replaced meanwhile
// cannot turn the removal onto another file.
#pragma once

#include "platform/retried_io.h"

#include <string>

namespace itersolve {

// Makes a new file in the folder open as `folder`, named `prefix` and six characters of its
// own (as mkostemp would), only for its owner to read and write, and names it for removal should
// a signal end the program, with the signals held in between so that none can leave it behind.
// Answers the open descriptor and puts the name into `name`, or answers the errno that tells why
// there is none (ENAMETOOLONG, too, when there is no room to name it). The handlers are
// installed with the first file, over every signal that the caller left at its default.
SystemAnswer<int> makeFileRemovedOnSignal(int folder, const std::string& prefix, std::string& name);

// Takes the file back: it was renamed or removed, and a signal must not touch that name.
void keepOnSignal(int folder, const std::string& name);

} // namespace itersolve
