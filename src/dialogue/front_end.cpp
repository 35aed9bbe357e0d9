#include "dialogue/front_end.h"

#include "analysis/analysis_report.h"
#include "analysis/analysis_text.h"
#include "analysis/chebyshev_forecast.h"
#include "analysis/method_choice.h"
#include "analysis/spectral_radius.h"
#include "analysis/system_analysis.h"
#include "dialogue/analysis_progress.h"
#include "dialogue/command_line.h"
#include "dialogue/discarded_output.h"
#include "dialogue/engine_handoff.h"
#include "dialogue/prompt_input.h"
#include "dialogue/run_files.h"
#include "dialogue/stop_account.h"
#include "operators/operator_of.h"
#include "platform/engine.h"
#include "reading/system_loading.h"
#include "records/byte_size.h"
#include "records/linear_system.h"
#include "records/shared_printing.h"
#include "records/sparse_matrix.h"
#include "run/exit_status.h"
#include "run/figure_keeper.h"
#include "run/iterate_writer.h"
#include "run/progress_line.h"
#include "run/run_record.h"
#include "solver/iterative_solver.h"
#include "solver/residual_norm.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace itersolve {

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
    if (scanInput(console, "%4096[^\n]", filePath.data()) != PromptAnswer::VALUE ||
        filePath[0] == '\0')
        return std::nullopt;
    flushStdin(console);
    return std::string(filePath.data());
}

// The rows as they are, with b and x; compressed rows, past what is shown, by their size alone.
void showSystem(const LinearSystem& system, int digits, Engine& threads, std::FILE* out)
{
    onStoredMatrix(
        system,
        [&](const Matrix& A) {
            std::fputs("Data successfully loaded\nMatrix A:\n", out);
            printMatrix(A, out, digits, threads);
            std::fputs("Vector b:\n", out);
            printVector(system.b, out, digits);
            std::fputs("Vector x:\n", out);
            printVector(system.x, out, digits);
        },
        [&](const SparseMatrix& A) {
            std::fprintf(out,
                         "Data successfully loaded\nMatrix A: %d equations, %zu nonzeros (shown "
                         "up to %d equations)\n",
                         system.n(), A.nonzeros(), LARGEST_DENSE_SYSTEM);
        });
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
        double precision = 0;
        const PromptAnswer answer = scanNumber(console, precision);
        if (answer == PromptAnswer::END)
            return std::nullopt;
        if (answer == PromptAnswer::VALUE)
            return precision;
        flushStdin(console);
        reportError(console, "Invalid input - please enter a valid floating point number!\n");
    }
}

// "1 sweep", "2 sweeps".
std::string sweepCount(int sweeps)
{
    return std::to_string(sweeps) + (sweeps == 1 ? " sweep" : " sweeps");
}

// Why a run that ended without a result has none.
void reportSolveFailure(const SolveOutcome& outcome, Method method, int maxSweeps,
                        const Console& console)
{
    if (outcome.reason == StopReason::SWEEP_LIMIT)
        reportError(console, "Failed to run the algorithm!\nNo convergence within %s\n",
                    sweepCount(maxSweeps).c_str());
    else if (outcome.reason == StopReason::BREAKDOWN && !outcome.account.empty())
        reportError(console, "Failed to run the algorithm!\nThe method %s broke down: %s\n",
                    std::string(namesOf(method).option).c_str(), outcome.account.c_str());
    else if (outcome.reason == StopReason::BREAKDOWN)
        reportError(console, "Failed to run the algorithm!\nThe method broke down after %s\n",
                    sweepCount(outcome.sweeps).c_str());
    else if (outcome.reason == StopReason::DIVERGING)
        reportError(console, "Failed to run the algorithm!\nThe residual diverged after %s\n",
                    sweepCount(outcome.sweeps).c_str());
    else if (outcome.reason == StopReason::STAGNATED)
        reportError(console,
                    "Failed to run the algorithm!\nThe iteration stagnated after %s short of the "
                    "tolerance\n",
                    sweepCount(outcome.sweeps).c_str());
    else
        reportError(console, "Failed to run the algorithm!\n"
                             "The iteration produced a value that is not a finite number\n");
}

