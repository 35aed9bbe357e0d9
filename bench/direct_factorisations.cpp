// Times the sparse factorisations a direct solve could rest on, on one system: Eigen's
// SimplicialLDLT and SparseLU, and SuiteSparse's CHOLMOD and UMFPACK.
//   direct_factorisations SOLVER SYSTEM
// SOLVER: eigen-ldlt, eigen-lu, cholmod, umfpack. SYSTEM: a Matrix Market file, or
// convection:N (an unsymmetric convection-diffusion system on an N x N grid).
#include <Eigen/OrderingMethods>
#include <Eigen/SparseCholesky>
#include <Eigen/SparseLU>
#include <cholmod.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <umfpack.h>
#include <vector>

using SpMat = Eigen::SparseMatrix<double, Eigen::ColMajor, int>;
using Clock = std::chrono::steady_clock;

namespace {

// Only the first size on the size line shapes the result, so the file must hold a square matrix;
// input that ends early or an entry that doesn't parse ends the program with status 1.
SpMat readMarket(const char* path)
{
    std::FILE* f = std::fopen(path, "r");
    char line[1024];
    bool symmetric = false;
    if (!f || !std::fgets(line, sizeof line, f))
        std::exit(1);
    symmetric = std::strstr(line, "symmetric") != nullptr;
    // Leaves the first line after the banner that isn't a comment in `line`; that is the size
    // line, which the sscanf below takes apart.
    do
        if (!std::fgets(line, sizeof line, f))
            std::exit(1);
    while (line[0] == '%');
    long n = 0, m = 0, nnz = 0;
    std::sscanf(line, "%ld %ld %ld", &n, &m, &nnz);
    std::vector<Eigen::Triplet<double>> t;
    // An upper bound for a symmetric file, since entries on the diagonal aren't mirrored.
    t.reserve(static_cast<std::size_t>(symmetric ? 2 * nnz : nnz));
    for (long e = 0; e < nnz; ++e) {
        long i = 0, j = 0;
        double v = 0;
        if (std::fscanf(f, "%ld %ld %lf", &i, &j, &v) != 3)
            std::exit(1);
        // Matrix Market counts from 1, Eigen from 0: in a symmetric file the entry "3 1 -2"
        // becomes (2, 0) and (0, 2), both -2.
        t.emplace_back(i - 1, j - 1, v);
        // A mirrored diagonal entry would be doubled, because setFromTriplets adds up duplicates.
        if (symmetric && i != j)
            t.emplace_back(j - 1, i - 1, v);
    }
    std::fclose(f);
    SpMat A(n, n);
    A.setFromTriplets(t.begin(), t.end());
    return A;
}

// -Δu + c·∇u on an N x N grid, first-order upwind convection (c = (40, 20) per unit length,
// h = 1/(N+1)), scaled by h²: an M-matrix, unsymmetric.
SpMat convection(int N)
{
    // With N = 39, h = 0.025, cx = 1 and cy = 0.5: the diagonal is 5.5 and the neighbours are -2,
    // -1, -1.5 and -1, so an interior row sums to zero.
    const double h = 1.0 / (N + 1), cx = 40 * h, cy = 20 * h;
    std::vector<Eigen::Triplet<double>> t;
    const auto at = [N](int i, int j) { return i * N + j; };
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j) {
            const int k = at(i, j);
            t.emplace_back(k, k, 4 + cx + cy);
            // Neighbours outside the grid are dropped, which amounts to u = 0 on the boundary.
            // Testing j rather than k keeps the end of one grid row from being coupled to the
            // start of the next.
            if (j > 0)
                t.emplace_back(k, at(i, j - 1), -1 - cx);
            if (j + 1 < N)
                t.emplace_back(k, at(i, j + 1), -1);
            if (i > 0)
                t.emplace_back(k, at(i - 1, j), -1 - cy);
            if (i + 1 < N)
                t.emplace_back(k, at(i + 1, j), -1);
        }
    SpMat A(N * N, N * N);
    A.setFromTriplets(t.begin(), t.end());
    return A;
}

double seconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// Times are in seconds. factorEntries counts the lower factor alone for the symmetric solvers but
// L and U together for the LU ones, so compare it with that in mind.
struct Timing {
    double analyse = 0, factor = 0, solve = 0;
    long factorEntries = 0;
    Eigen::VectorXd x;
};

// `entries` reads the size of the factors, which each Eigen solver exposes differently; it runs
// after the last clock reading and so costs no measured time.
template <typename Solver>
Timing eigenSolve(const SpMat& A, const Eigen::VectorXd& b, long (*entries)(Solver&))
{
    Solver s;
    Timing t;
    auto t0 = Clock::now();
    s.analyzePattern(A);
    auto t1 = Clock::now();
    s.factorize(A);
    auto t2 = Clock::now();
    if (s.info() != Eigen::Success)
        std::fprintf(stderr, "factorisation failed\n");
    // solve() returns an expression; assigning it to a vector is what makes the substitution run
    // inside the timed span.
    t.x = s.solve(b);
    auto t3 = Clock::now();
    t.analyse = seconds(t0, t1);
    t.factor = seconds(t1, t2);
    t.solve = seconds(t2, t3);
    t.factorEntries = entries(s);
    return t;
}

Timing cholmodSolve(const SpMat& A, const Eigen::VectorXd& b)
{
    cholmod_common c;
    cholmod_start(&c);
    // CHOLMOD gets one triangle only, so the answer solves A x = b only if A is symmetric.
    SpMat lower = A.triangularView<Eigen::Lower>();
    lower.makeCompressed();
    // A header over `lower`'s own arrays, with nothing copied: `lower` must outlive its use, and
    // `s` is not handed to a CHOLMOD free function.
    cholmod_sparse s{};
    s.nrow = s.ncol = static_cast<std::size_t>(A.rows());
    s.nzmax = static_cast<std::size_t>(lower.nonZeros());
    s.p = lower.outerIndexPtr();
    s.i = lower.innerIndexPtr();
    s.x = lower.valuePtr();
    // Negative means that the lower triangle is stored and the upper one implied.
    s.stype = -1;
    s.itype = CHOLMOD_INT;
    s.xtype = CHOLMOD_REAL;
    s.dtype = CHOLMOD_DOUBLE;
    s.sorted = 1;
    s.packed = 1;
    Timing t;
    auto t0 = Clock::now();
    cholmod_factor* L = cholmod_analyze(&s, &c);
    auto t1 = Clock::now();
    cholmod_factorize(&s, L, &c);
    auto t2 = Clock::now();
    cholmod_dense* B = cholmod_zeros(s.nrow, 1, CHOLMOD_REAL, &c);
    std::memcpy(B->x, b.data(), sizeof(double) * s.nrow);
    cholmod_dense* X = cholmod_solve(CHOLMOD_A, L, B, &c);
    auto t3 = Clock::now();
    // Copies the solution out before X is freed.
    t.x = Eigen::Map<Eigen::VectorXd>(static_cast<double*>(X->x), A.rows());
    t.analyse = seconds(t0, t1);
    t.factor = seconds(t1, t2);
    t.solve = seconds(t2, t3);
    t.factorEntries = static_cast<long>(c.lnz);
    std::fprintf(stderr, "cholmod: supernodal %d, ordering %d, status %d\n", L->is_super,
                 c.method[c.selected].ordering, c.status);
    cholmod_free_dense(&X, &c);
    cholmod_free_dense(&B, &c);
    cholmod_free_factor(&L, &c);
    cholmod_finish(&c);
    return t;
}

