#include "iterative_solver.h"

#include <algorithm>
#include <cmath>

namespace {

bool allFinite(const Vector &vector)
{
    return std::all_of(vector.data.begin(), vector.data.end(),
                       [](double value) { return std::isfinite(value); });
}

// Row k's value from the values `left` has for the columns before the diagonal and `right`
// has for those after it.
double rowValue(const Matrix &A, const Vector &b, int k, const Vector &left, const Vector &right)
{
    const std::vector<double> &row = A.data[k];
    const int n = A.n();
    double value = b.data[k];
    for (int j = 0; j < k; ++j)
        value = value - row[j] * left.data[j];
    for (int j = k + 1; j < n; ++j)
        value = value - row[j] * right.data[j];
    return value / row[k];
}

} // namespace

void sweepJacobi(const Matrix &A, const Vector &b, const Vector &prev, Vector &cur)
{
    for (int k = 0; k < A.n(); ++k)
        cur.data[k] = rowValue(A, b, k, prev, prev);
}

void sweepGaussSeidel(const Matrix &A, const Vector &b, const Vector &prev, Vector &cur)
{
    for (int k = 0; k < A.n(); ++k)
        cur.data[k] = rowValue(A, b, k, cur, prev);
}

double largestChange(const Vector &prev, const Vector &cur)
{
    double delta = 0;
    for (int k = 0; k < cur.n(); ++k)
        delta = std::fmax(delta, std::fabs(cur.data[k] - prev.data[k]));
    return delta;
}

SolveResult solve(Method method, const Matrix &A, const Vector &b, const Vector &x, double e,
                  std::FILE *out)
{
    History history;
    history.reserve(HISTORY_CAPACITY);
    history.push_back(x);
    double delta = 0;
    do {
        if (static_cast<int>(history.size()) == HISTORY_CAPACITY)
            return SolveFailure::NO_CONVERGENCE;
        const Vector &prev = history.back();
        Vector cur{std::vector<double>(prev.data.size())};
        if (method == GAUSS_SEIDEL)
            sweepGaussSeidel(A, b, prev, cur);
        else
            sweepJacobi(A, b, prev, cur);
        delta = largestChange(prev, cur);
        printVector(cur, out);
        history.push_back(std::move(cur));
    } while (delta > e);

    if (!allFinite(history.back()))
        return SolveFailure::NOT_FINITE;
    return history;
}
