// Arbitrary bytes as the system file (the plain layout or Matrix Market), as the vector files of
// --rhs and --guess and as standard input for a whole run, with options drawn from the input's
// first bytes (the method by name or number, its factor or "auto", the digits, the test and the
// sweep limit, a quiet run, the analysis, a report in JSON or CSV, a picture, the iterates they
// keep, a result file, the memory budget, the progress line, and now and then --help, --version,
// "--" or a command line refused): the run ends with a status of 0, 1, 2 or 100 and the texts that
// go with it; every report it writes reads as strict JSON or CSV, says the run's status and gives
// the true error exactly where the solution is known; every picture reads as well-formed XML, every
// result file as an array of finite numbers, written only where the run has a result. Three
// mutations in four keep the system file's shape (its text runs from the 17th byte to the first
// backslash), and seven inputs in eight make its diagonal dominant, so that most runs get past the
// load to the sweeps and a result.
#include "dialogue/front_end.h"
#include "dialogue/output_channel.h"
#include "dialogue/standard_streams.h"
#include "fuzz_check.h"
#include "market_shape.h"
#include "methods/method_registry.h"
#include "strict_formats.h"
#include "support/streams.h"
#include "system_shape.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fuzzer/FuzzedDataProvider.h>
#include <optional>
#include <span>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

using namespace itersolve;

namespace {

bool endsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The system with every value that is not finite or nearly overflows replaced by 1, and each
// diagonal value by one larger than the rest of its row together, where the text has a system's
// shape: Jacobi and Gauss-Seidel then converge.
std::string dominant(const std::string& text)
{
    system_shape::Rows rows = system_shape::rowsOf(text);
    for (auto& row : rows)
        for (std::string& value : row)
            if (!(std::fabs(std::strtod(value.c_str(), nullptr)) < 1e100))
                value = "1";
    for (std::size_t k = 0; k < rows.size(); ++k) {
        double sum = 1;
        for (std::size_t j = 0; j < rows.size(); ++j)
            if (j != k)
                sum += std::fabs(std::strtod(rows[k][j].c_str(), nullptr));
        if (!std::isfinite(sum))
            return text;
        char value[64];
        std::snprintf(value, sizeof value, "%.17g", 2 * sum);
        rows[k][k] = value;
    }
    return rows.empty() ? text : system_shape::textOf(rows);
}

// What a run is asked for besides its usual options: a question answered before any system,
// a command line the program refuses, or the file named after "--".
// The last: the words of standard input's first line, as further arguments before the file.
enum class Special {
    NONE,
    HELP,
    VERSION,
    UNKNOWN_OPTION,
    TWICE,
    NO_VALUE,
    BAD_SIZE,
    DASHES,
    WORDS
};

struct Drawn {
    std::vector<std::string> options;
    Special special = Special::NONE;
    int maxSweeps = 100;
    bool quiet = false;
    bool analyze = false;
    bool report = false;
    bool csv = false;
    bool plot = false;
    bool output = false;
    bool rhs = false;
    bool guess = false;
    bool makeDominant = false;
    bool channel = false;  // the output through the program's own buffered channel
    bool progress = false; // the progress line forced onto standard error
    bool tolerances =
        false; // --rtol, --atol or --dtol, which name on standard error why a run ended
};

// Every name --method takes, by the registry and auto, the menu's numbers, and a number past
// them.
std::vector<std::string> methodNames()
{
    std::vector<std::string> names;
    for (const MethodEntry& entry : METHODS)
        names.emplace_back(entry.option);
    names.emplace_back("auto"); // the analysis chooses
    int digit = 0;
    while (methodOfMenuDigit(digit))
        names.push_back(std::to_string(digit++));
    names.push_back(std::to_string(digit)); // names nothing
    return names;
}

// Every method's parameters, each once.
std::vector<const MethodParameter*> everyParameter()
{
    std::vector<const MethodParameter*> parameters;
    for (const MethodEntry& entry : METHODS)
        for (const MethodParameter& parameter : entry.parameters)
            if (std::none_of(parameters.begin(), parameters.end(), [&](const MethodParameter* p) {
                    return p->option == parameter.option;
                }))
                parameters.push_back(&parameter);
    return parameters;
}

bool takes(std::optional<Method> method, const MethodParameter& parameter)
{
    if (!method)
        return false;
    const std::span<const MethodParameter> taken = namesOf(*method).parameters;
    return std::any_of(taken.begin(), taken.end(),
                       [&](const MethodParameter& p) { return p.option == parameter.option; });
}

// Small choices, one after another, from the bits of a number.
class Bits {
  public:
    explicit Bits(std::uint64_t bits) : bits_(bits) {}
    unsigned take(std::size_t count)
    {
        const auto value = static_cast<unsigned>(bits_ % count);
        bits_ /= count;
        return value;
    }

