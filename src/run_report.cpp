/*
 * Renders a recorded run as JSON or CSV text and leaves the writing to the caller. Both forms
 * first have quantitiesOf spread the run's lists of points into one slot per sweep, then print one
 * entry for each iterate of the history. A value that was not recorded is null in JSON and an
 * empty field in CSV. Both take the number of unknowns from the first iterate, so the history must
 * not be empty.
 */
#include "run_report.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <vector>

namespace {

// The shortest text that reads back as `value`; inf, -inf and nan for the others.
std::string shortest(double value)
{
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    // The longest shortest form of a double has 24 characters, as in -2.2250738585072014e-308, so
    // 32 are enough. to_chars adds no terminating zero; the returned end pointer bounds the
    // string.
    char text[32];
    return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

std::string jsonNumber(double value)
{
    // JSON has no literals for inf and nan, so they become quoted strings, while 0.5 stays a bare
    // number.
    return std::isfinite(value) ? shortest(value) : "\"" + shortest(value) + "\"";
}

std::string jsonNumber(const std::optional<double>& value)
{
    return value ? jsonNumber(*value) : "null";
}

std::string jsonArray(const Vector& values)
{
    std::string text = "[";
    // The separator goes before every value but the first, so an empty vector gives "[]".
    for (std::size_t i = 0; i < values.data.size(); ++i)
        text += (i == 0 ? "" : ", ") + jsonNumber(values.data[i]);
    return text + "]";
}

std::string outcomeOf(const RunRecord& run)
{
    if (!run.result.failure)
        return "precision met";
    switch (*run.result.failure) {
    case SolveFailure::NO_CONVERGENCE:
        return "iteration limit";
    case SolveFailure::NOT_FINITE:
        return "not finite";
    }
    return "";
}

// Every sweep's quantities, by sweep: the change from sweep 1 on, the estimated error where the
// rate is known.
struct SweepQuantities {
    // Slot 0 stays empty, as the initial guess has no change before it.
    std::vector<std::optional<double>> changes;
    std::vector<double> residuals;
    std::vector<std::optional<double>> estimatedErrors;
};

SweepQuantities quantitiesOf(const RunRecord& run)
{
    // Counts the initial guess too: three sweeps give four slots, 0 to 3. A point's sweep is used
    // as an index unchecked, so it must lie below this size.
    const std::size_t sweeps = run.result.history.size();
    SweepQuantities quantities{std::vector<std::optional<double>>(sweeps),
                               std::vector<double>(sweeps),
                               std::vector<std::optional<double>>(sweeps)};
    for (const LogPoint& change : run.changes)
        quantities.changes[change.sweep] = change.value;
    for (const LogPoint& residual : run.residuals)
        quantities.residuals[residual.sweep] = residual.value;
    for (const LogPoint& error : run.estimatedErrors)
        quantities.estimatedErrors[error.sweep] = error.value;
    return quantities;
}

} // namespace

std::string jsonReport(const RunRecord& run, ExitStatus status)
{
    const History& history = run.result.history;
    std::string text = "{\n";
    text += "  \"method\": \"" + std::string(namesOf(run.method).option) + "\",\n";
    text += "  \"equations\": " + std::to_string(history.front().n()) + ",\n";
    text += "  \"precision\": " + jsonNumber(run.precision) + ",\n";
    text += "  \"outcome\": \"" + outcomeOf(run) + "\",\n";
    text += "  \"exit_status\": " + std::to_string(exitCode(status)) + ",\n";
    text += "  \"sweeps\": " + std::to_string(sweepsOf(run)) + ",\n";
    // A failed run has no result, yet its last iterate still appears under "iterations".
    text += "  \"result\": " + (run.result.failure ? "null" : jsonArray(history.back())) + ",\n";
    text += "  \"rate\": " + jsonNumber(run.rate) + ",\n";
    // Null unless the last estimate belongs to the last sweep, even where earlier sweeps have one.
    text += "  \"estimated_error\": " + jsonNumber(lastEstimatedError(run)) + ",\n";
    text += "  \"iterations\": [\n";
    const SweepQuantities quantities = quantitiesOf(run);
    for (std::size_t s = 0; s < history.size(); ++s) {
        text += "    {\"sweep\": " + std::to_string(s) +
                ", \"change\": " + jsonNumber(quantities.changes[s]) +
                ", \"residual\": " + jsonNumber(quantities.residuals[s]) +
                ", \"estimated_error\": " + jsonNumber(quantities.estimatedErrors[s]) +
                ", \"x\": " + jsonArray(history[s]) + "}";
        text += s + 1 < history.size() ? ",\n" : "\n";
    }
    return text + "  ]\n}\n";
}

std::string csvReport(const RunRecord& run)
{
    const History& history = run.result.history;
    std::string text = "sweep,change,residual,estimated_error";
    for (int k = 1; k <= history.front().n(); ++k)
        text += ",x" + std::to_string(k);
    text += "\n";
    // An absent value leaves its commas in place, so columns stay aligned: sweep 0 with residual 2
    // and values 1 and 0 reads "0,,2,,1,0".
    const auto field = [](const std::optional<double>& value) {
        return value ? shortest(*value) : std::string();
    };
    const SweepQuantities quantities = quantitiesOf(run);
    for (std::size_t s = 0; s < history.size(); ++s) {
        text += std::to_string(s) + "," + field(quantities.changes[s]) + "," +
                shortest(quantities.residuals[s]) + "," + field(quantities.estimatedErrors[s]);
        for (const double value : history[s].data)
            text += "," + shortest(value);
        text += "\n";
    }
    return text;
}
