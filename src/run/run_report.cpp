#include "run/run_report.h"

#include "records/shortest_text.h"
#include "run/run_identifier.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace itersolve {

namespace {

// The separator goes before each element but the first, so an empty vector gives [] and there is
// no trailing comma.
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

// The outcome as reports have always named it: the tests of --until by one name, the sweep limit
// by its old one; every other by its reason's name.
std::string outcomeOf(const RunRecord& run)
{
    switch (run.reason) {
    case StopReason::CHANGE_MET:
    case StopReason::RESIDUAL_MET:
    case StopReason::ERROR_MET:
        return "precision met";
    case StopReason::SWEEP_LIMIT:
        return "iteration limit";
    default:
        return reasonName(run.reason);
    }
}

// Every sweep's quantities, by sweep: the change from sweep 1 on, the estimated error where the
// rate is known, the iterate where the record keeps it.
struct SweepQuantities {
    std::vector<std::optional<double>> changes;
    std::vector<double> residuals;
    std::vector<std::optional<double>> estimatedErrors;
    std::vector<double> trueErrors = {}; // where the solution is known
    std::vector<const Vector*> iterates = {};
};

SweepQuantities quantitiesOf(const RunRecord& run)
{
    const auto sweeps = static_cast<std::size_t>(run.sweeps) + 1;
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
    if (listsIterates(run)) {
        quantities.iterates.resize(sweeps);
        for (const KeptIterate& iterate : run.iterates)
            quantities.iterates[iterate.sweep] = &iterate.x;
    }
    return quantities;
}

// Room for a sweep's line of a report: the longest number is 24 characters and its separator 2,
// and a sweep's other fields take about 150; a report's whole text takes one line more.
constexpr std::size_t ROOM_FOR_A_VALUE = 26;
constexpr std::size_t ROOM_FOR_FIELDS = 150;

std::size_t roomFor(const RunRecord& run)
{
    return (static_cast<std::size_t>(run.sweeps) + 2) * ROOM_FOR_FIELDS +
           (run.iterates.size() + 1) * static_cast<std::size_t>(run.equations) * ROOM_FOR_A_VALUE;
}

// The sweeps' lines of a report, each appended by `line(text, sweep)`: with a large system's
// threads in parts of a few sweeps, each part's text formed on any of them, then joined in
// order.
template <typename Line>
void appendSweeps(std::string& text, const RunRecord& run, Engine* threads, const Line& line)
{
    const std::size_t sweeps = static_cast<std::size_t>(run.sweeps) + 1;
    WorkerTeam* const team = teamFor(threads, run.equations);
    if (team == nullptr) {
        for (std::size_t s = 0; s < sweeps; ++s)
            line(text, s);
        return;
    }
    constexpr std::size_t SWEEPS_A_PART = 4;
    std::vector<std::string> parts((sweeps + SWEEPS_A_PART - 1) / SWEEPS_A_PART);
    auto formPart = [&](int part) {
        // Formed apart from the others: strings side by side share cache lines, and every
        // append of one would take them from the threads appending to its neighbours.
        const std::size_t first = static_cast<std::size_t>(part) * SWEEPS_A_PART;
        std::string partText;
        partText.reserve(
            SWEEPS_A_PART *
            (ROOM_FOR_FIELDS + static_cast<std::size_t>(run.equations) * ROOM_FOR_A_VALUE));
        for (std::size_t s = first; s < std::min(first + SWEEPS_A_PART, sweeps); ++s)
            line(partText, s);
        parts[static_cast<std::size_t>(part)] = std::move(partText);
    };
    team->run(formPart, static_cast<int>(parts.size()));
    for (const std::string& partText : parts)
        text += partText;
}

// The interval of the accelerated iteration's eigenvalues that a semi-iteration took.
void appendSpectrum(std::string& text, const EigenvalueInterval& spectrum)
{
    text += "  \"eigenvalues_from\": ";
    appendJsonNumber(text, spectrum.symmetric ? -spectrum.highest : spectrum.lowest);
    text += ",\n  \"eigenvalues_to\": ";
    appendJsonNumber(text, spectrum.highest);
    text += ",\n  \"eigenvalues_symmetric\": ";
    text += spectrum.symmetric ? "true,\n" : "false,\n";
}

// The tolerances the command line gave, each a member of its own.
void appendTolerances(std::string& text, const StopRule& stop)
{
    const auto member = [&text](const char* name, double value) {
        text += "  \"" + std::string(name) + "\": ";
        appendJsonNumber(text, value);
        text += ",\n";
    };
    if (stop.tolerances) {
        member("rtol", stop.tolerances->relative);
        member("atol", stop.tolerances->absolute);
    }
    if (stop.divergence)
        member("dtol", *stop.divergence);
}

} // namespace