  private:
    std::uint64_t bits_;
};

// The method, its parameters, the precision, the digits, the test and the sweep limit.
void drawMethod(Bits& bits, Drawn& drawn)
{
    static const std::vector<std::string> methods = methodNames();
    static const char* const factors[] = {"1.25", "0.9", "1.5", "2", "x", "auto", "auto"};
    static const char* const precisions[] = {"1e-3", "1e-6", "1e-9", "1e-12", "0", "-1"};
    static const char* const tests[] = {"change", "residual", "error", "other"};
    // The answers mostly given, the factor mostly where it belongs: runs that reach the sweeps.
    static const char* const preconditioners[] = {"none", "jacobi", "weighted-jacobi", "ssor",
                                                  "sor"};
    std::optional<Method> method;
    if (bits.take(4) != 0) {
        const std::string& name = methods[bits.take(methods.size())];
        method = methodOfOption(name);
        drawn.options.push_back("--method=" + name);
    }
    // The preconditioner, mostly where the method takes one, its parameters then needed too.
    std::optional<Method> preconditioner;
    if ((method && namesOf(*method).traits.takesPreconditioner) == (bits.take(4) != 0)) {
        const std::string name = preconditioners[bits.take(std::size(preconditioners))];
        preconditioner = methodOfOption(name);
        drawn.options.push_back("--precondition=" + name);
    }
    // The iteration a semi-iteration accelerates, drawn only for such a method.
    static const char* const accelerated[] = {"jacobi", "ssor", "sor"};
    std::optional<Method> over;
    if (method && namesOf(*method).traits.acceleratesSplitting && bits.take(2) != 0) {
        const std::string name = accelerated[bits.take(std::size(accelerated))];
        over = methodOfOption(name);
        drawn.options.push_back("--over=" + name);
    }
    for (const MethodParameter* parameter : everyParameter())
        if ((takes(method, *parameter) || takes(preconditioner, *parameter) ||
             takes(over, *parameter)) == (bits.take(8) != 0))
            drawn.options.push_back(std::string(parameter->option) + "=" +
                                    factors[bits.take(std::size(factors))]);
    if (bits.take(4) != 0)
        drawn.options.push_back(std::string("--precision=") +
                                precisions[bits.take(std::size(precisions))]);
    if (bits.take(2))
        drawn.options.push_back("--digits=" + std::to_string(1 + bits.take(17)));
    if (bits.take(2))
        drawn.options.push_back(std::string("--until=") + tests[bits.take(std::size(tests))]);
    // The residual norm's tolerances and the divergence test, now and then.
    static const char* const tolerances[][4] = {{"--rtol", "1e-6", "1e-12", "0"},
                                                {"--atol", "1e-9", "0", "-1"},
                                                {"--dtol", "1e3", "1", "0.5"}};
    for (const auto& tolerance : tolerances)
        if (bits.take(8) == 0) {
            drawn.tolerances = true;
            drawn.options.push_back(std::string(tolerance[0]) + "=" + tolerance[1 + bits.take(3)]);
        }
    if (bits.take(4) == 0) {
        drawn.maxSweeps = 1 + static_cast<int>(bits.take(300));
        drawn.options.push_back("--max-sweeps=" + std::to_string(drawn.maxSweeps));
    }
}

// The outputs, the vector files, the memory budget and the command line's oddities.
void drawRest(Bits& bits, Drawn& drawn)
{
    static const char* const budgets[] = {"4G", "64M", "1M", "64K", "1K", "0", "16EiB", "5x"};
    drawn.quiet = bits.take(4) == 0;
    if (drawn.quiet)
        drawn.options.push_back("--quiet");
    drawn.analyze = bits.take(4) == 0;
    if (drawn.analyze)
        drawn.options.push_back("--analyze");
    drawn.report = bits.take(2);
    drawn.csv = drawn.report && bits.take(2);
    drawn.plot = bits.take(2);
    drawn.output = bits.take(2);
    static const char* const keptIterates[] = {"none", "every=3", "all"};
    if ((drawn.report || drawn.plot) && bits.take(4) == 0)
        drawn.options.push_back(std::string("--keep-iterates=") +
                                keptIterates[bits.take(std::size(keptIterates))]);
    drawn.rhs = bits.take(2);
    drawn.guess = bits.take(2);
    if (bits.take(4) == 0)
        drawn.options.push_back(std::string("--max-memory=") +
                                budgets[bits.take(std::size(budgets))]);
    drawn.makeDominant = bits.take(8) != 0;
    drawn.channel = bits.take(2);
    const unsigned special = bits.take(32);
    if (special <= static_cast<unsigned>(Special::WORDS))
        drawn.special = static_cast<Special>(special);
    // The progress line of a long run or analysis, forced onto standard error, or never.
    static const char* const progress[] = {"--progress", "--no-progress"};
    if (const unsigned shown = bits.take(8); shown < std::size(progress)) {
        drawn.options.emplace_back(progress[shown]);
        drawn.progress = shown == 0;
    }
}

// The options, from the bits of two numbers.
Drawn drawOptions(std::uint64_t methodBits, std::uint64_t restBits)
{
    Drawn drawn;
    Bits method(methodBits);
    drawMethod(method, drawn);
    Bits rest(restBits);
    drawRest(rest, drawn);
    return drawn;
}

// The command line's words for the special request, before the file and after it.
void addSpecial(Special special, std::vector<std::string>& before, std::vector<std::string>& after)
{
    switch (special) {
    case Special::NONE:
        break;
    case Special::HELP:
        before.emplace_back("--help");
        break;
    case Special::VERSION:
        before.emplace_back("-V");
        break;
    case Special::UNKNOWN_OPTION:
        before.emplace_back("--solve-faster");
        break;
    case Special::TWICE:
        before.insert(before.end(), {"--digits=3", "--digits", "4"});
        break;
    case Special::NO_VALUE:
        after.emplace_back("--precision");
        break;
    case Special::BAD_SIZE:
        before.emplace_back("--max-memory=12 MB");
        break;
    case Special::DASHES:
        before.emplace_back("--");
        break;
    case Special::WORDS:
        break;
    }
}

// The words of the first line of `text`, at most 16.
std::vector<std::string> firstLineWords(const std::string& text)
{
    std::vector<std::string> words;
    std::string word;
    for (const char c : text.substr(0, text.find('\n')) + " ") {
        if (c != ' ')
            word.push_back(c);
        else if (!word.empty() && words.size() < 16)
            words.push_back(std::move(word)), word.clear();
    }
    return words;
}

// Standard output as the run wrote it: captured in memory, or through the program's own
// channel into a file in memory, read back once the channel has written everything out.
class RunOutput {
  public:
    explicit RunOutput(bool channel)
    {
        if (channel) {
            fd_ = memfd_create("output", 0);
            FUZZ_REQUIRE(fd_ >= 0);
            channel_.emplace(fd_);
        }
    }
    ~RunOutput()
    {
        channel_.reset();
        if (fd_ >= 0)
            close(fd_);
    }
    RunOutput(const RunOutput&) = delete;
    RunOutput& operator=(const RunOutput&) = delete;

