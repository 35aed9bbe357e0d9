#include "solver/iterative_solver.h"

#include "solver/gauss_seidel_sweep.h"
#include "solver/jacobi_sweep.h"
#include "solver/sor_sweep.h"
#include "solver/sweep_terms.h"

#include <algorithm>
#include <cmath>

namespace itersolve {

namespace {

bool allFinite(const Vector& vector)
{
    return std::all_of(vector.data.begin(), vector.data.end(),
                       [](double value) { return std::isfinite(value); });
}

} // namespace

double largestChange(const Vector& prev, const Vector& cur)
{
    double delta = 0;
    for (int k = 0; k < cur.n(); ++k)
        delta = std::fmax(delta, std::fabs(cur.data[k] - prev.data[k]));
    return delta;
}

namespace {

// The last iterate's residuals, from one more pass of the lanes whose sweep is thrown away.
void addLastResiduals(const JacobiPlan& jacobi, const Matrix& A, const Vector& b,
                      std::vector<double>& residuals, SolveResult& result)
{
    if (residuals.empty())
        return;
    const Vector& last = result.history.back();
    Vector unused{std::vector<double>(last.data.size())};
    sweepJacobi(jacobi, A, b, last, unused, residuals.data());
    result.largestResiduals.push_back(
        largestResidual(residuals.data(), static_cast<int>(residuals.size())));
}

} // namespace

SolveResult solve(Method method, const Matrix& A, const Vector& b, const Vector& x, double e,
                  std::FILE* out, int digits, double omega, bool withResiduals)
{
    SolveResult result;
    History& history = result.history;
    history.reserve(HISTORY_CAPACITY);
    history.push_back(x);
    const JacobiPlan jacobi = method == Method::JACOBI ? planJacobi(A) : JacobiPlan{};
    // The lanes form the residuals beside the products; the row blocks would do the work twice.
    std::vector<double> residuals(
        withResiduals && jacobi.form != JacobiForm::ROW_BLOCKS ? x.data.size() : 0);
    double delta = 0;
    do {
        if (static_cast<int>(history.size()) == HISTORY_CAPACITY) {
            // Values that are not finite say more about the run than the sweeps running out.
            result.failure =
                allFinite(history.back()) ? SolveFailure::NO_CONVERGENCE : SolveFailure::NOT_FINITE;
            addLastResiduals(jacobi, A, b, residuals, result);
            return result;
        }
        const Vector& prev = history.back();
        Vector cur{std::vector<double>(prev.data.size())};
        switch (method) {
        case Method::JACOBI:
            sweepJacobi(jacobi, A, b, prev, cur, residuals.empty() ? nullptr : residuals.data());
            if (!residuals.empty())
                result.largestResiduals.push_back(
                    largestResidual(residuals.data(), static_cast<int>(residuals.size())));
            break;
        case Method::GAUSS_SEIDEL:
            sweepGaussSeidel(A, b, prev, cur);
            break;
        case Method::SOR:
            sweepSor(A, b, prev, cur, omega);
            break;
        }
        delta = largestChange(prev, cur);
        printVector(cur, out, digits);
        std::fflush(out); // each iterate is seen the moment it exists
        history.push_back(std::move(cur));
    } while (delta > e);

    if (!allFinite(history.back()))
        result.failure = SolveFailure::NOT_FINITE;
    addLastResiduals(jacobi, A, b, residuals, result);
    return result;
}

} // namespace itersolve