// Whether the matrix is one the method can solve: a method that needs a symmetric positive
// definite matrix is refused one that is not symmetric or whose factorisation fails, and one
// that needs a diagonal without a zero is refused one with a zero, with a diagnostic that says
// which. (Where the factorisation is not tried, the run's breakdown tells.)
bool matrixSuits(const LinearSystem& system, const std::optional<SystemAnalysis>& analysis,
                 const Iteration& iteration, const Console& console)
{
    const MethodEntry& entry = namesOf(iteration.method);
    if (!entry.traits.needsSymmetricPositiveDefinite && !entry.traits.needsNonzeroDiagonal)
        return true;
    const MatrixProperties properties = analysis ? analysis->properties : propertiesOf(system);
    if (!entry.traits.needsSymmetricPositiveDefinite) {
        if (!properties.zeroDiagonalRow)
            return true;
        reportError(console,
                    "Failed to run the algorithm!\nThe method %s needs a diagonal without a "
                    "zero: row %d's is zero\n",
                    std::string(entry.option).c_str(), *properties.zeroDiagonalRow);
        return false;
    }
    std::string reason;
    if (properties.notFiniteRow)
        reason = "row " + std::to_string(*properties.notFiniteRow) + " has an entry not finite";
    else if (!properties.symmetric)
        reason = "row " + std::to_string(properties.asymmetricEntry->first) + " column " +
                 std::to_string(properties.asymmetricEntry->second) +
                 " differs from its mirror entry";
    else if (properties.definiteness == Definiteness::NOT_POSITIVE)
        reason = "its Cholesky factorisation fails";
    if (reason.empty())
        return true;
    reportError(console,
                "Failed to run the algorithm!\nThe method %s needs a symmetric positive "
                "definite matrix: %s\n",
                std::string(entry.option).c_str(), reason.c_str());
    return false;
}

// Puts the analysis's factor for the run into the iteration, saying so on standard error; false,
// with a diagnostic, where the analysis finds none or the system is too large for it to look.
bool chooseOmega(const LinearSystem& system, const std::optional<SystemAnalysis>& analysis,
                 double precision, Iteration& iteration, int digits, const Console& console)
{
    // A semi-iteration over SSOR takes over-relaxation's best factor itself: the neighbours'
    // forecasts are SOR's.
    const bool accelerated = namesOf(iteration.method).traits.acceleratesSplitting;
    const std::optional<BestOmega> analysed = analysis ? analysis->best : bestOmegaFor(system);
    const std::optional<BestOmega> best =
        accelerated ? analysed : omegaForRun(system, analysed, precision);
    if (!best && system.n() > LARGE_SYSTEM) {
        reportError(console,
                    "Failed to choose the factor \u03c9: the system's %d equations are too many "
                    "for the analysis to choose it (at most %d, or %d for a symmetric matrix "
                    "with a diagonal of one sign or one whose Jacobi matrix is diagonally "
                    "similar to a symmetric one); give it: --omega=W\n",
                    system.n(), LARGE_SYSTEM, LARGEST_LANCZOS);
        return false;
    }
    if (!best) {
        reportError(console, "Failed to choose the factor \u03c9: the analysis finds none on "
                             "this system (--analyze says why)\n");
        return false;
    }
    iteration.omega = best->omega;
    iteration.parametersBest = true;
    if (accelerated)
        reportError(console,
                    "%s at \u03c9 = %s, SOR's best factor chosen by the analysis (SOR's spectral "
                    "radius %s)\n",
                    std::string(namesOf(iteration.over).title).c_str(),
                    analysisNumber(best->omega, digits).c_str(),
                    analysisNumber(best->radius, digits).c_str());
    else
        reportError(console, "SOR at \u03c9 = %s, chosen by the analysis (spectral radius %s)\n",
                    analysisNumber(best->omega, digits).c_str(),
                    analysisNumber(best->radius, digits).c_str());
    return true;
}

