// Runs the real itersolve binary as a user or a script would.
#pragma once

#include <string>
#include <vector>

struct RunResult {
    std::string out;
    std::string err;
    int status = -1;
};

// Runs the program with `arguments` (after the program's name) and `input` as standard input.
// With `merged`, standard error goes into the same file as standard output and `out` shows
// both in the order they were written. When the environment sets ITERSOLVE_TEST_WRAPPER, its
// words go before the program (for example a memory checker).
RunResult runItersolve(const std::vector<std::string>& arguments, const std::string& input,
                       bool merged = false);

// The same with standard output written to `outputPath` (a device such as /dev/full), which
// is not read back: `out` stays empty.
RunResult runItersolveWritingTo(const std::string& outputPath,
                                const std::vector<std::string>& arguments,
                                const std::string& input);
