#include "front_end.h"

#include "atomic_file.h"
#include "command_line.h"
#include "convergence_plot.h"
#include "exit_status.h"
#include "file_identity.h"
#include "iterative_solver.h"
#include "linear_system.h"
#include "prompt_input.h"
#include "svg_plot.h"
#include "system_file.h"

#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <unistd.h>

namespace {

// After the input ended at a prompt: writes the reason when that was a read that failed, and
// answers whether it was.
bool reportInputFailure(const Console& console)
{
    if (console.inputError != 0)
        reportError(console, "Failed to read standard input: %s\n",
                    std::strerror(console.inputError));
    return console.inputError != 0;
}

// The exit status after the input ended at a prompt: success, unless reading failed.
ExitStatus endOfInput(const Console& console)
{
    return reportInputFailure(console) ? ExitStatus::FAILURE : ExitStatus::SUCCESS;
}

// Reads a whole path line: up to FILE_PATH_CAPACITY bytes, leading blanks included; the rest
// of the line is thrown away. Nothing at the end of input, on an empty line or on a line that
// starts with a NUL.
std::optional<std::string> readPathLine(const Console& console)
{
    static_assert(FILE_PATH_CAPACITY == 4096, "the width of the conversion below");
    std::array<char, FILE_PATH_CAPACITY + 1> filePath{};
    if (scanInput(console, "%4096[^\n]", filePath.data()) != 1 || filePath[0] == '\0')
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
    std::fprintf(console.out, "Please enter the algorithm to use:\n%s", methodMenu().c_str());
    while (true) {
        const int c = readChar(console);
        if (c == EOF)
            return std::nullopt;
        if (const std::optional<Method> chosen = methodOfMenuDigit(c - '0'))
            return chosen; // the rest of the line stays unread
        if (c == '\n' || c == '\0') {
            std::fprintf(console.out, "Defaulting to %s\n",
                         std::string(namesOf(DEFAULT_METHOD).menuLabel).c_str());
            return DEFAULT_METHOD;
        }
        reportError(console, "Please enter %s or leave empty to exit!\n", menuNumbers().c_str());
    }
}

// Nothing at the end of input; a line that holds no number is thrown away and asked again.
std::optional<double> readPrecision(const Console& console)
{
    std::fputs("Please enter the precision to use:\n", console.out);
    while (true) {
        double e = 0;
        const int converted = scanNumber(console, e);
        if (converted == EOF)
            return std::nullopt;
        if (converted == 1)
            return e;
        flushStdin(console);
        reportError(console, "Invalid input - please enter a valid floating point number!\n");
    }
}

void reportPlotProblem(const std::string& plotFile, const char* problem, const Console& console)
{
    reportError(console, "Failed to write the plot \"%s\": %s\n", plotFile.c_str(), problem);
}

// What keeps the picture from being written where the user asked, known before anything is
// read: its name stands for one of the program's own output streams, or no file can be put
// there. None when it can be written.
std::optional<std::string> plotProblemAtStart(const std::string& plotFile)
{
    const std::optional<FileIdentity> picture = identityOfPath(plotFile);
    if (picture && picture == identityOfDescriptor(STDOUT_FILENO))
        return "it is the standard output";
    if (picture && picture == identityOfDescriptor(STDERR_FILENO))
        return "it is the standard error";
    if (const int error = checkReplaceable(plotFile))
        return std::strerror(error);
    return std::nullopt;
}

// Whether the picture would replace the system file just loaded, under whatever name.
bool plotIsTheSystemFile(const std::string& plotFile, const std::string& filePath)
{
    const std::optional<FileIdentity> picture = identityOfPath(plotFile);
    return picture && picture == identityOfPath(filePath);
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

// Draws the run into `plotFile`, replacing it as a whole; false, with the diagnostic written,
// when it cannot be written.
bool writePlot(const std::string& plotFile, Method method, const Matrix& A, const Vector& b,
               const SolveResult& result, double e, const Console& console)
{
    const int error = replaceFile(plotFile, drawSvg(makeConvergencePlot(method, A, b, result, e)));
    if (error != 0)
        reportPlotProblem(plotFile, std::strerror(error), console);
    return error == 0;
}

// Asks for the method and the precision, solves, shows the result and draws the run when asked
// to. Answers the exit status: no result when the solver found none, failure when the picture
// could not be written or standard input could not be read, otherwise success (end of input at
// a prompt included).
ExitStatus runSolverDialogue(const Matrix& matrix, const Vector& b, const Vector& x,
                             const std::optional<std::string>& plotFile, const Console& console)
{
    const std::optional<Method> algorithm = readMethod(console);
    if (!algorithm)
        return endOfInput(console);
    const std::optional<double> e = readPrecision(console);
    if (!e)
        return endOfInput(console);

    const SolveResult result = solve(*algorithm, matrix, b, x, *e, console.out);
    ExitStatus returnCode = ExitStatus::SUCCESS;
    if (result.failure) {
        reportSolveFailure(*result.failure, console);
        returnCode = ExitStatus::NO_RESULT;
    } else {
        std::fputs("Result:\n", console.out);
        printVector(result.history.back(), console.out);
    }
    if (plotFile && !writePlot(*plotFile, *algorithm, matrix, b, result, *e, console))
        returnCode = ExitStatus::FAILURE;
    return returnCode;
}

// Loads the system, asking for another path after every failed attempt; answers the path of
// the file that loaded, or nothing when the user gives up.
std::optional<std::string> loadWithRetries(std::string filePath, Matrix& matrix, Vector& b,
                                           Vector& x, const Console& console)
{
    while (!load(filePath.c_str(), matrix, b, x, console)) {
        reportError(
            console,
            "Failed to load data from file.\nEnter new file path or leave empty to exit.\n");
        std::optional<std::string> typed = readPathLine(console);
        if (!typed)
            return std::nullopt;
        filePath = std::move(*typed);
    }
    return filePath;
}

// From the loaded system on: the dialogue, unless the picture would overwrite the system file.
ExitStatus runLoadedSystem(const Matrix& matrix, const Vector& b, const Vector& x,
                           const std::string& filePath, const std::optional<std::string>& plotFile,
                           const Console& console)
{
    if (plotFile && plotIsTheSystemFile(*plotFile, filePath)) {
        reportPlotProblem(*plotFile, "it is the system file", console);
        return ExitStatus::FAILURE;
    }
    showSystem(matrix, b, x, console.out);
    return runSolverDialogue(matrix, b, x, plotFile, console);
}

} // namespace

int runConsole(int argc, const char* const* argv, const Console& console)
{
    const CommandLine commandLine = parseCommandLine(argc, argv);
    switch (commandLine.action) {
    case CommandLine::Action::HELP:
        writeUsage(console.out);
        return exitCode(ExitStatus::SUCCESS);
    case CommandLine::Action::VERSION:
        writeVersion(console.out);
        return exitCode(ExitStatus::SUCCESS);
    case CommandLine::Action::USAGE_ERROR:
        writeUsageError(commandLine, console.err);
        return exitCode(ExitStatus::USAGE_ERROR);
    case CommandLine::Action::RUN:
        break;
    }
    if (commandLine.plotFile)
        if (const std::optional<std::string> problem = plotProblemAtStart(*commandLine.plotFile)) {
            reportPlotProblem(*commandLine.plotFile, problem->c_str(), console);
            return exitCode(ExitStatus::FAILURE);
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
            return exitCode(endOfInput(console)); // nothing was started: no closing line
        }
        filePath = std::move(*typed);
    }

    Matrix matrix = createMatrix();
    Vector b = createVector();
    Vector x = createVector();
    // Giving up on loading ends with 1: a script must be able to tell that nothing was solved.
    ExitStatus returnCode = ExitStatus::FAILURE;
    if (const std::optional<std::string> loaded =
            loadWithRetries(std::move(filePath), matrix, b, x, console))
        returnCode = runLoadedSystem(matrix, b, x, *loaded, commandLine.plotFile, console);
    else
        reportInputFailure(console); // giving up is status 1 either way

    freeMatrix(matrix);
    freeVector(b);
    freeVector(x);
    std::fprintf(console.out, "\nReturning with code %i\n", exitCode(returnCode));
    std::fflush(console.out);
    return exitCode(returnCode);
}