// Puts the interval of the accelerated iteration's eigenvalues into a semi-iteration, saying on
// standard error which it is and the rate it gives; false, with the reason, where the analysis
// finds none.
bool boundSpectrum(const LinearSystem& system, const std::optional<SystemAnalysis>& analysis,
                   Iteration& iteration, int digits, const Console& console)
{
    if (!namesOf(iteration.method).traits.acceleratesSplitting)
        return true;
    const ChebyshevBounds bounds =
        analysis && analysis->chebyshev
            ? analysis->chebyshev->bounds
            : chebyshevBounds(system, analysis ? analysis->properties : propertiesOf(system),
                              iteration);
    if (!bounds.interval) {
        reportError(console,
                    "Failed to run the algorithm!\nThe method %s needs real bounds of its "
                    "iteration's eigenvalues: %s\n",
                    std::string(namesOf(iteration.method).option).c_str(), bounds.refusal.c_str());
        return false;
    }
    iteration.spectrum = *bounds.interval;
    reportError(console, "%s: %s, %s a step asymptotically\n",
                acceleratedTitle(iteration, digits).c_str(),
                intervalText(iteration.spectrum, digits).c_str(),
                analysisNumber(chebyshevRate(iteration.spectrum), digits).c_str());
    return true;
}

// What a picture or a report of the run keeps, in bytes. Each value of an iterate: its kept copy,
// and in a report its text (at most 24 characters and a separator). Each sweep besides: the
// record's handle on the iterate and its block of the heap, and the sweep's change, residual and
// estimates (some 160 bytes); the picture's copies of those and, up to 10 equations, of every
// value, or the report's other fields (some 150 characters) and the quantities they are read
// from (at most 288 bytes).
constexpr std::uint64_t KEPT_BYTES_PER_VALUE = sizeof(double);
constexpr std::uint64_t REPORTED_BYTES_PER_VALUE = 26;
constexpr std::uint64_t KEPT_BYTES_PER_SWEEP = 160;
constexpr std::uint64_t DRAWN_BYTES_PER_SWEEP = 288;
// A record made sweep by sweep holds the last five iterates besides those it keeps, for the
// estimate, and forms an iterate's residuals where the sweeps do not.
constexpr std::uint64_t RECENT_ITERATES = 6;

// a × b + c, or UINT64_MAX where that could not be held: a budget near 2^64 with a sweep limit
// near 2^31 could not be multiplied out.
std::uint64_t saturated(std::uint64_t a, std::uint64_t b, std::uint64_t c = 0)
{
    std::uint64_t product = 0;
    std::uint64_t sum = 0;
    if (__builtin_mul_overflow(a, b, &product) || __builtin_add_overflow(product, c, &sum))
        return UINT64_MAX;
    return sum;
}

// The most that the record of every iterate can keep up to the sweep limit.
std::uint64_t wholeRecordBytes(std::uint64_t n, std::uint64_t sweeps, bool reported)
{
    const std::uint64_t perSweep =
        n * (KEPT_BYTES_PER_VALUE + (reported ? REPORTED_BYTES_PER_VALUE : 0)) +
        KEPT_BYTES_PER_SWEEP + DRAWN_BYTES_PER_SWEEP;
    return saturated(sweeps, perSweep);
}

