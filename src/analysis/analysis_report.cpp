/*
 * Turns a finished SystemAnalysis into JSON or CSV text. Both writers draw on the same lists of
 * name and value pairs, whose values are already JSON text, so a member added to a list shows in
 * both formats and in the order of the list. The JSON writer nests the methods' lists as arrays of
 * objects; the CSV writer flattens them into rows whose names carry the method as a prefix, and
 * takes the JSON form off each value again. No state is kept between calls.
 */
#include "analysis/analysis_report.h"

#include "analysis/portable_math.h"
#include "records/shortest_text.h"

#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace itersolve {

namespace {

// A member's value, already written as JSON; a method's members are nested under it.
struct Member {
    // Goes out as it stands, in quotes in JSON and bare in CSV, so it must hold nothing that
    // either format would need to escape.
    std::string name;
    // A number, a truth value, null, a quoted word or a whole nested array. The arrays are added
    // only by jsonAnalysis, so csvValue meets single values alone.
    std::string json;
};

std::string number(const std::optional<double>& value)
{
    std::string text;
    appendJsonNumber(text, value);
    return text;
}

// A template, so that int rows and long long steps share it. A count of 0 is a finding and prints
// as 0; only an empty optional becomes null.
template <typename Count> std::string count(const std::optional<Count>& value)
{
    return value ? std::to_string(*value) : "null";
}

// Keeps "false" apart from "not known": the outer test asks whether there is an answer, the inner
// one what it is.
std::string truth(const std::optional<bool>& value)
{
    return value ? (*value ? "true" : "false") : "null";
}

// Shown: true; not positive: false; not checked, or left open by rounding: null.
std::optional<bool> definiteTruth(Definiteness definiteness)
{
    switch (definiteness) {
    case Definiteness::SHOWN:
        return true;
    case Definiteness::NOT_POSITIVE:
        return false;
    case Definiteness::NOT_CHECKED:
    case Definiteness::WITHIN_ROUNDING:
        break;
    }
    return std::nullopt;
}

// Adds quotes without escaping, so it suits only plain names. csvValue relies on this when it
// strips the outer quotes and nothing else.
std::string word(const std::string& value) { return "\"" + value + "\""; }

std::string dominanceName(Dominance dominance)
{
    switch (dominance) {
    case Dominance::STRICT:
        return "strict";
    case Dominance::WEAK:
        return "weak";
    case Dominance::NONE:
        break;
    }
    return "none";
}

std::vector<Member> propertyMembers(const SystemAnalysis& analysis)
{
    const MatrixProperties& properties = analysis.properties;
    std::vector<Member> members{
        {"equations", std::to_string(analysis.equations)},
        {"not_finite_row", count(properties.notFiniteRow)},
    };
    // After a row that is not finite the other members are left out altogether, not written as
    // null, so a reader of the output must allow for missing names.
    if (properties.notFiniteRow)
        return members;
    // One optional pair feeds two members, so the asymmetric row and column are either both
    // numbers or both null.
    const auto entry = properties.asymmetricEntry;
    members.insert(
        members.end(),
        {{"zero_diagonal_row", count(properties.zeroDiagonalRow)},
         {"dominance", word(dominanceName(properties.dominance))},
         {"dominance_row", count(properties.dominanceRow)},
         {"symmetric", truth(properties.symmetric)},
         {"asymmetric_row", count(entry ? std::optional(entry->first) : std::nullopt)},
         {"asymmetric_column", count(entry ? std::optional(entry->second) : std::nullopt)},
         {"positive_definite", truth(definiteTruth(properties.definiteness))},
         {"condition_estimate",
          number(analysis.condition.estimated ? std::optional(analysis.condition.value)
                                              : std::nullopt)}});
    return members;
}

std::vector<Member> methodMembers(const MethodAnalysis& method, int maxSweeps)
{
    const std::optional<SweepForecast>& forecast = method.forecast;
    std::vector<Member> members{
        {"method", word(std::string(namesOf(method.iteration.method).option))}};
    // `parameter.value` is a pointer to a member of Iteration, so a method's parameters are
    // reported from its table of names; a method without parameters adds nothing here.
    for (const MethodParameter& parameter : namesOf(method.iteration.method).parameters)
        members.push_back(
            {std::string(parameter.reportKey), number(method.iteration.*parameter.value)});
    // Sweeps that were really made outrank the radius: with `swept` set, "converges" is true
    // whatever the radius says, and with neither it is null. A forecast of 40 sweeps under a limit
    // of 100 gives "within_limit" true; with `more` set the count is only a lower bound, so the
    // answer is false. The digits read the radius unchecked, so converges() may hold only where
    // there is one.
    members.insert(
        members.end(),
        {{"spectral_radius", number(method.radius)},
         {"converges", truth(method.swept    ? std::optional(true)
                             : method.radius ? std::optional(method.converges())
                                             : std::nullopt)},
         {"digits_per_sweep",
          number(method.converges() ? std::optional(digitsPerSweep(*method.radius))
                                    : std::nullopt)},
         {"sweeps_forecast", count(forecast ? std::optional(forecast->sweeps) : std::nullopt)},
         {"forecast_more", truth(forecast ? std::optional(forecast->more) : std::nullopt)},
         {"within_limit",
          truth(forecast ? std::optional(!forecast->more && forecast->sweeps <= maxSweeps)
                         : std::nullopt)}});
    // These four members exist only for a method judged by its sweeps; "radius_decides" is
    // therefore never written as true, only left out.
    if (const std::optional<SweptChanges>& swept = method.swept)
        members.insert(members.end(), {{"radius_decides", truth(false)},
                                       {"swept_sweeps", count(std::optional(swept->sweeps))},
                                       {"swept_growth", number(swept->largestGrowth)},
                                       {"swept_shrink", number(swept->shrink)}});
    return members;
}

// "cg", or "cg.jacobi" for a preconditioned one: the CSV rows' prefix, in the letters, dots and
// dashes of the other names.
std::string krylovName(const Iteration& iteration)
{
    // Without the preconditioner in the prefix, two runs of one method with different
    // preconditioners would give CSV rows of the same name.
    const std::string name(namesOf(iteration.method).option);
    return iteration.preconditioner
               ? name + "." + std::string(namesOf(*iteration.preconditioner).option)
               : name;
}

std::vector<Member> krylovMembers(const KrylovAnalysis& method, int maxSweeps)
{
    const std::optional<KrylovForecast>& forecast = method.forecast;
    // Optional at two levels: a forecast may hold a condition number but no steps. Then
    // "condition_number" is a number while "steps_forecast" and "within_limit" are null.
    const std::optional<long long> steps = forecast ? forecast->steps : std::nullopt;
    return {
        {"method", word(std::string(namesOf(method.iteration.method).option))},
        {"preconditioner", method.iteration.preconditioner
                               ? word(std::string(namesOf(*method.iteration.preconditioner).option))
                               : "null"},
        {"condition_number", number(forecast ? std::optional(forecast->condition) : std::nullopt)},
        {"steps_forecast", count(steps)},
        {"within_limit", truth(steps ? std::optional(*steps <= maxSweeps) : std::nullopt)}};
}

std::vector<Member> forecastMembers(const SystemAnalysis& analysis)
{
    if (!methodsCanStart(analysis.properties))
        return {};
    std::vector<Member> members = {
        {"precision", number(analysis.precision)},
        {"precision_given", truth(analysis.precisionGiven)},
        {"max_sweeps", std::to_string(analysis.maxSweeps)},
        {"best_omega", number(analysis.best ? std::optional(analysis.best->omega) : std::nullopt)},
        {"best_omega_spectral_radius",
         number(analysis.best ? std::optional(analysis.best->radius) : std::nullopt)}};
    // Written only when the radii were not computed, which tells their nulls apart from radii that
    // were sought and not found.
    if (!analysis.radiiComputed)
        members.push_back({"spectral_radii_computed", "false"});
    if (analysis.best && analysis.best->radiusByTheory)
        members.push_back({"best_omega_spectral_radius_from", "\"young\""});
    return members;
}

std::string jsonObject(const std::vector<Member>& members, const std::string& indent,
                       const std::string& closing)
{
    std::string text = "{\n";
    // The comma follows each member but the last, since strict JSON allows none before the closing
    // brace.
    for (std::size_t i = 0; i < members.size(); ++i)
        text += indent + "\"" + members[i].name + "\": " + members[i].json +
                (i + 1 < members.size() ? ",\n" : "\n");
    return text + closing + "}";
}

// Objects as a JSON array under a member indented by `pad`.
std::string jsonArray(const std::vector<std::vector<Member>>& objects, const std::string& pad)
{
    std::string text = "[";
    // With a `pad` of two spaces the objects' braces stand at four spaces and their members at
    // six.
    for (std::size_t i = 0; i < objects.size(); ++i)
        text +=
            (i == 0 ? "\n" : ",\n") + pad + "  " + jsonObject(objects[i], pad + "    ", pad + "  ");
    return text + "\n" + pad + "]";
}

std::string csvValue(const std::string& json)
{
    // Undoes the JSON form: null becomes an empty field and "weak" loses its quotes. No CSV
    // quoting is added, so a value must not hold a comma or a line feed.
    if (json == "null")
        return "";
    if (json.size() >= 2 && json.front() == '"')
        return json.substr(1, json.size() - 2);
    return json;
}

} // namespace

