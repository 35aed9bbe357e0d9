// Runs the real itersolve binary as a user or a script would.
#pragma once

#include <optional>
#include <string>
#include <sys/resource.h>
#include <vector>

struct RunResult {
    std::string out;
    std::string err;
    int status = -1;  // the exit status, or 128 + the signal that ended the program
    int killedBy = 0; // that signal, where one ended it: apart from an exit with 128 + it
};

// Runs the program with `arguments` (after the program's name) and `input` as standard input.
// With `merged`, standard error goes into the same file as standard output and `out` shows
// both in the order they were written. When the environment sets ITERSOLVE_TEST_WRAPPER, its
// words go before the program (for example a memory checker). When it sets
// ITERSOLVE_TEST_COUNTERPART, that other build of the program (another processor's, with its
// emulator) runs the same way and must answer the same; ITERSOLVE_TEST_COUNTERPART_NAME names
// it in the verdict each comparison prints.
RunResult runItersolve(const std::vector<std::string>& arguments, const std::string& input,
                       bool merged = false);

// The same with standard output written to `outputPath` (a device such as /dev/full), which
// is not read back: `out` stays empty.
RunResult runItersolveWritingTo(const std::string& outputPath,
                                const std::vector<std::string>& arguments,
                                const std::string& input);

// A resource limit, set in the program's own process just before it starts.
struct ResourceLimit {
    int resource; // RLIMIT_FSIZE, RLIMIT_AS, ...
    rlim_t bytes;
};

// How a run deviates from the plain one.
struct RunSetting {
    std::string inputPath = "";  // standard input from this file (a folder, say), not `input`
    std::string outputPath = ""; // standard output into this file, left there, not read back
    std::optional<ResourceLimit> limit = std::nullopt;
    bool inputClosed = false; // no standard input at all
    // Sent once standard output holds `signalAfter`, with standard input a pipe that stays open
    // and gives nothing, so that the program waits at its prompt; 0: none.
    int signal = 0;
    std::string signalAfter = "";
    std::optional<mode_t> umask = std::nullopt; // the program's umask, if not the test's own
};

RunResult runItersolveWith(const RunSetting& setting, const std::vector<std::string>& arguments,
                           const std::string& input);