// The same of a record made sweep by sweep: every sweep's figures (and, up to 10 equations, its
// values for the picture; in a CSV table that lists some iterates, a field for each value of the
// others), and the iterates it keeps.
std::uint64_t figureRecordBytes(std::uint64_t n, std::uint64_t sweeps, IterateKeeping keeping,
                                bool reported, bool csv)
{
    const std::uint64_t listed =
        keeping.every == 0 ? 0 : (sweeps - 1) / static_cast<std::uint64_t>(keeping.every) + 1;
    const std::uint64_t perSweep = KEPT_BYTES_PER_SWEEP + DRAWN_BYTES_PER_SWEEP +
                                   (n <= MAX_VALUE_PANEL_SIZE ? n * KEPT_BYTES_PER_VALUE : 0) +
                                   (csv && keeping.every != 0 ? n : 0);
    const std::uint64_t perIterate =
        n * (KEPT_BYTES_PER_VALUE + (reported ? REPORTED_BYTES_PER_VALUE : 0));
    return saturated(listed + 1 + RECENT_ITERATES, perIterate, saturated(sweeps, perSweep));
}

// What the record keeps, as its refusal says it.
std::string keptText(IterateKeeping keeping)
{
    if (keeping.keepsAll())
        return "every iterate";
    if (keeping.every == 0)
        return "every sweep's figures";
    return "every sweep's figures and one iterate in " + std::to_string(keeping.every);
}

// A picture or a report keeps every sweep's figures and the iterates asked for (every one unless
// the user says otherwise), so the most its sweep limit can keep is held to the memory budget
// before the run, on every system: past it the process would be killed for want of memory, with
// no word said.
bool recordFits(const LinearSystem& system, const CommandLine& commandLine,
                const std::vector<RunFile>& files, const Console& console)
{
    const bool reported = std::any_of(files.begin(), files.end(), [](const RunFile& file) {
        return file.kind != RunFile::Kind::PICTURE;
    });
    const bool csv = std::any_of(files.begin(), files.end(), [](const RunFile& file) {
        return file.kind == RunFile::Kind::CSV_REPORT;
    });
    const auto n = static_cast<std::uint64_t>(system.n());
    const auto sweeps = static_cast<std::uint64_t>(commandLine.maxSweeps) + 1;
    const IterateKeeping keeping = commandLine.keptIterates;
    const std::uint64_t bytes = keeping.keepsAll()
                                    ? wholeRecordBytes(n, sweeps, reported)
                                    : figureRecordBytes(n, sweeps, keeping, reported, csv);
    if (bytes <= commandLine.loading.memoryBudget)
        return true;
    reportError(console,
                "A picture or a report keeps %s: %d sweeps of %d equations may take %s, more "
                "than the budget of %s (--max-sweeps, --max-memory)\n",
                keptText(keeping).c_str(), commandLine.maxSweeps, system.n(),
                byteSize(bytes).c_str(), byteSize(commandLine.loading.memoryBudget).c_str());
    return false;
}

// A factorisation's memory, which the symbolic analysis knows before it starts, is held to the
// memory budget: past it the process would be killed for want of memory half-way, or be refused
// it with nothing to show.
bool factorFits(const SystemOperator& A, const MethodEntry& entry, std::uint64_t budget,
                const Console& console)
{
    const std::uint64_t bytes = entry.factorBytes(A);
    if (bytes <= budget)
        return true;
    reportError(console,
                "The factorisation of --method=%s could take %s, more than the budget of %s "
                "(--max-memory)\n",
                std::string(entry.option).c_str(),
                bytes == UINT64_MAX ? "more than can be held" : byteSize(bytes).c_str(),
                byteSize(budget).c_str());
    return false;
}

