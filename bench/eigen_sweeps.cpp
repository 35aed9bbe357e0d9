// What a user of Eigen would write instead of itersolve for a Matrix Market system: the matrix
// read by Eigen's own loadMarket, b = A (1, ..., 1), then SWEEPS sweeps from zero, Jacobi as
// x = (b - R x) / d and Gauss-Seidel as x = L \ (b - U x), with Eigen's sparse products and
// triangular solve. The methods ending in "-rows" sweep the rows of Eigen's matrix by hand in
// itersolve's order of operations (b(k) less each product off the diagonal in column order, then
// the division), which must give itersolve's result to the last digit. Writes the last iterate
// with 17 digits, one value a line.
//   eigen_sweeps jacobi|gauss-seidel|jacobi-rows|gauss-seidel-rows FILE SWEEPS
#include <Eigen/Sparse>
#include <unsupported/Eigen/SparseExtra>

#include <cstdio>
#include <cstdlib>
#include <cstring>

using RowMatrix = Eigen::SparseMatrix<double, Eigen::RowMajor>;

// One sweep row by row; Gauss-Seidel's takes the new values before the diagonal.
void sweepRows(const RowMatrix& A, const Eigen::VectorXd& b, bool gaussSeidel,
               const Eigen::VectorXd& prev, Eigen::VectorXd& cur)
{
    for (Eigen::Index k = 0; k < A.outerSize(); ++k) {
        double value = b(k);
        double diagonal = 0;
        for (RowMatrix::InnerIterator it(A, k); it; ++it) {
            if (it.col() == k)
                diagonal = it.value();
            else
                value = value - it.value() * (gaussSeidel && it.col() < k ? cur : prev)(it.col());
        }
        cur(k) = value / diagonal;
    }
}

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: eigen_sweeps jacobi|gauss-seidel|jacobi-rows|"
                             "gauss-seidel-rows FILE SWEEPS\n");
        return 2;
    }
    const bool jacobi = std::strcmp(argv[1], "jacobi") == 0;
    const bool byRows = std::strstr(argv[1], "-rows") != nullptr;
    RowMatrix A;
    if (!Eigen::loadMarket(A, argv[2]))
        return 1;
    const int sweeps = std::atoi(argv[3]);
    const Eigen::VectorXd b = A * Eigen::VectorXd::Ones(A.cols());
    Eigen::VectorXd x = Eigen::VectorXd::Zero(A.cols());
    if (byRows) {
        Eigen::VectorXd next = x;
        for (int s = 0; s < sweeps; ++s) {
            sweepRows(A, b, std::strncmp(argv[1], "gauss", 5) == 0, x, next);
            x.swap(next);
        }
    } else if (jacobi) {
        const Eigen::VectorXd d = A.diagonal();
        Eigen::SparseMatrix<double, Eigen::RowMajor> R = A;
        R.diagonal().setZero();
        R.prune(0.0);
        for (int s = 0; s < sweeps; ++s)
            x = (b - R * x).cwiseQuotient(d);
    } else {
        const Eigen::SparseMatrix<double, Eigen::RowMajor> L = A.triangularView<Eigen::Lower>();
        const Eigen::SparseMatrix<double, Eigen::RowMajor> U =
            A.triangularView<Eigen::StrictlyUpper>();
        for (int s = 0; s < sweeps; ++s)
            x = L.triangularView<Eigen::Lower>().solve(b - U * x);
    }
    for (Eigen::Index k = 0; k < x.size(); ++k)
        std::printf("%.17g\n", x(k));
    return 0;
}
