// The straightforward forms of the program's hot paths: the C library's stream reading, the
// plain row loop and one printf per value. Tests and fuzz targets prove the program's own
// forms identical to them; the benchmarks measure against them.
#pragma once

#include "operators/jacobi_sweep.h"
#include "reading/system_file.h"
#include "records/linear_system.h"

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <span>
#include <string>

namespace itersolve {

// readMatrixLine on a stream, one fscanf("%lf") per number.
LineRead referenceReadMatrixLine(std::FILE* file, std::span<double> matrixLine);

// The sweeps as one loop over each row's columns. Where a product's two factors are both not
// numbers, the coefficient's nan is the result.
void referenceSweepJacobi(const Matrix& A, const Vector& b, const Vector& prev, Vector& cur);
void referenceSweepGaussSeidel(const Matrix& A, const Vector& b, const Vector& prev, Vector& cur);
// Over-relaxation as the formula reads: the Gauss-Seidel value, then
// (1 - omega) prev(k) + omega value, each product on its own.
void referenceSweepSor(const Matrix& A, const Vector& b, const Vector& prev, Vector& cur,
                       double omega);

// Weighted Jacobi as the formula reads: Jacobi's values, then (1 - weight) prev(k) + weight of
// them, each product on its own.
void referenceSweepWeightedJacobi(const Matrix& A, const Vector& b, const Vector& prev, Vector& cur,
                                  double weight);
// Symmetric SOR: the sweep above, then the rows from the last to the first, each from the first
// half's values before its diagonal and its own after it.
void referenceSweepSsor(const Matrix& A, const Vector& b, const Vector& prev, Vector& cur,
                        double omega);

// printVector with one fprintf("%le, ") per value.
void referencePrintVector(const Vector& vector, std::FILE* out);

// What `print` (printVector or referencePrintVector) writes for the vector.
std::string printedBy(void (*print)(const Vector&, std::FILE*), const Vector& vector);

// The same value for a residual, which is only ever used as a magnitude: the same bits, or both
// not numbers, whatever their signs and payloads.
bool sameMagnitude(double a, double b);

// max_k |b(k) - (A x)(k)|, one row after the other: the first magnitude that is not finite ends it.
double plainLargestResidual(const Matrix& A, const Vector& b, const Vector& x);

// An n×n system, each row with its right-hand-side column, whose values (row by row, then b(k)
// and x(k)) are drawn from `value`.
template <typename ValueSource> LinearSystem systemOf(int n, ValueSource&& value)
{
    LinearSystem system;
    createMatrixRows(system.A, n);
    initVector(system.b, n);
    initVector(system.x, n);
    for (int k = 0; k < n; ++k) {
        system.A.data[k].resize(n + 1);
        for (double& a : system.A.data[k])
            a = value();
        system.b.data[k] = value();
        system.x.data[k] = value();
    }
    return system;
}

// The dense rows' entries that `stored` keeps, as sparse rows.
template <typename Keep> SparseMatrix sparseOf(const Matrix& A, Keep stored)
{
    SparseMatrix sparse;
    const int n = A.n();
    sparse.rowStart.push_back(0);
    for (int k = 0; k < n; ++k) {
        sparse.diagonal.push_back(A.data[k][k]);
        for (int j = 0; j < n; ++j) {
            if (j == k + 1)
                sparse.upperStart.push_back(sparse.value.size());
            if (j != k && stored(A.data[k][j])) {
                sparse.column.push_back(static_cast<std::uint32_t>(j));
                sparse.value.push_back(A.data[k][j]);
            }
        }
        if (k == n - 1) // the last row has no column after its diagonal
            sparse.upperStart.push_back(sparse.value.size());
        sparse.rowStart.push_back(sparse.value.size());
    }
    sparse.storedDiagonals = static_cast<std::size_t>(n);
    return sparse;
}

// The form's name in test and benchmark reports.
const char* jacobiFormName(JacobiForm form);
inline void PrintTo(const LineRead& line, std::ostream* os)
{
    static const char* const outcomes[] = {"values", "no number", "too long", "read failed"};
    *os << outcomes[static_cast<int>(line.outcome)] << " (" << line.count << ")";
}

inline void PrintTo(JacobiForm form, std::ostream* os) { *os << jacobiFormName(form); }

// Runs `sweeps` sweeps of each method from x in the program's forms (Jacobi in every form this
// processor can run) and in the plain one, each sweep from the last one's iterate. Answers where
// they first differ, in the bits of a value or in the printed text of an iterate; an empty text
// when they never do.
std::string firstSweepDifference(const Matrix& A, const Vector& b, const Vector& x, int sweeps);

} // namespace itersolve