// A method's set-up (a multigrid's hierarchy, the preconditioner's or the method's own) is held
// to the memory budget with the system before it starts, where the method can bound it: the
// library would otherwise fail midway, or the process be killed with no word said.
bool setupFits(const LinearSystem& system, const Iteration& iteration,
               const CommandLine& commandLine, const Console& console)
{
    const MethodEntry& entry =
        namesOf(iteration.preconditioner ? *iteration.preconditioner : iteration.method);
    if (entry.setupBytes == nullptr)
        return true;
    const auto n = static_cast<std::uint64_t>(system.n());
    const std::uint64_t matrix = system.isSparse() ? matrixBytes(system.sparse) : n * n * 8;
    const std::uint64_t nonzeros = system.isSparse() ? system.sparse.nonzeros() : n * n;
    const std::uint64_t bytes = entry.setupBytes(n, nonzeros);
    if (bytes <= commandLine.loading.memoryBudget &&
        matrix <= commandLine.loading.memoryBudget - bytes)
        return true;
    reportError(console,
                "The set-up of %s for %d equations may take %s beside the system's %s, more "
                "than the budget of %s (--max-memory)\n",
                std::string(entry.option).c_str(), system.n(), byteSize(bytes).c_str(),
                byteSize(matrix).c_str(), byteSize(commandLine.loading.memoryBudget).c_str());
    return false;
}

// The run's stop rule: the residual norm's test in place of --until's where tolerances are given;
// a factorisation's answer tells its residual norm.
StopRule stopRuleOf(const CommandLine& commandLine, const Iteration& iteration, double precision)
{
    StopRule stop{precision, commandLine.maxSweeps,
                  commandLine.tolerances ? StopTest::RESIDUAL_NORM : commandLine.until};
    stop.tolerances = commandLine.tolerances;
    stop.divergence = commandLine.divergence;
    stop.normTold = namesOf(iteration.method).traits.factorises;
    return stop;
}

// Whether a run shows how it goes on standard error: where that is a terminal, unless the command
// line says otherwise.
bool showsProgress(const CommandLine& commandLine, const Console& console)
{
    if (commandLine.progress || commandLine.noProgress)
        return commandLine.progress;
    return isatty(fileno(console.err)) == 1;
}

// The analysis of --analyze, with a line on standard error that tells how it goes where the run's
// would be shown; the line is off once it returns.
SystemAnalysis analyzeShowingProgress(const LinearSystem& system, const CommandLine& commandLine,
                                      const Console& console)
{
    const std::uint64_t budget = commandLine.loading.memoryBudget;
    if (!showsProgress(commandLine, console))
        return analyzeSystem(system, commandLine.precision, commandLine.maxSweeps, {}, budget);
    AnalysisProgress progress(console.err);
    return analyzeSystem(
        system, commandLine.precision, commandLine.maxSweeps,
        [&progress](const char* step) { progress.step(step); }, budget);
}

// "SOR at ω = 1.784859e+00, 72 sweeps forecast (3.2e+05 products)", "conjugate gradients
// preconditioned by Jacobi, 10 steps forecast (...)": a method's forecast cost.
std::string costText(const MethodCost& cost, int digits)
{
    std::string text(namesOf(cost.iteration.method).title);
    if (const std::span<const MethodParameter> parameters =
            namesOf(cost.iteration.method).parameters;
        !parameters.empty())
        text += " at " + std::string(parameters.front().symbol) + " = " +
                analysisNumber(cost.iteration.*parameters.front().value, digits);
    if (cost.iteration.preconditioner)
        text += " preconditioned by " + std::string(namesOf(*cost.iteration.preconditioner).title);
    const std::string step =
        namesOf(cost.iteration.method).traits.linearIteration ? " sweep" : " step";
    return text + ", " + std::to_string(cost.steps) + step + (cost.steps == 1 ? "" : "s") +
           " forecast (" + analysisNumber(cost.products, digits) + " products)";
}

