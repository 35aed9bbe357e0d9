#include "command_line.h"

#include "version.h"

#include <cstring>

namespace {

constexpr const char* PLOT_OPTION = "--plot";
constexpr const char* PLOT_OPTION_WITH_FILE = "--plot=";

} // namespace

CommandLine parseCommandLine(int argc, const char* const* argv)
{
    CommandLine commandLine;
    if (argc < 2)
        return commandLine;
    const std::string first = argv[1];
    if (first == "--help")
        commandLine.action = CommandLine::Action::HELP;
    else if (first == "--version")
        commandLine.action = CommandLine::Action::VERSION;
    else if (first == PLOT_OPTION || first.starts_with(PLOT_OPTION_WITH_FILE)) {
        const bool separate = first == PLOT_OPTION;
        if (separate && argc < 3) {
            commandLine.action = CommandLine::Action::USAGE_ERROR;
            return commandLine;
        }
        commandLine.plotFile =
            separate ? argv[2] : first.substr(std::strlen(PLOT_OPTION_WITH_FILE));
        const int pathIndex = separate ? 3 : 2;
        if (argc > pathIndex)
            commandLine.path = argv[pathIndex];
    } else
        commandLine.path = first;
    return commandLine;
}

void writeUsage(std::FILE* out)
{
    std::fputs("Usage: itersolve [FILE]\n"
               "  or:  itersolve --plot PLOT [FILE]\n"
               "  or:  itersolve --help\n"
               "  or:  itersolve --version\n"
               "Solve the square linear system A x = b held in FILE by the Jacobi or the\n"
               "Gauss-Seidel method, asking for the method and the precision on standard input\n"
               "and writing every iterate and the result. Without FILE, its path is asked for.\n"
               "\n"
               "FILE holds one row of the system per line: the row's coefficients of A, then its\n"
               "value of b, and optionally one more column, the initial guess (otherwise zero);\n"
               "for example the lines \"4 1 1\" and \"1 3 2\".\n"
               "\n"
               "      --plot PLOT  also draw the convergence as an SVG picture into the file PLOT\n"
               "                   (also written --plot=PLOT)\n"
               "      --help       display this help and exit\n"
               "      --version    output version information and exit\n"
               "\n"
               "Exit status:\n"
               "  0    the result was written, or the input ended\n"
               "  100  the iteration found no result\n"
               "  1    the output (or the picture) could not be written\n"
               "  2    --plot without its file\n"
               "\n"
               "Full documentation: man itersolve\n",
               out);
}

void writeVersion(std::FILE* out)
{
    std::fputs("itersolve " ITERSOLVE_VERSION "\n"
               "Copyright (c) 2026 The itersolve authors\n"
               "License MIT: <https://opensource.org/licenses/MIT>\n"
               "This is free software: you are free to change and redistribute it.\n"
               "There is NO WARRANTY, to the extent permitted by law.\n",
               out);
}

void writeUsageError(std::FILE* err)
{
    std::fputs("itersolve: option '--plot' requires an argument\n"
               "Try 'itersolve --help' for more information.\n",
               err);
}