std::string jsonReport(const RunRecord& run, ExitStatus status, const std::string& analysis,
                       Engine* threads)
{
    std::string text;
    text.reserve(roomFor(run));
    text += "{\n";
    text += "  \"method\": \"" + std::string(namesOf(run.iteration.method).option) + "\",\n";
    std::vector<Method> parametersOf{run.iteration.method};
    if (const std::optional<Method> preconditioner = run.iteration.preconditioner) {
        text += "  \"preconditioner\": \"" + std::string(namesOf(*preconditioner).option) + "\",\n";
        parametersOf.push_back(*preconditioner);
    }
    if (namesOf(run.iteration.method).traits.acceleratesSplitting) {
        text += "  \"over\": \"" + std::string(namesOf(run.iteration.over).option) + "\",\n";
        parametersOf.push_back(run.iteration.over);
    }
    for (const Method method : parametersOf)
        for (const MethodParameter& parameter : namesOf(method).parameters) {
            text += "  \"" + std::string(parameter.reportKey) + "\": ";
            appendJsonNumber(text, run.iteration.*parameter.value);
            text += ",\n";
        }
    if (run.iteration.parametersBest)
        text += "  \"parameters_chosen\": \"best\",\n";
    if (namesOf(run.iteration.method).traits.acceleratesSplitting)
        appendSpectrum(text, run.iteration.spectrum);
    text += "  \"equations\": " + std::to_string(run.equations) + ",\n";
    text += "  \"precision\": ";
    // A factorisation takes no precision: one given changed nothing.
    if (namesOf(run.iteration.method).traits.factorises)
        text += "null";
    else
        appendJsonNumber(text, run.stop.precision);
    text += ",\n  \"until\": \"" + std::string(namesOf(run.stop.test).option) + "\",\n";
    appendTolerances(text, run.stop);
    text += "  \"max_sweeps\": " + std::to_string(run.stop.maxSweeps) + ",\n";
    text += "  \"outcome\": \"" + outcomeOf(run) + "\",\n";
    text += "  \"reason\": \"" + std::string(reasonName(run.reason)) + "\",\n";
    text += "  \"exit_status\": " + std::to_string(exitCode(status)) + ",\n";
    text += "  \"sweeps\": " + std::to_string(run.sweeps) + ",\n";
    text += "  \"result\": ";
    if (!hasResult(run.reason, run.stop.test))
        text += "null";
    else
        appendJsonArray(text, lastIterate(run));
    text += ",\n  \"rate\": ";
    appendJsonNumber(text, run.rate);
    text += ",\n  \"estimated_error\": ";
    appendJsonNumber(text, lastEstimatedError(run));
    if (run.residualNorm) {
        text += ",\n  \"initial_residual_norm\": ";
        appendJsonNumber(text, run.firstResidualNorm);
        text += ",\n  \"residual_norm\": ";
        appendJsonNumber(text, run.residualNorm);
    }
    if (!run.trueErrors.empty()) {
        text += ",\n  \"solution\": \"all ones\",\n  \"true_error\": ";
        appendJsonNumber(text, run.trueErrors.back().value);
    }
    if (!analysis.empty())
        text += ",\n  \"analysis\": " + analysis;
    text += ",\n  \"iterations\": [\n";
    const SweepQuantities quantities = quantitiesOf(run);
    appendSweeps(text, run, threads, [&](std::string& lines, std::size_t s) {
        lines += "    {\"sweep\": " + std::to_string(s) + ", \"change\": ";
        appendJsonNumber(lines, quantities.changes[s]);
        lines += ", \"residual\": ";
        appendJsonNumber(lines, quantities.residuals[s]);
        lines += ", \"estimated_error\": ";
        appendJsonNumber(lines, quantities.estimatedErrors[s]);
        if (!quantities.trueErrors.empty()) {
            lines += ", \"true_error\": ";
            appendJsonNumber(lines, quantities.trueErrors[s]);
        }
        if (!quantities.iterates.empty() && quantities.iterates[s] != nullptr) {
            lines += ", \"x\": ";
            appendJsonArray(lines, *quantities.iterates[s]);
        }
        lines += s < static_cast<std::size_t>(run.sweeps) ? "},\n" : "}\n";
    });
    // Last, so that the members before it stand where they always have.
    text += "  ],\n  \"run\": \"" + runIdentifier(run) + "\"\n}\n";
    return text;
}

std::string csvReport(const RunRecord& run, Engine* threads)
{
    std::string text;
    text.reserve(roomFor(run));
    const SweepQuantities quantities = quantitiesOf(run);
    text += "sweep,change,residual,estimated_error";
    if (!quantities.trueErrors.empty())
        text += ",true_error";
    if (!quantities.iterates.empty())
        for (int k = 1; k <= run.equations; ++k)
            text += ",x" + std::to_string(k);
    text += "\n";
    appendSweeps(text, run, threads, [&](std::string& lines, std::size_t s) {
        const auto appendField = [&lines](const std::optional<double>& value) {
            lines += ',';
            if (value)
                appendShortest(lines, *value);
        };
        lines += std::to_string(s);
        appendField(quantities.changes[s]);
        appendField(quantities.residuals[s]);
        appendField(quantities.estimatedErrors[s]);
        if (!quantities.trueErrors.empty())
            appendField(quantities.trueErrors[s]);
        if (!quantities.iterates.empty() && quantities.iterates[s] != nullptr)
            for (const double value : quantities.iterates[s]->data)
                appendField(value);
        else if (!quantities.iterates.empty()) // a sweep whose iterate is not kept
            lines.append(static_cast<std::size_t>(run.equations), ',');
        lines += '\n';
    });
    // Why the run ended, on a row as wide as the others, its name where the sweep's number is.
    const std::size_t fields =
        4 + (quantities.trueErrors.empty() ? 0 : 1) +
        (quantities.iterates.empty() ? 0 : static_cast<std::size_t>(run.equations));
    text += "reason," + std::string(reasonName(run.reason)) + std::string(fields - 2, ',') + "\n";
    return text;
}

} // namespace itersolve