// Puts into the iteration the method whose forecast costs least (of the stationary ones alone
// where the estimated error ends the run), saying so and naming the next on standard error;
// false, with a diagnostic, where the analysis forecasts none.
bool chooseMethod(const LinearSystem& system, const std::optional<SystemAnalysis>& given,
                  const CommandLine& commandLine, Iteration& iteration, const Console& console)
{
    const SystemAnalysis analysis =
        given ? *given : analyzeShowingProgress(system, commandLine, console);
    std::vector<MethodCost> costs = methodCosts(analysis, system);
    if (commandLine.until == StopTest::ERROR && !commandLine.tolerances)
        std::erase_if(costs, [](const MethodCost& cost) {
            return !namesOf(cost.iteration.method).traits.linearIteration;
        });
    if (costs.empty()) {
        if (!analysis.radiiComputed)
            reportError(console,
                        "Failed to choose the method: the system's %d equations are too many "
                        "for the analysis to forecast one (at most %d, or %d for a symmetric "
                        "matrix with a diagonal of one sign); give it: --method=NAME\n",
                        system.n(), LARGE_SYSTEM, LARGEST_LANCZOS);
        else
            reportError(console, "Failed to choose the method: the analysis forecasts none "
                                 "that converges on this system (--analyze says why)\n");
        return false;
    }
    iteration = costs.front().iteration;
    const int digits = commandLine.digits;
    reportError(console, "Method chosen by the analysis: %s%s\n",
                costText(costs.front(), digits).c_str(),
                costs.size() > 1 ? ("; next: " + costText(costs[1], digits)).c_str() : "");
    return true;
}

// Asks for the method and the precision unless the command line gave them, solves, shows the
// result and writes the picture and the report when asked to. Answers the exit status: no
// result when the solver found none, failure when a file could not be written or standard input
// could not be read, otherwise success (end of input at a prompt included).
ExitStatus runSolverDialogue(const LinearSystem& system, const CommandLine& commandLine,
                             std::optional<Iteration> iteration,
                             const std::optional<SystemAnalysis>& analysis,
                             std::vector<RunFile>& files, Engine& threads, SolveRoute* route,
                             const Console& console)
{
    if (!iteration) {
        const std::optional<Method> method = readMethod(console);
        if (!method)
            return endOfInput(console);
        iteration = Iteration{*method};
    }
    // The residual norm's tolerances take the place of the precision, which is then not asked;
    // a factorisation needs none (one given stands in the report, but changes nothing).
    const MethodEntry& entry = namesOf(iteration->method);
    iteration->memoryBudget = commandLine.loading.memoryBudget;
    const std::optional<double> precision =
        commandLine.tolerances ? normThreshold(*commandLine.tolerances, system.b)
        : commandLine.precision
            ? commandLine.precision
            : (entry.traits.factorises ? std::optional<double>(NAN) : readPrecision(console));
    if (!precision)
        return endOfInput(console);
    if (commandLine.autoMethod && !chooseMethod(system, analysis, commandLine, *iteration, console))
        return ExitStatus::NO_RESULT;
    if (commandLine.autoOmega &&
        !chooseOmega(system, analysis, *precision, *iteration, commandLine.digits, console))
        return ExitStatus::NO_RESULT;
    if (!matrixSuits(system, analysis, *iteration, console))
        return ExitStatus::NO_RESULT;
    if (!boundSpectrum(system, analysis, *iteration, commandLine.digits, console))
        return ExitStatus::NO_RESULT;

    const bool shown = !commandLine.quiet;
    const bool recorded = anyNeeds(files, shown, OutputNeed::RECORD);
    if (recorded && !recordFits(system, commandLine, files, console))
        return ExitStatus::FAILURE;
    if (!setupFits(system, *iteration, commandLine, console))
        return ExitStatus::FAILURE;
    const StopRule stop = stopRuleOf(commandLine, *iteration, *precision);
    IterateWriter writer(console.out, commandLine.digits);
    // The run's operator lives for the run alone: its sweeps' forms (the Jacobi lanes' copy of A)
    // are gone before the files are made.
    std::unique_ptr<SystemOperator> A = operatorOf(system, &threads);
    if (entry.traits.factorises &&
        !factorFits(*A, entry, commandLine.loading.memoryBudget, console))
        return ExitStatus::FAILURE;
    std::optional<RunKeeper> keeper;
    std::optional<FigureKeeper> figures;
    std::optional<ProgressLine> progress;
    std::optional<ProgressEraser> eraser;
    if (showsProgress(commandLine, console))
        progress.emplace(console.err, *A, system.b, stop);
    std::vector<SweepObserver*> observers;
    if (progress && anyNeeds(files, shown, OutputNeed::ITERATES))
        observers.push_back(&eraser.emplace(*progress));
    if (anyNeeds(files, shown, OutputNeed::ITERATES))
        observers.push_back(&writer);
    if (recorded && commandLine.keptIterates.keepsAll())
        observers.push_back(&keeper.emplace(system.x, stop.maxSweeps));
    else if (recorded)
        observers.push_back(
            &figures.emplace(*iteration, system, *A, stop, commandLine.keptIterates));
    if (progress)
        observers.push_back(&*progress);
    const SolveOutcome outcome = route != nullptr
                                     ? route->solve(system, *iteration, stop, observers)
                                     : solve(*A, system.b, system.x, *iteration, stop, observers);
    progress.reset(); // the line is taken off before anything else is written
    std::optional<RunRecord> record;
    if (figures)
        record = std::move(*figures).finish(outcome.reason);
    figures.reset();
    A.reset();
    ExitStatus returnCode = ExitStatus::SUCCESS;
    if (!hasResult(outcome.reason, stop.test)) {
        reportSolveFailure(outcome, iteration->method, stop.maxSweeps, console);
        returnCode = ExitStatus::NO_RESULT;
    } else {
        if (shown)
            std::fputs("Result:\n", console.out);
        printVector(outcome.last, console.out, commandLine.digits);
    }
    // A factorisation tells its answer's residual norm; a breakdown's diagnostic says it all.
    if (stop.normTold ? outcome.reason == StopReason::SOLVED : stop.measuresNorms())
        reportError(console, "%s", stopAccount(outcome, stop).c_str());
    if (files.empty())
        return returnCode;
    // The files follow the output, written out and checked, so that the report's exit status is
    // the program's: only the closing line comes after it.
    if (!outputIntact(console))
        returnCode = ExitStatus::FAILURE;
    if (keeper)
        record = recordRun(*iteration, system, *operatorOf(system, &threads),
                           std::move(*keeper).finish(outcome.reason), stop);
    const RunGiven given{record ? &*record : nullptr,
                         hasResult(outcome.reason, stop.test) ? &outcome.last : nullptr};
    if (!writeRunFiles(files, given, returnCode,
                       analysis ? jsonAnalysis(*analysis, 4) : std::string(), console, &threads))
        returnCode = ExitStatus::FAILURE;
    return returnCode;
}

