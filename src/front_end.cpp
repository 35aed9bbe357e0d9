#include "front_end.h"

#include "command_line.h"
#include "convergence_plot.h"
#include "iterative_solver.h"
#include "linear_system.h"
#include "svg_plot.h"
#include "system_file.h"

#include <array>
#include <cstring>
#include <optional>
#include <string>

namespace {

// Reads a whole path line: up to FILE_PATH_CAPACITY bytes, leading blanks included; the rest
// of the line is thrown away. Nothing at the end of input, on an empty line or on a line that
// starts with a NUL.
std::optional<std::string> readPathLine(const Console& console)
{
    static_assert(FILE_PATH_CAPACITY == 4096, "the width of the conversion below");
    std::array<char, FILE_PATH_CAPACITY + 1> filePath{};
    std::fflush(console.out);
    if (std::fscanf(console.in, "%4096[^\n]", filePath.data()) != 1 || filePath[0] == '\0')
        return std::nullopt;
    flushStdin(console);
    return std::string(filePath.data());
}

void showSystem(const Matrix& matrix, const Vector& b, const Vector& x, std::FILE* out)
{
    std::fputs("Data successfully loaded\nMatrix A:\n", out);
    printMatrix(matrix, out);
    std::fputs("Vector b:\n", out);
    printVector(b, out);
    std::fputs("Vector x:\n", out);
    printVector(x, out);
}

// Nothing at the end of input. A line feed or NUL chooses Jacobi; any other character but a
// digit of the menu is refused on its own, so "ab1" refuses twice, then chooses Gauss-Seidel.
std::optional<Method> readMethod(const Console& console)
{
    std::fputs("Please enter the algorithm to use:\n\t0: Jacobi (default)\n\t1: Gauss-Seidel\n",
               console.out);
    while (true) {
        const int c = readChar(console);
        if (c == EOF)
            return std::nullopt;
        if (c == '0' || c == '1')
            return static_cast<Method>(c - '0'); // the rest of the line stays unread
        if (c == '\n' || c == '\0') {
            std::fputs("Defaulting to Jacobi\n", console.out);
            return JACOBI;
        }
        reportError(console, "Please enter 0, 1 or leave empty to exit!\n");
    }
}

// Nothing at the end of input; a line that holds no number is thrown away and asked again.
std::optional<double> readPrecision(const Console& console)
{
    std::fputs("Please enter the precision to use:\n", console.out);
    while (true) {
        double e = 0;
        std::fflush(console.out);
        const int converted = std::fscanf(console.in, "%lf", &e);
        if (converted == EOF)
            return std::nullopt;
        if (converted == 1)
            return e;
        flushStdin(console);
        reportError(console, "Invalid input - please enter a valid floating point number!\n");
    }
}

void reportSolveFailure(SolveFailure failure, const Console& console)
{
    if (failure == SolveFailure::NO_CONVERGENCE)
        reportError(console, "Failed to run the algorithm!\nNo convergence within %i sweeps\n",
                    MAX_SWEEPS);
    else
        reportError(console, "Failed to run the algorithm!\n"
                             "The iteration produced a value that is not a finite number\n");
}

// Draws the run into `plotFile`; false, with the diagnostic written, when it cannot be written.
bool writePlot(const std::string& plotFile, Method method, const SolveResult& result, double e,
               const Console& console)
{
    const int error =
        writeTextFile(plotFile.c_str(), drawSvg(makeConvergencePlot(method, result, e)));
    if (error != 0)
        reportError(console, "Failed to write the plot \"%s\": %s\n", plotFile.c_str(),
                    std::strerror(error));
    return error == 0;
}

// Asks for the method and the precision, solves, shows the result and draws the run when asked
// to. Answers the exit code: 100 when the solver found no result, 1 when the picture could not
// be written, otherwise 0 (end of input at a prompt included).
int runSolverDialogue(const Matrix& matrix, const Vector& b, const Vector& x,
                      const std::optional<std::string>& plotFile, const Console& console)
{
    const std::optional<Method> algorithm = readMethod(console);
    if (!algorithm)
        return 0;
    const std::optional<double> e = readPrecision(console);
    if (!e)
        return 0;

    const SolveResult result = solve(*algorithm, matrix, b, x, *e, console.out);
    int returnCode = 0;
    if (result.failure) {
        reportSolveFailure(*result.failure, console);
        returnCode = 100;
    } else {
        std::fputs("Result:\n", console.out);
        printVector(result.history.back(), console.out);
    }
    if (plotFile && !writePlot(*plotFile, *algorithm, result, *e, console))
        returnCode = 1;
    return returnCode;
}

// Loads the system, asking for another path after every failed attempt; false when the user
// gives up.
bool loadWithRetries(std::string filePath, Matrix& matrix, Vector& b, Vector& x,
                     const Console& console)
{
    while (!load(filePath.c_str(), matrix, b, x, console)) {
        reportError(
            console,
            "Failed to load data from file.\nEnter new file path or leave empty to exit.\n");
        std::optional<std::string> typed = readPathLine(console);
        if (!typed)
            return false;
        filePath = std::move(*typed);
    }
    return true;
}

} // namespace

int runConsole(int argc, const char* const* argv, const Console& console)
{
    const CommandLine commandLine = parseCommandLine(argc, argv);
    switch (commandLine.action) {
    case CommandLine::Action::HELP:
        writeUsage(console.out);
        return 0;
    case CommandLine::Action::VERSION:
        writeVersion(console.out);
        return 0;
    case CommandLine::Action::USAGE_ERROR:
        writeUsageError(console.err);
        return 2;
    case CommandLine::Action::RUN:
        break;
    }

    std::string filePath;
    if (commandLine.path) {
        filePath = *commandLine.path;
        if (filePath.size() > FILE_PATH_CAPACITY)
            filePath.resize(FILE_PATH_CAPACITY);
    } else {
        std::fputs("Please enter the path of the file you'd like to open\n", console.out);
        std::optional<std::string> typed = readPathLine(console);
        if (!typed) {
            std::fflush(console.out);
            return 0; // nothing was started, so there is nothing to report
        }
        filePath = std::move(*typed);
    }

    Matrix matrix = createMatrix();
    Vector b = createVector();
    Vector x = createVector();
    int returnCode = 0;

    if (loadWithRetries(std::move(filePath), matrix, b, x, console)) {
        showSystem(matrix, b, x, console.out);
        returnCode = runSolverDialogue(matrix, b, x, commandLine.plotFile, console);
    }

    freeMatrix(matrix);
    freeVector(b);
    freeVector(x);
    std::fprintf(console.out, "\nReturning with code %i\n", returnCode);
    std::fflush(console.out);
    return returnCode;
}
