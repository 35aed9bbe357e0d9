// The exit statuses of the program, which scripts tell apart.
#pragma once

namespace itersolve {

enum class ExitStatus {
    SUCCESS = 0,     // the result was written, or the input ended at a prompt
    FAILURE = 1,     // nothing was solved, or something could not be read or written
    USAGE_ERROR = 2, // the command line cannot be run
    NO_RESULT = 100, // the iteration found no result
};

constexpr int exitCode(ExitStatus status) { return static_cast<int>(status); }

} // namespace itersolve
