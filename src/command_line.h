// The command line: the options, each recognised only as the exact first argument, and the
// path of the system file. Any other first argument is the path, so a file named "-x" or
// "--foo" still opens; arguments after the path are ignored.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

struct CommandLine {
    enum class Action { RUN, HELP, VERSION, USAGE_ERROR };
    Action action = Action::RUN;
    std::optional<std::string> path;     // none: the path is asked for
    std::optional<std::string> plotFile; // where --plot writes the picture of the convergence
};

CommandLine parseCommandLine(int argc, const char* const* argv);

// What --help and --version write to standard output.
void writeUsage(std::FILE* out);
void writeVersion(std::FILE* out);

// The diagnostic for a command line that cannot be run: --plot without its file.
void writeUsageError(std::FILE* err);
