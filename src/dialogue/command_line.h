// The command line: the options, recognised in any position, and the path of the system file,
// the first argument that is not an option. An argument that begins with "--" is an option or a
// usage error, but after "--", which ends the options; any other argument is a path, so a file
// named "-x" still opens. Arguments after the path are ignored.
#pragma once

#include "methods/method_registry.h"
#include "reading/system_loading.h"
#include "records/number_writer.h"
#include "run/iterate_keeping.h"
#include "solver/stop_rule.h"

#include <cstdio>
#include <optional>
#include <string>

namespace itersolve {

struct CommandLine {
    enum class Action { RUN, HELP, VERSION, USAGE_ERROR };
    Action action = Action::RUN;
    std::optional<std::string> path;       // none: the path is asked for
    std::optional<std::string> plotFile;   // where --plot writes the picture of the convergence
    std::optional<std::string> reportFile; // where --report writes the run as JSON or CSV
    std::optional<std::string> outputFile; // where --output writes the result
    std::optional<Iteration> iteration;    // none: the method is asked for at the method prompt
    std::optional<double> precision;       // none: asked for at the precision prompt
    int digits = DEFAULT_DIGITS;
    int maxSweeps = MAX_SWEEPS; // the sweep limit
    std::optional<int> threads; // --threads: the threads in all, the program's own among them
    StopTest until = StopTest::CHANGE;        // the test that ends the run
    std::optional<NormTolerances> tolerances; // --rtol and --atol: the residual norm's test
    std::optional<double> divergence;         // --dtol
    bool quiet = false;                       // standard output holds the result's line alone
    bool analyze = false;   // the analysis of the system is written before any run
    bool autoOmega = false; // --omega=auto: the analysis's best factor
    // --method=auto: the method whose forecast costs least, chosen once the system is analysed;
    // until then `iteration` holds the default method, which takes no parameter.
    bool autoMethod = false;
    IterateKeeping keptIterates; // what a picture or a report keeps of the iterates
    // A line on standard error that tells how the run goes: where it is a terminal, unless forced.
    bool progress = false;    // --progress: shown wherever standard error goes
    bool noProgress = false;  // --no-progress: never shown
    LoadOptions loading;      // a Matrix Market system's b and guess, the budget
    bool petscEngine = false; // --engine=petsc: the run goes to PETSc, under MPI
    std::string usageError;   // what is wrong with a command line that cannot run
};

// The most threads --threads may ask for.
inline constexpr int MOST_THREADS = 256;

CommandLine parseCommandLine(int argc, const char* const* argv);

// Whether the options answer every question that a loaded system's run asks: the method and the
// precision (or the tolerances, which stand for it), or --analyze alone.
bool answersGiven(const CommandLine& commandLine);

// Whether the report's name asks for CSV (it ends in .csv) rather than JSON (.json).
bool isCsvReport(const std::string& reportFile);

// What --help and --version write to standard output.
void writeUsage(std::FILE* out);
void writeVersion(std::FILE* out);

// The diagnostic for a command line that cannot be run, with the hint at --help.
void writeUsageError(const CommandLine& commandLine, std::FILE* err);

} // namespace itersolve