// Takes A by value because makeCompressed needs a matrix it may change; UMFPACK reads the
// compressed column arrays directly.
Timing umfpackSolve(SpMat A, const Eigen::VectorXd& b)
{
    A.makeCompressed();
    Timing t;
    void* symbolic = nullptr;
    void* numeric = nullptr;
    double info[UMFPACK_INFO];
    auto t0 = Clock::now();
    umfpack_di_symbolic(A.rows(), A.cols(), A.outerIndexPtr(), A.innerIndexPtr(), A.valuePtr(),
                        &symbolic, nullptr, info);
    auto t1 = Clock::now();
    // UMFPACK reports sizes in units of its own, so 2,000,000 units of 16 bytes print as 32 MB.
    std::fprintf(stderr, "umfpack: peak memory estimate %.0f MB, numeric size estimate %.0f MB\n",
                 info[UMFPACK_PEAK_MEMORY_ESTIMATE] * info[UMFPACK_SIZE_OF_UNIT] / 1e6,
                 info[UMFPACK_NUMERIC_SIZE_ESTIMATE] * info[UMFPACK_SIZE_OF_UNIT] / 1e6);
    umfpack_di_numeric(A.outerIndexPtr(), A.innerIndexPtr(), A.valuePtr(), symbolic, &numeric,
                       nullptr, info);
    auto t2 = Clock::now();
    std::fprintf(stderr, "umfpack: peak memory %.0f MB, numeric size %.0f MB\n",
                 info[UMFPACK_PEAK_MEMORY] * info[UMFPACK_SIZE_OF_UNIT] / 1e6,
                 info[UMFPACK_NUMERIC_SIZE] * info[UMFPACK_SIZE_OF_UNIT] / 1e6);
    t.x.resize(A.rows());
    // The matrix is passed again beside its factors because UMFPACK's default iterative refinement
    // computes residuals with it.
    umfpack_di_solve(UMFPACK_A, A.outerIndexPtr(), A.innerIndexPtr(), A.valuePtr(), t.x.data(),
                     b.data(), numeric, nullptr, info);
    auto t3 = Clock::now();
    t.analyse = seconds(t0, t1);
    t.factor = seconds(t1, t2);
    t.solve = seconds(t2, t3);
    t.factorEntries = static_cast<long>(info[UMFPACK_LNZ] + info[UMFPACK_UNZ]);
    umfpack_di_free_numeric(&numeric);
    umfpack_di_free_symbolic(&symbolic);
    return t;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    const std::string solver = argv[1];
    const std::string system = argv[2];
    // 11 is the length of "convection:", so "convection:200" gives N = 200 and 40,000 unknowns.
    const SpMat A = system.starts_with("convection:") ? convection(std::stoi(system.substr(11)))
                                                      : readMarket(system.c_str());
    // Makes the exact solution all ones, so the error can be measured without a reference solve.
    const Eigen::VectorXd b = A * Eigen::VectorXd::Ones(A.rows());
    Timing t;
    if (solver == "eigen-ldlt")
        t = eigenSolve<Eigen::SimplicialLDLT<SpMat, Eigen::Lower, Eigen::AMDOrdering<int>>>(
            A, b,
            [](auto& s) { return static_cast<long>(s.matrixL().nestedExpression().nonZeros()); });
    else if (solver == "eigen-lu")
        t = eigenSolve<Eigen::SparseLU<SpMat, Eigen::COLAMDOrdering<int>>>(
            A, b, [](auto& s) { return static_cast<long>(s.nnzL() + s.nnzU()); });
    else if (solver == "cholmod")
        t = cholmodSolve(A, b);
    else if (solver == "umfpack")
        t = umfpackSolve(A, b);
    else
        return 2;
    // The peak covers the whole process up to here, building A included, and never falls, so each
    // solver needs a run of its own.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double error = (t.x - Eigen::VectorXd::Ones(A.rows())).lpNorm<Eigen::Infinity>();
    // Uses the full A, so it exposes a symmetric solver that was given an unsymmetric system and
    // read only its lower triangle.
    const double residual = (b - A * t.x).norm();
    std::printf("%s %s n=%ld analyse %.3f s factor %.3f s solve %.3f s factor-entries %ld "
                "peak %ld MB max-error %.2e residual %.2e\n",
                solver.c_str(), system.c_str(), static_cast<long>(A.rows()), t.analyse, t.factor,
                t.solve, t.factorEntries, usage.ru_maxrss / 1024, error, residual);
}