    Console console(const CapturedConsole& captured) const
    {
        Console console = captured.console();
        if (channel_) {
            console.out = channel_->stream();
            console.outputError = channel_->errorState();
        }
        return console;
    }
    std::string text(const CapturedConsole& captured)
    {
        if (!channel_)
            return captured.out.text();
        FUZZ_REQUIRE(channel_->finish() == 0);
        std::string text(static_cast<std::size_t>(lseek(fd_, 0, SEEK_END)), '\0');
        FUZZ_REQUIRE(pread(fd_, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size()));
        return text;
    }

  private:
    int fd_ = -1;
    std::optional<OutputChannel> channel_;
};

// Whether the diagnostic ends with the solver's failure, its last line beginning with `start`
// and holding `rest` after it.
bool lastLineOfFailure(const std::string& err, const std::string& start, const std::string& rest)
{
    const std::string failure = "Failed to run the algorithm!\n" + start;
    const std::size_t at = err.rfind(failure);
    return at != std::string::npos && err.back() == '\n' &&
           err.find('\n', at + failure.size()) == err.size() - 1 &&
           err.find(rest, at + failure.size()) != std::string::npos;
}

constexpr std::size_t HEADER = 16;

// The two numbers of the options, from the input's first bytes (missing ones are zeros), so that
// the texts after them can change length without changing the options.
std::uint64_t headerNumber(const std::uint8_t* data, std::size_t size, std::size_t at)
{
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < 8 && at + i < size; ++i)
        bits |= std::uint64_t{data[at + i]} << (8 * i);
    return bits;
}