std::string jsonAnalysis(const SystemAnalysis& analysis, int indent)
{
    const std::string pad(static_cast<std::size_t>(indent), ' ');
    std::vector<Member> members = propertyMembers(analysis);
    const std::vector<Member> forecasts = forecastMembers(analysis);
    members.insert(members.end(), forecasts.begin(), forecasts.end());
    // "methods" is written whenever the methods can start, "krylov_methods" only when there is at
    // least one.
    if (methodsCanStart(analysis.properties)) {
        std::vector<std::vector<Member>> methods;
        for (const MethodAnalysis& method : analysis.methods)
            methods.push_back(methodMembers(method, analysis.maxSweeps));
        members.push_back({"methods", jsonArray(methods, pad)});
        std::vector<std::vector<Member>> krylov;
        for (const KrylovAnalysis& method : analysis.krylov)
            krylov.push_back(krylovMembers(method, analysis.maxSweeps));
        if (!krylov.empty())
            members.push_back({"krylov_methods", jsonArray(krylov, pad)});
    }
    // The brace stands two spaces left of the members, so `indent` must be at least 2: substr
    // throws std::out_of_range on a shorter pad. At 2 the brace is at the margin.
    return jsonObject(members, pad, pad.substr(2));
}

std::string csvAnalysis(const SystemAnalysis& analysis)
{
    std::string text = "name,value\n";
    std::vector<Member> members = propertyMembers(analysis);
    const std::vector<Member> forecasts = forecastMembers(analysis);
    members.insert(members.end(), forecasts.begin(), forecasts.end());
    for (const Member& member : members)
        text += member.name + "," + csvValue(member.json) + "\n";
    for (const MethodAnalysis& method : analysis.methods) {
        const std::string prefix(namesOf(method.iteration.method).option);
        // The prefix already names the method, so its own member is skipped; the rest become rows
        // such as "jacobi.converges,true".
        for (const Member& member : methodMembers(method, analysis.maxSweeps))
            if (member.name != "method")
                text += prefix + "." + member.name + "," + csvValue(member.json) + "\n";
    }
    for (const KrylovAnalysis& method : analysis.krylov) {
        const std::string prefix = krylovName(method.iteration);
        // The preconditioner is skipped as well, being part of a prefix such as "cg.jacobi".
        for (const Member& member : krylovMembers(method, analysis.maxSweeps))
            if (member.name != "method" && member.name != "preconditioner")
                text += prefix + "." + member.name + "," + csvValue(member.json) + "\n";
    }
    return text;
}

} // namespace itersolve
