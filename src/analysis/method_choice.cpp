/*
 * Prices each forecast as its steps times the multiplications of one step, then ranks the prices.
 * Stationary and Krylov methods go into one list through the same productsOfStep(), so their costs
 * share a unit; a method without a usable forecast gets no entry.
 */
#include "analysis/method_choice.h"

#include <algorithm>

namespace itersolve {

namespace {

// What one pass over A costs: a multiplication a stored entry.
double entriesOf(const LinearSystem& system)
{
    if (system.isSparse())
        return static_cast<double>(system.sparse.nonzeros());
    // Held as a double so that the square cannot overflow an int: 100000 equations give 1e10.
    const double n = system.n();
    return n * n;
}

double productsOfStep(const Iteration& iteration, const LinearSystem& system)
{
    const MethodTraits& traits = namesOf(iteration.method).traits;
    int sweeps = traits.sweepsPerStep;
    // With one sweep each, a method and its preconditioner cost two passes over A a step.
    if (iteration.preconditioner)
        sweeps += namesOf(*iteration.preconditioner).traits.sweepsPerStep;
    return sweeps * entriesOf(system) + traits.vectorPassesPerStep * double(system.n());
}

} // namespace

std::vector<MethodCost> methodCosts(const SystemAnalysis& analysis, const LinearSystem& system)
{
    std::vector<MethodCost> costs;
    for (const MethodAnalysis& method : analysis.methods) {
        if (!method.converges() || !method.forecast)
            continue;
        const long long steps = method.forecast->sweeps;
        // A forecast marked `more` counts as past the limit however few its steps.
        costs.push_back({method.iteration, steps,
                         double(steps) * productsOfStep(method.iteration, system),
                         !method.forecast->more && steps <= analysis.maxSweeps});
    }
    for (const KrylovAnalysis& method : analysis.krylov) {
        if (!method.forecast || !method.forecast->steps)
            continue;
        const long long steps = *method.forecast->steps;
        costs.push_back({method.iteration, steps,
                         double(steps) * productsOfStep(method.iteration, system),
                         steps <= analysis.maxSweeps});
    }
    // Stability is what keeps the stationary methods ahead of the Krylov ones at equal cost.
    std::stable_sort(costs.begin(), costs.end(), [](const MethodCost& a, const MethodCost& b) {
        if (a.withinLimit != b.withinLimit)
            return a.withinLimit;
        return a.products < b.products;
    });
    return costs;
}

} // namespace itersolve