std::string madeDominant(const std::string& text)
{
    return market_shape::isMarket(text) ? market_shape::dominant(text) : dominant(text);
}

void checkUsage(const Drawn& drawn, int status, const std::string& out, const std::string& err)
{
    if (drawn.special == Special::UNKNOWN_OPTION || drawn.special == Special::TWICE ||
        drawn.special == Special::NO_VALUE || drawn.special == Special::BAD_SIZE)
        FUZZ_REQUIRE(status == 2);
    if (status == 2) {
        FUZZ_REQUIRE(out.empty());
        FUZZ_REQUIRE(err.starts_with("itersolve: "));
        FUZZ_REQUIRE(endsWith(err, "Try 'itersolve --help' for more information.\n"));
        return;
    }
    if (drawn.special == Special::HELP) {
        FUZZ_REQUIRE(status == 0 && err.empty());
        FUZZ_REQUIRE(out.starts_with("Usage: itersolve [OPTION]... [FILE]\n"));
        FUZZ_REQUIRE(endsWith(out, "Full documentation: man itersolve\n"));
    }
    if (drawn.special == Special::VERSION) {
        FUZZ_REQUIRE(status == 0 && err.empty());
        FUZZ_REQUIRE(out.starts_with("itersolve ") && out.find("NO WARRANTY") != std::string::npos);
    }
}

// A report of a run says its exit status, and gives the true error exactly where the solution
// is known.
void checkRunReport(const std::string& written, bool csv, bool known, int status)
{
    if (csv) {
        const std::string header = written.substr(0, written.find('\n'));
        FUZZ_REQUIRE((header.find(",true_error") != std::string::npos) == known);
        return;
    }
    const std::size_t at = written.find("\n  \"exit_status\": ");
    if (at == std::string::npos)
        return; // the analysis alone
    FUZZ_REQUIRE(status == 1 ||
                 written.compare(at, 18 + std::to_string(status).size() + 1,
                                 "\n  \"exit_status\": " + std::to_string(status) + ",") == 0);
    FUZZ_REQUIRE((written.find("\n  \"true_error\": ") != std::string::npos) == known);
    const std::string reasonKey = "\n  \"reason\": \"";
    const std::size_t reason = written.find(reasonKey);
    FUZZ_REQUIRE(reason != std::string::npos);
    const std::size_t nameAt = reason + reasonKey.size();
    FUZZ_REQUIRE(
        strict_formats::isReasonName(written.substr(nameAt, written.find('"', nameAt) - nameAt)));
}