// Loads the system, asking for another path after every failed attempt where `mayAskAgain`;
// answers the path of the file that loaded, or nothing when the user gives up or cannot be
// asked. A vector file that fails would fail the same way beside any system file: it ends the
// attempts at once, its diagnostics naming it.
std::optional<std::string> loadWithRetries(std::string filePath, LinearSystem& system, bool quiet,
                                           bool mayAskAgain, const LoadOptions& loading,
                                           Engine& threads, const Console& console,
                                           LoadOutcome& last)
{
    // A quiet run leaves out the reader's notice of the layout, as it does the shown system.
    const OwnedStream discarded = quiet ? openDiscardedOutput() : OwnedStream();
    if (quiet && !discarded)
        throw std::bad_alloc();
    const Console reading{console.in, quiet ? discarded.get() : console.out, console.err};
    while (true) {
        const LoadOutcome outcome =
            loadSystem(filePath.c_str(), system, loading, reading, &threads);
        last = outcome;
        if (outcome == LoadOutcome::LOADED)
            return filePath;
        if (outcome == LoadOutcome::VECTOR_FILE_FAILED ||
            outcome == LoadOutcome::PLAIN_FILE_REFUSED)
            return std::nullopt;
        if (!mayAskAgain) {
            reportError(console, "Failed to load data from file.\n");
            return std::nullopt;
        }
        reportError(
            console,
            "Failed to load data from file.\nEnter new file path or leave empty to exit.\n");
        std::optional<std::string> typed = readPathLine(console);
        if (!typed)
            return std::nullopt;
        filePath = std::move(*typed);
    }
}

