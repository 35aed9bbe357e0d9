// Reading a large plain system's rows with a team's help: the file is read a block at a time,
// and while the next block comes in, the lines of the one before are read on any of the team's
// threads, each into its own row. Only the usual line is read so (see readUsualValues), each
// one whole; the first other line, and everything after it, is left to the line-by-line reader,
// which then finds the text as it would have left it itself.
#pragma once

#include "platform/engine.h"
#include "reading/file_text.h"
#include "records/linear_system.h"

namespace itersolve {

// Whether the file may be read with a team: a regular file, which can be read ahead of the
// reader without waiting for a writer that may never come.
bool readsRowsWellTogether(const FileText& text);

// Reads rows `first` to `rows` - 1 of `matrix` from `text` while their lines are usual ones with
// as many values as a row holds, and answers the first row it did not read: `rows` when all
// were, otherwise the row of the first line that is not such a line, or that the blocks could
// not hold, the text then standing at the start of that line. The engine's team reads them;
// without one, none is read (`first` is answered).
int readRowsTogether(FileText& text, Matrix& matrix, int first, int rows, Engine& engine);

} // namespace itersolve