// The text as a terminal shows it: of each line, what follows its last carriage return, which
// the progress line ends with when it is taken off.
std::string asShown(const std::string& text)
{
    std::string shown;
    std::size_t lineStart = 0;
    for (const char c : text) {
        if (c == '\r')
            shown.resize(lineStart);
        else
            shown.push_back(c);
        if (c == '\n')
            lineStart = shown.size();
    }
    return shown;
}

// The last line of `text`, its end included.
std::string lastLine(const std::string& text)
{
    const std::size_t last = text.size() < 2 ? 0 : text.rfind('\n', text.size() - 2) + 1;
    return text.substr(last);
}

// The diagnostic of a run without a result, which ends with why.
void checkNoResult(const Drawn& drawn, const std::string& err)
{
    FUZZ_REQUIRE(
        endsWith(err, "Failed to run the algorithm!\nNo convergence within " +
                          std::to_string(drawn.maxSweeps) +
                          (drawn.maxSweeps == 1 ? " sweep\n" : " sweeps\n")) ||
        endsWith(err, "Failed to run the algorithm!\n"
                      "The iteration produced a value that is not a finite number\n") ||
        lastLine(err).starts_with("Failed to choose the factor \u03c9: ") ||
        lastLine(err).starts_with("Failed to choose the method: ") ||
        lastLineOfFailure(err, "The method broke down after ", " sweep") ||
        lastLineOfFailure(err, "The residual diverged after ", " sweep") ||
        lastLineOfFailure(err, "The iteration stagnated after ", " short of the tolerance\n") ||
        lastLineOfFailure(err, "The method ", " needs a symmetric positive definite matrix: ") ||
        lastLineOfFailure(err, "The method ",
                          " needs real bounds of its iteration's eigenvalues: ") ||
        lastLineOfFailure(err, "The method direct broke down: ", ""));
}

// The diagnostic less its last line where that says after how many sweeps the run stopped and
// why, as it does with the residual norm's tolerances.
std::string withoutStoppedLine(const std::string& err)
{
    const std::string last = lastLine(err);
    return last.starts_with("Stopped after ") ? err.substr(0, err.size() - last.size()) : err;
}

void checkRun(const Drawn& drawn, int status, const std::string& out, const std::string& err)
{
    FUZZ_REQUIRE(status == 0 || status == 1 || status == 100);
    if (!drawn.quiet)
        FUZZ_REQUIRE(endsWith(out, "\nReturning with code " + std::to_string(status) + "\n"));
    // Where the options answer everything, a file that cannot be loaded ends the run at once;
    // a vector file that cannot be loaded ends it in any case, named.
    if (status == 1)
        FUZZ_REQUIRE(endsWith(err, "Failed to load data from file.\n"
                                   "Enter new file path or leave empty to exit.\n") ||
                     endsWith(err, "Failed to load data from file.\n") ||
                     lastLine(err).starts_with("Failed to load the right side from \"") ||
                     lastLine(err).starts_with("Failed to load the initial guess from \"") ||
                     endsWith(err, " (--max-sweeps, --max-memory)\n") ||
                     (lastLine(err).starts_with("The factorisation of --method=") &&
                      endsWith(err, " (--max-memory)\n")));
    if (status == 100)
        checkNoResult(drawn, drawn.tolerances ? withoutStoppedLine(err) : err);
    if (drawn.analyze && status != 1)
        FUZZ_REQUIRE(out.find("Analysis:\nEntries not finite: ") != std::string::npos);
}

// Every file the run wrote reads strictly as its kind; a result only where the run has one.
void checkFiles(const Drawn& drawn, int status, const std::string& err, const TempFile& report,
                const TempFile& result, const TempFile& picture)
{
    // A file is written once a sweep has run; before, the empty one made here stays.
    const std::string written = contentsOf(report.path());
    const bool known = err.find("No right side given (--rhs)") != std::string::npos;
    if (!written.empty()) {
        const bool analysisCsv = drawn.csv && written.starts_with("name,value\n");
        FUZZ_REQUIRE(drawn.csv ? (analysisCsv ? strict_formats::isAnalysisCsv(written)
                                              : strict_formats::isReportCsv(written))
                               : strict_formats::isStrictJson(written));
        if (!analysisCsv)
            checkRunReport(written, drawn.csv, known, status);
    }
    const std::string resultText = contentsOf(result.path());
    if (status == 100)
        FUZZ_REQUIRE(resultText.empty());
    if (!resultText.empty())
        FUZZ_REQUIRE(strict_formats::isResultArray(resultText));
    const std::string drawing = contentsOf(picture.path());
    if (!drawing.empty())
        FUZZ_REQUIRE(strict_formats::isWellFormedXml(drawing));
}

} // namespace