// The analysis's part for a semi-iteration: over SSOR at the factor a run would take, the best
// one where it is asked for (and the analysis finds one).
ChebyshevAnalysis chebyshevOfTheAnalysis(const LinearSystem& system, const SystemAnalysis& analysis,
                                         Iteration iteration, bool bestOmega)
{
    if (bestOmega && analysis.best)
        iteration.omega = analysis.best->omega;
    if (bestOmega && !analysis.best)
        return {iteration, {std::nullopt, "the analysis finds no best factor \u03c9"}};
    return analyzeChebyshev(system, analysis.properties, iteration, analysis.precision);
}

// From the loaded system on: the dialogue, unless a file asked for would replace the system file.
ExitStatus runLoadedSystem(const LinearSystem& system, const std::string& filePath,
                           const CommandLine& commandLine, std::vector<RunFile>& files,
                           Engine& threads, SolveRoute* route, const Console& console)
{
    if (!checkRunFilesSpare(files, filePath, console))
        return ExitStatus::FAILURE;
    if (!commandLine.quiet)
        showSystem(system, commandLine.digits, threads, console.out);
    std::optional<Iteration> iteration = commandLine.iteration;
    std::optional<SystemAnalysis> analysis;
    if (commandLine.analyze) {
        analysis = analyzeShowingProgress(system, commandLine, console);
        if (iteration && namesOf(iteration->method).traits.acceleratesSplitting)
            analysis->chebyshev =
                chebyshevOfTheAnalysis(system, *analysis, *iteration, commandLine.autoOmega);
        writeAnalysis(*analysis, console.out, commandLine.digits);
        if (!iteration)
            return writeAnalysisFiles(files, *analysis, console) ? ExitStatus::SUCCESS
                                                                 : ExitStatus::FAILURE;
    }
    return runSolverDialogue(system, commandLine, iteration, analysis, files, threads, route,
                             console);
}

} // namespace

int runConsole(int argc, const char* const* argv, const Console& console, SolveRoute* route)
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
    if (commandLine.petscEngine && route == nullptr)
        return exitCode(handOverToPetscEngine(argv, console));
    std::optional<std::vector<RunFile>> files = openRunFiles(commandLine, console);
    if (!files)
        return exitCode(ExitStatus::FAILURE);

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

    // Threads that share the work of a large system, started only where one is found.
    Engine threads(helpersFor(commandLine.threads));
    LinearSystem system;
    // Giving up on loading ends with 1: a script must be able to tell that nothing was solved.
    // A run whose file and answers all come from the command line reads nothing from standard
    // input, not even another path.
    ExitStatus returnCode = ExitStatus::FAILURE;
    const bool mayAskAgain = !(commandLine.path && answersGiven(commandLine));
    LoadOutcome lastLoad = LoadOutcome::SYSTEM_FILE_FAILED;
    if (const std::optional<std::string> loaded =
            loadWithRetries(std::move(filePath), system, commandLine.quiet, mayAskAgain,
                            commandLine.loading, threads, console, lastLoad))
        returnCode = runLoadedSystem(system, *loaded, commandLine, *files, threads, route, console);
    else if (lastLoad == LoadOutcome::PLAIN_FILE_REFUSED)
        returnCode = ExitStatus::USAGE_ERROR; // the file is one the engine cannot run
    else
        reportInputFailure(console); // giving up is status 1 either way

    freeMatrix(system.A);
    freeVector(system.b);
    freeVector(system.x);
    system.sparse = SparseMatrix{};
    if (!commandLine.quiet)
        std::fprintf(console.out, "\nReturning with code %i\n", exitCode(returnCode));
    std::fflush(console.out);
    return exitCode(returnCode);
}

} // namespace itersolve
