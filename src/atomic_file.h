// Writing a whole file so that readers see either the old file or the complete new one.
#pragma once

#include <string>

// Writes `text` into a new file in the folder of `path`, flushes it to the disk and renames it
// onto `path`. A link at `path` is replaced, not followed. When anything fails, the new file is
// removed and whatever `path` held stays as it was. Answers 0, or the errno of what failed.
int replaceFile(const std::string& path, const std::string& text);

// Whether a file could be put at `path` by replaceFile: its folder exists, is a folder and can
// be written, and `path` itself is not a folder. Answers 0, or the errno that says why not.
int checkReplaceable(const std::string& path);