// The input: the two numbers of the options (16 bytes), then the system file's text, the right
// side's and the guess's (each ended by a backslash and one more byte), then standard input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const Drawn drawn = drawOptions(headerNumber(data, size, 0), headerNumber(data, size, 8));
    FuzzedDataProvider provider(data + std::min(size, HEADER), size - std::min(size, HEADER));
    const std::string text = provider.ConsumeRandomLengthString();
    const TempFile file(drawn.makeDominant ? madeDominant(text) : text);
    const TempFile rhs(provider.ConsumeRandomLengthString());
    const TempFile guess(provider.ConsumeRandomLengthString());
    const TempFile picture("", ".svg");
    const TempFile report("", drawn.csv ? ".csv" : ".json");
    const TempFile result("", ".mtx");
    const std::string input = provider.ConsumeRemainingBytesAsString();
    CapturedConsole captured(input);
    RunOutput output(drawn.channel);
    std::vector<std::string> words = {"itersolve"};
    std::vector<std::string> after;
    words.insert(words.end(), drawn.options.begin(), drawn.options.end());
    if (drawn.plot)
        words.insert(words.end(), {"--plot", picture.path()});
    if (drawn.report)
        words.insert(words.end(), {"--report", report.path()});
    if (drawn.output)
        words.insert(words.end(), {"--output", result.path()});
    if (drawn.rhs)
        words.insert(words.end(), {"--rhs", rhs.path()});
    if (drawn.guess)
        words.push_back("--guess=" + guess.path());
    addSpecial(drawn.special, words, after);
    if (drawn.special == Special::WORDS)
        for (std::string& word : firstLineWords(input))
            words.push_back(std::move(word));
    words.push_back(file.path());
    words.insert(words.end(), after.begin(), after.end());
    std::vector<const char*> argv;
    for (const std::string& word : words)
        argv.push_back(word.c_str());
    argv.push_back(nullptr);

    const int status =
        runConsole(static_cast<int>(words.size()), argv.data(), output.console(captured));

    const std::string out = output.text(captured);
    const std::string err = captured.err.text();
    checkUsage(drawn, status, out, err);
    if (status == 2 || drawn.special == Special::HELP || drawn.special == Special::VERSION ||
        drawn.special == Special::WORDS) {
        FUZZ_REQUIRE(status == 0 || status == 1 || status == 2 || status == 100);
        return 0;
    }
    checkRun(drawn, status, out, drawn.progress ? asShown(err) : err);
    checkFiles(drawn, status, err, report, result, picture);
    return 0;
}

// The standard streams made sure of, as the program does before anything else.
extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/)
{
    holdClosedStandardStreams();
    return 0;
}

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

// Three mutations in four change the system file's text in a way that keeps its kind's shape:
// a plain system's rows, or a Matrix Market file's size line and count of entries.
extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size,
                                               std::size_t maxSize, unsigned seed)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t end = input.find('\\', HEADER);
    if (seed % 4 != 0 && size > HEADER && end != std::string::npos) {
        const std::string system = input.substr(HEADER, end - HEADER);
        const std::string text =
            input.substr(0, HEADER) +
            (market_shape::isMarket(system) ? market_shape::mutated(system, seed)
                                            : system_shape::mutated(system, seed)) +
            input.substr(end);
        if (text.size() <= maxSize) {
            std::copy(text.begin(), text.end(), data);
            return text.size();
        }
    }
    return LLVMFuzzerMutate(data, size, maxSize);
}
