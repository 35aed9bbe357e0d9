/*
 * Turns the arguments into a CommandLine value and holds the texts the program prints about
 * itself. parseCommandLine walks the arguments once from left to right and returns early for help,
 * version or a --plot without its file. The picture's name is checked after the loop, so the last
 * --plot is the one that counts. Parsing prints nothing: usageError puts the problem's text into
 * the value it returns, and writeUsageError prints it later.
 */
#include "command_line.h"

#include "version.h"

#include <cctype>
#include <cstring>
#include <string_view>
#include <utility>

namespace {

constexpr const char* PLOT_OPTION = "--plot";
// The '=' belongs to the constant, so "--plots" matches neither form and is taken as a path.
constexpr const char* PLOT_OPTION_WITH_FILE = "--plot=";

// The picture is an SVG image, and a name that says otherwise is most likely a slip (the
// system file's name given in its place, say), which would cost the user that file.
bool namesAnSvgFile(const std::string& name)
{
    // Must stay in lower case, since only the name's characters are lowered before the comparison.
    constexpr std::string_view SUFFIX = ".svg";
    // The sizes are unsigned: for a shorter name the subtraction below would wrap round and substr
    // would throw.
    if (name.size() < SUFFIX.size())
        return false;
    const std::string_view end = std::string_view(name).substr(name.size() - SUFFIX.size());
    // std::tolower needs a value that fits an unsigned char, and a plain char may be negative for
    // a non-ASCII byte. "a.SVG" passes; "a.txt" fails at the second character, 't' against 's'.
    for (std::size_t i = 0; i < SUFFIX.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(end[i])) != SUFFIX[i])
            return false;
    return true;
}

// Starts from a fresh CommandLine, so a path or picture collected before the problem is dropped.
CommandLine usageError(std::string problem)
{
    CommandLine commandLine;
    commandLine.action = CommandLine::Action::USAGE_ERROR;
    commandLine.usageError = std::move(problem);
    return commandLine;
}

} // namespace

// The options count wherever they stand, as getopt's would: --help and --version as soon as they
// are met, --plot takes the next argument as its file whatever it looks like, and a later --plot
// replaces an earlier one.
CommandLine parseCommandLine(int argc, const char* const* argv)
{
    CommandLine commandLine;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--help" || argument == "--version") {
            // Later arguments stay unread: "--help --plot" shows the help, whereas "--plot --help"
            // takes "--help" as the picture's name and ends as a usage error.
            commandLine.action =
                argument == "--help" ? CommandLine::Action::HELP : CommandLine::Action::VERSION;
            return commandLine;
        }
        if (argument == PLOT_OPTION) {
            if (i + 1 == argc)
                return usageError("option '--plot' requires an argument");
            // Advancing i here keeps the loop from reading the file's name again as an option or
            // as the path.
            commandLine.plotFile = argv[++i];
        } else if (argument.starts_with(PLOT_OPTION_WITH_FILE))
            commandLine.plotFile = argument.substr(std::strlen(PLOT_OPTION_WITH_FILE));
        else if (!commandLine.path)
            commandLine.path = argument;
    }
    // "--plot=" stores an empty name, which is present but too short for the suffix, so it is
    // refused here too.
    if (commandLine.plotFile && !namesAnSvgFile(*commandLine.plotFile))
        return usageError("the picture's name must end in .svg: '" + *commandLine.plotFile + "'");
    return commandLine;
}

void writeUsage(std::FILE* out)
{
    std::fputs("Usage: itersolve [FILE]\n"
               "  or:  itersolve --plot PICTURE.svg [FILE]\n"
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
               "Options count in any position; the first other argument is FILE, and any\n"
               "further ones are ignored.\n"
               "      --plot PICTURE.svg  also draw the convergence as an SVG picture into\n"
               "                          PICTURE.svg, replaced as a whole, never the system\n"
               "                          file or an output (also --plot=PICTURE.svg)\n"
               "      --help              display this help and exit\n"
               "      --version           output version information and exit\n"
               "\n"
               "Exit status:\n"
               "  0    the result was written, or the input ended at the first path prompt,\n"
               "       the method prompt or the precision prompt\n"
               "  100  the iteration found no result\n"
               "  1    no system was loaded (the user gave up), the output or the picture could\n"
               "       not be written, standard input could not be read, or memory ran out\n"
               "  2    a usage error: --plot without its file, or a name not ending in .svg\n"
               "\n"
               "Full documentation: man itersolve\n",
               out);
}

void writeVersion(std::FILE* out)
{
    // The version is joined to its neighbours at compile time, so ITERSOLVE_VERSION has to be a
    // string literal.
    std::fputs("itersolve " ITERSOLVE_VERSION "\n"
               "Copyright (c) 2026 The itersolve authors\n"
               "License MIT: <https://opensource.org/licenses/MIT>\n"
               "This is free software: you are free to change and redistribute it.\n"
               "There is NO WARRANTY, to the extent permitted by law.\n",
               out);
}

void writeUsageError(const CommandLine& commandLine, std::FILE* err)
{
    // The problem can quote a name the user typed; as an argument of %s, a '%' in it is printed as
    // it stands.
    std::fprintf(err, "itersolve: %s\nTry 'itersolve --help' for more information.\n",
                 commandLine.usageError.c_str());
}
