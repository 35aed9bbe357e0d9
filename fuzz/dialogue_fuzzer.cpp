// Arbitrary bytes as the system file and as standard input for a whole run, with options drawn
// from the input (the method by name or number, its factor, the digits, the test and the sweep
// limit, a quiet run, the analysis, a report in JSON or CSV, a picture, the iterates they keep
// and a result file): the run ends with a status of 0, 1, 2 or 100 and the texts that go with
// it, and every report it writes reads as strict JSON or CSV, every picture as well-formed XML,
// every result file as an array of finite numbers, written only where the run has a result.
// Three mutations in four keep the system file's shape (its text runs up to the first backslash),
// and seven inputs in eight make its diagonal dominant, so that most runs get past the load to the
// sweeps and a result.
#include "dialogue/front_end.h"
#include "fuzz_check.h"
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

struct Drawn {
    std::vector<std::string> options;
    int maxSweeps = 100;
    bool quiet = false;
    bool analyze = false;
    bool report = false;
    bool csv = false;
    bool plot = false;
    bool output = false;
};

// Every name --method takes, by the registry, the menu's numbers, and a number past them.
std::vector<std::string> methodNames()
{
    std::vector<std::string> names;
    for (const MethodEntry& entry : METHODS)
        names.emplace_back(entry.option);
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

// The options, from the bits of one number.
Drawn drawOptions(std::uint64_t bits)
{
    const auto take = [&bits](unsigned count) {
        const unsigned value = static_cast<unsigned>(bits % count);
        bits /= count;
        return value;
    };
    static const std::vector<std::string> methods = methodNames();
    static const char* const factors[] = {"1.25", "0.9", "1.5", "2", "x", "auto"};
    static const char* const precisions[] = {"1e-3", "1e-6", "1e-9", "1e-12", "0", "-1"};
    static const char* const tests[] = {"change", "residual", "error", "other"};
    Drawn drawn;
    // The answers mostly given, the factor mostly where it belongs: runs that reach the sweeps.
    std::optional<Method> method;
    if (take(4) != 0) {
        const std::string& name = methods[take(static_cast<unsigned>(methods.size()))];
        method = methodOfOption(name);
        drawn.options.push_back("--method=" + name);
    }
    for (const MethodParameter* parameter : everyParameter())
        if (takes(method, *parameter) == (take(8) != 0))
            drawn.options.push_back(std::string(parameter->option) + "=" +
                                    factors[take(std::size(factors))]);
    if (take(4) != 0)
        drawn.options.push_back(std::string("--precision=") +
                                precisions[take(std::size(precisions))]);
    if (take(2))
        drawn.options.push_back("--digits=" + std::to_string(1 + take(17)));
    if (take(2))
        drawn.options.push_back(std::string("--until=") + tests[take(std::size(tests))]);
    if (take(4) == 0) {
        drawn.maxSweeps = 1 + static_cast<int>(take(300));
        drawn.options.push_back("--max-sweeps=" + std::to_string(drawn.maxSweeps));
    }
    drawn.quiet = take(4) == 0;
    if (drawn.quiet)
        drawn.options.push_back("--quiet");
    drawn.analyze = take(4) == 0;
    if (drawn.analyze)
        drawn.options.push_back("--analyze");
    drawn.report = take(2);
    drawn.csv = drawn.report && take(2);
    drawn.plot = take(2);
    drawn.output = take(2);
    constexpr const char* keptIterates[] = {"none", "every=3", "all"};
    if ((drawn.report || drawn.plot) && take(4) == 0)
        drawn.options.push_back(std::string("--keep-iterates=") +
                                keptIterates[take(std::size(keptIterates))]);
    return drawn;
}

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider provider(data, size);
    const Drawn drawn = drawOptions(provider.ConsumeIntegral<std::uint64_t>());
    const bool makeDominant = provider.ConsumeIntegral<std::uint8_t>() % 8 != 0;
    const std::string text = provider.ConsumeRandomLengthString();
    const TempFile file(makeDominant ? dominant(text) : text);
    const TempFile picture("", ".svg");
    const TempFile report("", drawn.csv ? ".csv" : ".json");
    const TempFile result("", ".mtx");
    CapturedConsole captured(provider.ConsumeRemainingBytesAsString());
    std::vector<std::string> words = {"itersolve"};
    words.insert(words.end(), drawn.options.begin(), drawn.options.end());
    if (drawn.plot)
        words.insert(words.end(), {"--plot", picture.path()});
    if (drawn.report)
        words.insert(words.end(), {"--report", report.path()});
    if (drawn.output)
        words.insert(words.end(), {"--output", result.path()});
    words.push_back(file.path());
    std::vector<const char*> argv;
    for (const std::string& word : words)
        argv.push_back(word.c_str());
    argv.push_back(nullptr);

    const int status = runConsole(static_cast<int>(words.size()), argv.data(), captured.console());

    const std::string out = captured.out.text();
    const std::string err = captured.err.text();
    FUZZ_REQUIRE(status == 0 || status == 1 || status == 2 || status == 100);
    if (status == 2) {
        FUZZ_REQUIRE(out.empty());
        FUZZ_REQUIRE(endsWith(err, "Try 'itersolve --help' for more information.\n"));
        return 0;
    }
    if (!drawn.quiet)
        FUZZ_REQUIRE(endsWith(out, "\nReturning with code " + std::to_string(status) + "\n"));
    // Where the options answer everything, a file that cannot be loaded ends the run at once.
    if (status == 1)
        FUZZ_REQUIRE(endsWith(err, "Failed to load data from file.\n"
                                   "Enter new file path or leave empty to exit.\n") ||
                     endsWith(err, "Failed to load data from file.\n"));
    if (status == 100)
        FUZZ_REQUIRE(
            endsWith(err, "Failed to run the algorithm!\nNo convergence within " +
                              std::to_string(drawn.maxSweeps) +
                              (drawn.maxSweeps == 1 ? " sweep\n" : " sweeps\n")) ||
            endsWith(err, "Failed to run the algorithm!\n"
                          "The iteration produced a value that is not a finite number\n") ||
            endsWith(err, "Failed to choose the factor \u03c9: the analysis finds none "
                          "on this system (--analyze says why)\n") ||
            lastLineOfFailure(err, "The method broke down after ", " sweeps\n") ||
            lastLineOfFailure(err, "The method broke down after ", " sweep\n") ||
            lastLineOfFailure(err, "The method ", " needs a symmetric positive definite matrix: "));
    if (drawn.analyze && status != 1)
        FUZZ_REQUIRE(out.find("Analysis:\nEntries not finite: ") != std::string::npos);
    // A file is written once a sweep has run; before, the empty one made here stays.
    const std::string written = contentsOf(report.path());
    if (!written.empty())
        FUZZ_REQUIRE(drawn.csv ? (written.starts_with("name,value\n")
                                      ? strict_formats::isAnalysisCsv(written)
                                      : strict_formats::isReportCsv(written))
                               : strict_formats::isStrictJson(written));
    // The result file only where the run has a result.
    const std::string resultText = contentsOf(result.path());
    if (status == 100)
        FUZZ_REQUIRE(resultText.empty());
    if (!resultText.empty())
        FUZZ_REQUIRE(strict_formats::isResultArray(resultText));
    const std::string drawing = contentsOf(picture.path());
    if (!drawing.empty())
        FUZZ_REQUIRE(strict_formats::isWellFormedXml(drawing));
    return 0;
}

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size,
                                               std::size_t maxSize, unsigned seed)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t end = input.find('\\');
    if (seed % 4 != 0 && end != std::string::npos) {
        const std::string text =
            system_shape::mutated(input.substr(0, end), seed) + input.substr(end);
        if (text.size() > input.size() - end && text.size() <= maxSize) {
            std::copy(text.begin(), text.end(), data);
            return text.size();
        }
    }
    return LLVMFuzzerMutate(data, size, maxSize);
}
