#include "run/run_report.h"

#include "records/shortest_text.h"

#include <cmath>
#include <optional>
#include <vector>

namespace itersolve {

namespace {

void appendJsonArray(std::string& text, const Vector& values)
{
    text += '[';
    for (std::size_t i = 0; i < values.data.size(); ++i) {
        if (i != 0)
            text += ", ";
        appendJsonNumber(text, values.data[i]);
    }
    text += ']';
}

std::string outcomeOf(const RunRecord& run)
{
    if (!run.failure)
        return "precision met";
    switch (*run.failure) {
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
    std::vector<std::optional<double>> changes;
    std::vector<double> residuals;
    std::vector<std::optional<double>> estimatedErrors;
    std::vector<double> trueErrors = {}; // where the solution is known
};

SweepQuantities quantitiesOf(const RunRecord& run)
{
    const std::size_t sweeps = run.history.size();
    SweepQuantities quantities{std::vector<std::optional<double>>(sweeps),
                               std::vector<double>(sweeps),
                               std::vector<std::optional<double>>(sweeps)};
    for (const LogPoint& change : run.changes)
        quantities.changes[change.sweep] = change.value;
    for (const LogPoint& residual : run.residuals)
        quantities.residuals[residual.sweep] = residual.value;
    for (const LogPoint& error : run.estimatedErrors)
        quantities.estimatedErrors[error.sweep] = error.value;
    for (const LogPoint& error : run.trueErrors)
        quantities.trueErrors.push_back(error.value);
    return quantities;
}

// Room for a report: the longest number is 24 characters and its separator 2, and a sweep's other
// fields take about 150.
std::size_t roomFor(const History& history)
{
    return (history.size() + 1) * (history.front().data.size() * 26 + 150);
}

} // namespace

std::string jsonReport(const RunRecord& run, ExitStatus status, const std::string& analysis)
{
    const History& history = run.history;
    std::string text;
    text.reserve(roomFor(history));
    text += "{\n";
    text += "  \"method\": \"" + std::string(namesOf(run.iteration.method).option) + "\",\n";
    for (const MethodParameter& parameter : namesOf(run.iteration.method).parameters) {
        text += "  \"" + std::string(parameter.reportKey) + "\": ";
        appendJsonNumber(text, run.iteration.*parameter.value);
        text += ",\n";
    }
    if (run.iteration.parametersBest)
        text += "  \"parameters_chosen\": \"best\",\n";
    text += "  \"equations\": " + std::to_string(history.front().n()) + ",\n";
    text += "  \"precision\": ";
    appendJsonNumber(text, run.stop.precision);
    text += ",\n  \"until\": \"" + std::string(namesOf(run.stop.test).option) + "\",\n";
    text += "  \"max_sweeps\": " + std::to_string(run.stop.maxSweeps) + ",\n";
    text += "  \"outcome\": \"" + outcomeOf(run) + "\",\n";
    text += "  \"exit_status\": " + std::to_string(exitCode(status)) + ",\n";
    text += "  \"sweeps\": " + std::to_string(sweepsOf(run)) + ",\n";
    text += "  \"result\": ";
    if (run.failure)
        text += "null";
    else
        appendJsonArray(text, history.back());
    text += ",\n  \"rate\": ";
    appendJsonNumber(text, run.rate);
    text += ",\n  \"estimated_error\": ";
    appendJsonNumber(text, lastEstimatedError(run));
    if (!run.trueErrors.empty()) {
        text += ",\n  \"solution\": \"all ones\",\n  \"true_error\": ";
        appendJsonNumber(text, run.trueErrors.back().value);
    }
    if (!analysis.empty())
        text += ",\n  \"analysis\": " + analysis;
    text += ",\n  \"iterations\": [\n";
    const SweepQuantities quantities = quantitiesOf(run);
    for (std::size_t s = 0; s < history.size(); ++s) {
        text += "    {\"sweep\": " + std::to_string(s) + ", \"change\": ";
        appendJsonNumber(text, quantities.changes[s]);
        text += ", \"residual\": ";
        appendJsonNumber(text, quantities.residuals[s]);
        text += ", \"estimated_error\": ";
        appendJsonNumber(text, quantities.estimatedErrors[s]);
        if (!quantities.trueErrors.empty()) {
            text += ", \"true_error\": ";
            appendJsonNumber(text, quantities.trueErrors[s]);
        }
        text += ", \"x\": ";
        appendJsonArray(text, history[s]);
        text += s + 1 < history.size() ? "},\n" : "}\n";
    }
    text += "  ]\n}\n";
    return text;
}

std::string csvReport(const RunRecord& run)
{
    const History& history = run.history;
    std::string text;
    text.reserve(roomFor(history));
    const SweepQuantities quantities = quantitiesOf(run);
    text += "sweep,change,residual,estimated_error";
    if (!quantities.trueErrors.empty())
        text += ",true_error";
    for (int k = 1; k <= history.front().n(); ++k)
        text += ",x" + std::to_string(k);
    text += "\n";
    const auto appendField = [&text](const std::optional<double>& value) {
        text += ',';
        if (value)
            appendShortest(text, *value);
    };
    for (std::size_t s = 0; s < history.size(); ++s) {
        text += std::to_string(s);
        appendField(quantities.changes[s]);
        appendField(quantities.residuals[s]);
        appendField(quantities.estimatedErrors[s]);
        if (!quantities.trueErrors.empty())
            appendField(quantities.trueErrors[s]);
        for (const double value : history[s].data)
            appendField(value);
        text += '\n';
    }
    return text;
}

} // namespace itersolve
