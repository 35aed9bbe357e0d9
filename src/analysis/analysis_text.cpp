/*
 * Writes a finished SystemAnalysis to a stream as lines for a human reader. writeAnalysis gathers
 * the text in one string, from the matrix's properties down to the single methods, and the helpers
 * each return a line or a part of one. Early findings decide what follows: a row that is not
 * finite ends the text, and the stationary and Krylov methods are described only where the methods
 * can start. The wish for `digits` is handed down unchanged to analysisNumber, which formats the
 * measured values, while counts and limits go through std::to_string.
 */
#include "analysis/analysis_text.h"

#include "analysis/chebyshev_forecast.h"
#include "analysis/portable_math.h"
#include "analysis/spectral_radius.h"
#include "records/byte_size.h"
#include "records/digits_writer.h"

#include <cctype>
#include <cmath>

namespace itersolve {

namespace {

// The number is printed as it stands, because the analysis already counts rows from 1.
std::string rowText(int row) { return "row " + std::to_string(row); }

// Reads `dominanceRow` without a test for weak and for no dominance, so the analysis must set it
// in both cases; for strict dominance it is not read. The line comes back without a line feed.
std::string dominanceLine(const MatrixProperties& properties)
{
    switch (properties.dominance) {
    case Dominance::STRICT:
        // Strict dominance by rows keeps the largest row sum of Jacobi's iteration matrix below 1,
        // so convergence can be stated here without any spectral radius.
        return "Diagonal dominance by rows: strict: Jacobi and Gauss\u2013Seidel converge";
    case Dominance::WEAK:
        return "Diagonal dominance by rows: weak, " + rowText(*properties.dominanceRow) +
               " not strict: convergence is not implied";
    case Dominance::NONE:
        break;
    }
    return "Diagonal dominance by rows: none, " + rowText(*properties.dominanceRow) +
           " fails: convergence is not implied";
}

std::string symmetryLines(const MatrixProperties& properties)
{
    // `asymmetricEntry` must be set whenever the matrix is not symmetric. Definiteness is then not
    // mentioned at all, so the result is one line instead of two; both forms end with a line feed.
    if (!properties.symmetric)
        return "Symmetric: no, " + rowText(properties.asymmetricEntry->first) + " column " +
               std::to_string(properties.asymmetricEntry->second) +
               " differs from its mirror entry\n";
    std::string lines = "Symmetric: yes\n";
    switch (properties.definiteness) {
    case Definiteness::NOT_CHECKED:
        return lines + "Positive definite: not checked past " + std::to_string(LARGEST_CHOLESKY) +
               " equations\n";
    case Definiteness::SHOWN:
        // The Ostrowski–Reich theorem, for a symmetric positive definite matrix; Gauss–Seidel is
        // its case ω = 1.
        return lines + "Positive definite: yes: Gauss\u2013Seidel and SOR converge for every "
                       "0 < \u03c9 < 2\n";
    case Definiteness::WITHIN_ROUNDING:
        // Kept apart from a plain "no": rounding hides the sign of the least eigenvalue, so
        // neither answer is claimed. The JSON report writes null for it.
        return lines + "Positive definite: not shown, its least eigenvalue is within rounding of "
                       "0: convergence is not implied\n";
    case Definiteness::NOT_POSITIVE:
        break;
    }
    return lines + "Positive definite: no: convergence is not implied\n";
}

std::string forecastText(const std::optional<SweepForecast>& forecasts,
                         const SystemAnalysis& analysis)
{
    if (!forecasts)
        return "no sweeps forecast";
    const SweepForecast& forecast = *forecasts;
    // Comes before the comparison with the limit, because the count is then only a lower bound and
    // must not be reported as within it.
    if (forecast.more)
        return "more than " + std::to_string(forecast.sweeps) + " sweeps forecast, beyond the " +
               "limit of " + std::to_string(analysis.maxSweeps);
    const std::string sweeps = std::to_string(forecast.sweeps) +
                               (forecast.sweeps == 1 ? " sweep forecast" : " sweeps forecast");
    // A count equal to the limit is within it: 100 sweeps under a limit of 100 read "100 sweeps
    // forecast, within the limit of 100".
    return sweeps + (forecast.sweeps <= analysis.maxSweeps ? ", within " : ", beyond ") +
           "the limit of " + std::to_string(analysis.maxSweeps);
}

// The parameter at whose best value the analysis takes a method, if it takes one.
const MethodParameter* bestParameterOf(const Iteration& iteration)
{
    const std::span<const MethodParameter> parameters = namesOf(iteration.method).parameters;
    // The pointer leads into the table behind namesOf, which must outlive its use. Only the first
    // parameter counts as the one with a best value; nullptr marks a method without parameters.
    return parameters.empty() ? nullptr : &parameters.front();
}

// What a method is called in the analysis: "Jacobi", "Gauss–Seidel", "SOR at the best ω".
std::string methodTitle(const Iteration& iteration)
{
    const std::string title(namesOf(iteration.method).title);
    const MethodParameter* best = bestParameterOf(iteration);
    return best != nullptr ? title + " at the best " + std::string(best->symbol) : title;
}

// Four outcomes in a fixed order: no radius, judged by sweeps, divergent, convergent. Each return
// protects the lines below it, the first one the reading of the radius.
std::string methodLine(const MethodAnalysis& method, const SystemAnalysis& analysis, int digits)
{
    std::string line = methodTitle(method.iteration) + ": spectral radius ";
    if (!method.radius)
        return line + "not found (the eigenvalues did not settle)";
    line += analysisNumber(*method.radius, digits);
    // Must stay ahead of the converges() test: here the sweeps overrule the eigenvalues, and a
    // radius of 1 or more would otherwise be reported as divergence. The growth is mentioned only
    // above 1, since at 1 or below the change never exceeded its first size.
    if (const std::optional<SweptChanges>& swept = method.swept)
        return line + " by its eigenvalues, but the matrix is far from normal: over " +
               std::to_string(swept->sweeps) + " sweeps with b = 0 the first change " +
               (swept->largestGrowth > 1
                    ? "grew to " + analysisNumber(swept->largestGrowth, digits) +
                          " times itself, then "
                    : std::string()) +
               "shrank to " + analysisNumber(swept->shrink, digits) +
               " of itself, so the radius does not decide: it converges";
    if (!method.converges())
        return line + ", diverges";
    return line + ", converges, " + analysisNumber(digitsPerSweep(*method.radius), digits) +
           " digits a sweep, " + forecastText(method.forecast, analysis);
}

// "Chebyshev over SSOR (ω = 1.5): eigenvalues in [...], ...": the interval of the accelerated
// iteration's eigenvalues, the rate it gives and the forecast; or why there is no interval.
std::string chebyshevLine(const ChebyshevAnalysis& chebyshev, const SystemAnalysis& analysis,
                          int digits)
{
    std::string line = acceleratedTitle(chebyshev.iteration, digits) + ": ";
    // `refusal` is the reason in words and is read only when there is no interval; past this
    // return the interval may be dereferenced.
    if (!chebyshev.bounds.interval)
        return line + "no bounds of the eigenvalues: " + chebyshev.bounds.refusal;
    const EigenvalueInterval& spectrum = *chebyshev.bounds.interval;
    // One rate serves twice, as the factor of a step and, through digitsPerSweep, as decimal
    // digits, so the two figures cannot disagree.
    const double rate = chebyshevRate(spectrum);
    return line + intervalText(spectrum, digits) + ", " + analysisNumber(rate, digits) +
           " a step asymptotically, " + analysisNumber(digitsPerSweep(rate), digits) +
           " digits a sweep, " + forecastText(chebyshev.forecast, analysis);
}

// What a Krylov method is called in the analysis: "conjugate gradients, preconditioned by Jacobi".
std::string krylovTitle(const Iteration& iteration)
{
    const std::string title(namesOf(iteration.method).title);
    return iteration.preconditioner ? title + ", preconditioned by " +
                                          std::string(namesOf(*iteration.preconditioner).title)
                                    : title;
}

std::string krylovLine(const KrylovAnalysis& method, const SystemAnalysis& analysis, int digits)
{
    std::string line = krylovTitle(method.iteration) + ": condition number ";
    // The title is written for the middle of a sentence and starts a line here. The cast to
    // unsigned char is needed because std::toupper is undefined for negative values other than
    // EOF.
    line.front() = static_cast<char>(std::toupper(static_cast<unsigned char>(line.front())));
    // Tells "never tried, because of the size" from "tried without a result", which the next test
    // reports; both leave no forecast to read.
    if (!method.computed)
        return line + "not computed past " + std::to_string(LARGEST_PLAIN_LANCZOS) +
               " equations but for a constant diagonal";
    if (!method.forecast)
        return line + "not found (the ends of the spectrum did not settle)";
    line += analysisNumber(method.forecast->condition, digits);
    // The condition number may be known while the steps are not, so the line still gives the first
    // before it stops.
    const std::optional<long long>& steps = method.forecast->steps;
    if (!steps)
        return line + ", no steps forecast";
    return line + ", " + std::to_string(*steps) + (*steps == 1 ? " step" : " steps") +
           " forecast to shrink the error by the precision" +
           (*steps <= analysis.maxSweeps ? ", within " : ", beyond ") + "the limit of " +
           std::to_string(analysis.maxSweeps);
}

// How the best factor was found, where that is not plain: Young's factor past the dense size,
// where its radius is taken as omega - 1, and Young's on a matrix not shown consistently ordered,
// which may not be the best (nor where Jacobi's eigenvalues are not shown real). A factor searched,
// or Young's on a consistently ordered matrix with its radius computed, or one of radius 0, is the
// best factor, and its line says no more.
std::string howFound(const BestOmega& best, int equations, bool ordered)
{
    // No spectral radius lies below 0, so such a factor needs no remark, whichever way it was
    // found.
    if (best.radius == 0)
        return "";
    switch (best.from) {
    case OmegaFrom::SEARCH:
        break;
    case OmegaFrom::YOUNG_ORDERED:
        if (equations <= LARGEST_WHOLE_SOR)
            break;
        // Young's formula is ω = 2 / (1 + √(1 − ρ)), with ρ Gauss–Seidel's radius. For ρ = 0.64
        // the root is 0.6, so ω = 1.25 and SOR's radius is ω − 1 = 0.25.
        return " (Young's \u03c9 from Gauss\u2013Seidel's radius, and \u03c9 \u2212 1 for its "
               "radius: exact, the matrix consistently ordered)";
    case OmegaFrom::YOUNG:
        // Two separate questions give four texts: `ordered` decides which condition of Young's
        // theory is still open, real eigenvalues or the ordering, and `radiusByTheory` whether the
        // radius is ω − 1 or was computed.
        if (ordered)
            return best.radiusByTheory
                       ? " (Young's \u03c9 from Gauss\u2013Seidel's radius, and \u03c9 \u2212 1 "
                         "for its radius: exact only where Jacobi's eigenvalues are real, which "
                         "they are not shown to be)"
                       : " (Young's \u03c9 from Gauss\u2013Seidel's radius, its radius computed: "
                         "the best factor only where Jacobi's eigenvalues are real, which they "
                         "are not shown to be)";
        return best.radiusByTheory
                   ? " (Young's \u03c9 from Gauss\u2013Seidel's radius, and \u03c9 \u2212 1 for "
                     "its radius: exact only where the matrix is consistently ordered, which it is "
                     "not shown to be)"
                   : " (Young's \u03c9 from Gauss\u2013Seidel's radius, its radius computed: the "
                     "best factor only where the matrix is consistently ordered, which it is not "
                     "shown to be)";
    // The factor reported is not Young's here; the remark names the condition of his theory that
    // was not shown to hold.
    case OmegaFrom::NOT_YOUNG:
        if (ordered)
            return " (Young's \u03c9 from Gauss\u2013Seidel's radius does no better, Jacobi's "
                   "eigenvalues not shown real)";
        return " (Young's \u03c9 from Gauss\u2013Seidel's radius does no better, the matrix not "
               "shown consistently ordered)";
    }
    return "";
}

// Past the search, Gauss-Seidel's radius (the second method's, after Jacobi's) found but not
// clearly below 1: Young's formula gives no factor.
bool noFactorPastTheSearch(const SystemAnalysis& analysis)
{
    // The size is tested before methods[1] is touched, so the index stays in range. In a system
    // small enough for the search, a missing factor is not reported by this test.
    return analysis.equations > WHOLE_DECOMPOSITION_LIMIT && !analysis.best &&
           analysis.methods.size() == 2 && analysis.methods[1].radius;
}

// What the rounding of A and b lets the solution be, from A's condition number.
std::string conditionLine(const SystemAnalysis& analysis, int digits)
{
    // The reasons for skipping the estimate come first, because `value` is meaningful only when
    // one was made. Every return ends with a line feed, unlike the methods' lines, to which the
    // caller adds it.
    const ConditionEstimate& condition = analysis.condition;
    if (condition.skip == SparseConditionSkip::MEMORY)
        return "Condition number: not estimated: a sparse LU factorisation of A may take " +
               byteSize(condition.factorBytes) + ", more than the memory budget leaves it (" +
               byteSize(condition.memoryLeft) + ", --max-memory)\n";
    // The cast makes std::to_string write a whole number; a floating value would come out with six
    // decimals.
    if (condition.skip == SparseConditionSkip::WORK)
        return "Condition number: not estimated: a sparse LU factorisation of A may take more "
               "than " +
               std::to_string(MOST_FACTOR_ENTRIES) + " entries or " +
               std::to_string(static_cast<long long>(MOST_FACTOR_WORK)) + " multiplications\n";
    // A nan fails this test too, so it takes the same line as infinity.
    if (!std::isfinite(condition.value))
        return "Condition number: infinite: A is singular to working precision\n";
    // Worked out once and quoted up to twice, the second time only when the solution is meant to
    // be all ones.
    const std::string accuracy = analysisNumber(attainableAccuracy(condition.value), digits);
    return "Condition number: about " + analysisNumber(condition.value, digits) +
           " (1-norm, estimated): the rounding of A and b may move x by about " + accuracy +
           " of its size" +
           (analysis.solutionIsOnes
                ? ", so the solution is all ones only to within about " + accuracy
                : std::string()) +
           "\n";
}

} // namespace

std::string analysisNumber(double value, int digits)
{
    // The string takes its end from what writeNumberWithDigits returns, not from a terminating
    // zero.
    char text[MAX_LONG_NUMBER_TEXT + 1];
    return std::string(text, writeNumberWithDigits(text, value, digits));
}

std::string acceleratedTitle(const Iteration& iteration, int digits)
{
    std::string title = std::string(namesOf(iteration.method).title) + " over " +
                        std::string(namesOf(iteration.over).title);
    // Reads each parameter of the inner method out of the iteration through a pointer to member.
    // An inner method without parameters leaves the title without brackets.
    for (const MethodParameter& parameter : namesOf(iteration.over).parameters)
        title += " (" + std::string(parameter.symbol) + " = " +
                 analysisNumber(iteration.*parameter.value, digits) + ")";
    return title;
}

std::string intervalText(const EigenvalueInterval& spectrum, int digits)
{
    // For a consistently ordered matrix Jacobi's eigenvalues come in pairs of opposite sign, so
    // the upper end fixes the lower one and `lowest` is not read: a highest of 0.95 prints as
    // [-0.95, 0.95].
    const double lowest = spectrum.symmetric ? -spectrum.highest : spectrum.lowest;
    return "eigenvalues in [" + analysisNumber(lowest, digits) + ", " +
           analysisNumber(spectrum.highest, digits) + "] (by Lanczos" +
           (spectrum.symmetric ? ", symmetric about 0: the matrix is consistently ordered)" : ")");
}

void writeAnalysis(const SystemAnalysis& analysis, std::FILE* out, int digits)
{
    const MatrixProperties& properties = analysis.properties;
    std::string text = "Analysis:\n";
    // This branch writes the text itself, because its return passes by the fputs at the end. The
    // properties after it are not read, as nothing more was computed.
    if (properties.notFiniteRow) {
        text += "Entries not finite: in " + rowText(*properties.notFiniteRow) +
                ": nothing more is computed\n";
        std::fputs(text.c_str(), out);
        return;
    }
    text += "Entries not finite: none\n";
    // These methods divide by the diagonal entry of each row, so a single zero there stops them
    // all.
    text += properties.zeroDiagonalRow
                ? "Zero on the diagonal: " + rowText(*properties.zeroDiagonalRow) +
                      ": Jacobi and Gauss\u2013Seidel cannot start, nor SOR\n"
                : std::string("Zero on the diagonal: none\n");
    // Only the dominance line needs its line feed added; the other two bring their own.
    text += dominanceLine(properties) + "\n" + symmetryLines(properties) +
            conditionLine(analysis, digits);
    if (methodsCanStart(properties)) {
        text += "Precision for the forecasts: " + analysisNumber(analysis.precision, digits) +
                (analysis.precisionGiven ? "" : " (none given)") +
                ", the largest change of a sweep\n";
        // The size picks the reason: past LARGEST_LANCZOS no radius is computed for any matrix,
        // while below it the shape of the matrix was what ruled it out.
        if (!analysis.radiiComputed)
            text +=
                analysis.equations > LARGEST_LANCZOS
                    ? "Spectral radii: not computed past " + std::to_string(LARGEST_LANCZOS) +
                          " equations\n"
                    : "Spectral radii: not computed past " + std::to_string(LARGE_SYSTEM) +
                          " equations but for a symmetric matrix with a diagonal of one sign or "
                          "one whose Jacobi matrix is diagonally similar to a symmetric one\n";
        for (const MethodAnalysis& method : analysis.methods) {
            // `analysis.best` is read without a test, so a method with a parameter may be in the
            // list only when a best factor was found. Its line comes just before the method's own,
            // which refers to that factor.
            if (const MethodParameter* best = bestParameterOf(method.iteration))
                text += "Best " + std::string(best->symbol) + ": " +
                        analysisNumber(analysis.best->omega, digits) + ", spectral radius " +
                        analysisNumber(analysis.best->radius, digits) +
                        howFound(*analysis.best, analysis.equations,
                                 analysis.properties.consistentlyOrdered) +
                        "\n";
            text += methodLine(method, analysis, digits) + "\n";
        }
        // Explains why SOR is absent from the lines above when no factor came out of Young's
        // formula.
        if (noFactorPastTheSearch(analysis))
            text += "Best \u03c9: none found, Gauss\u2013Seidel's spectral radius not clearly "
                    "below 1 for Young's formula\n";
        for (const KrylovAnalysis& method : analysis.krylov)
            text += krylovLine(method, analysis, digits) + "\n";
    }
    // Stands outside the test of whether the methods can start; its own presence alone decides
    // whether the line is written.
    if (analysis.chebyshev)
        text += chebyshevLine(*analysis.chebyshev, analysis, digits) + "\n";
    std::fputs(text.c_str(), out);
}

} // namespace itersolve
