#include "methods/multigrid_cycle.h"

#include "methods/library_session.h"
#include "operators/system_operator.h"

#include <algorithm>
#include <numeric>
#include <variant>
#include <vector>

namespace itersolve {

namespace {

// hypre's relaxation types (HYPRE_BoomerAMGSetCycleRelaxType): Gauss-Seidel forward on the way
// down and backward on the way up, so that the cycle is a symmetric preconditioner, and Gaussian
// elimination on the coarsest level. On one process the library's hybrid forms are plain
// Gauss-Seidel.
constexpr HYPRE_Int FORWARD_GAUSS_SEIDEL = 3;
constexpr HYPRE_Int BACKWARD_GAUSS_SEIDEL = 4;
constexpr HYPRE_Int GAUSSIAN_ELIMINATION = 9;
constexpr HYPRE_Int DOWN_CYCLE = 1;
constexpr HYPRE_Int UP_CYCLE = 2;
constexpr HYPRE_Int COARSEST = 3;
// The coarsening and interpolation, named rather than left to the library's defaults, which have
// changed between its versions: HMIS coarsening, extended+i interpolation with at most 4 entries
// a row, and a connection strong from a quarter of the row's largest on (good for 2-D problems).
constexpr HYPRE_Int HMIS_COARSENING = 10;
constexpr HYPRE_Int EXTENDED_I_INTERPOLATION = 6;
constexpr HYPRE_Int INTERPOLATION_ENTRIES = 4;
constexpr double STRONG_THRESHOLD = 0.25;

// Rows handed to the library at a time: the copy made for it stays small.
constexpr int ROWS_AT_A_TIME = 4096;

// One of the library's objects, destroyed by the library.
template <typename Handle> struct Destroyer {
    HYPRE_Int (*destroy)(Handle) = nullptr;
    void operator()(Handle handle) const { destroy(handle); }
};
template <typename Handle>
using Owned = std::unique_ptr<std::remove_pointer_t<Handle>, Destroyer<Handle>>;

} // namespace

struct MultigridCycle::Library {
    const HypreCalls* calls = nullptr;
    Owned<HYPRE_IJMatrix> matrix;
    Owned<HYPRE_IJVector> b;
    Owned<HYPRE_IJVector> x;
    Owned<HYPRE_Solver> solver;
    HYPRE_ParCSRMatrix parMatrix = nullptr;
    HYPRE_ParVector parB = nullptr;
    HYPRE_ParVector parX = nullptr;
    std::vector<HYPRE_BigInt> indices; // 0, 1, ..., n - 1
};

bool MultigridCycle::check(int code, const char* what)
{
    if (code == 0)
        return true;
    char description[256] = {};
    library_->calls->describeError(code, description);
    library_->calls->clearAllErrors();
    failure_ = std::string("the multigrid library failed to ") + what + ": error " +
               std::to_string(code) + " (" + description + ")";
    return false;
}

namespace {

// Hands A's rows to the library's matrix, a block of rows at a time.
HYPRE_Int setRows(const HypreCalls& calls, const SystemOperator& A, int n, HYPRE_IJMatrix matrix)
{
    std::vector<int> columns;
    std::vector<double> values;
    std::vector<HYPRE_Int> counts;
    std::vector<HYPRE_BigInt> rows;
    std::vector<HYPRE_BigInt> blockColumns;
    std::vector<double> blockValues;
    for (int first = 0; first < n; first += ROWS_AT_A_TIME) {
        counts.clear();
        rows.clear();
        blockColumns.clear();
        blockValues.clear();
        for (int k = first; k < std::min(n, first + ROWS_AT_A_TIME); ++k) {
            A.rowEntries(k, columns, values);
            counts.push_back(static_cast<HYPRE_Int>(columns.size()));
            rows.push_back(k);
            blockColumns.insert(blockColumns.end(), columns.begin(), columns.end());
            blockValues.insert(blockValues.end(), values.begin(), values.end());
        }
        if (const HYPRE_Int code =
                calls.matrixSetValues(matrix, static_cast<HYPRE_Int>(rows.size()), counts.data(),
                                      rows.data(), blockColumns.data(), blockValues.data()))
            return code;
    }
    return 0;
}

} // namespace

MultigridCycle::MultigridCycle(const SystemOperator& A, int n)
    : library_(std::make_unique<Library>())
{
    std::variant<const HypreCalls*, std::string> session = startLibrarySession();
    if (const std::string* failure = std::get_if<std::string>(&session)) {
        failure_ = "the multigrid library hypre could not start: " + *failure;
        return;
    }
    Library& lib = *library_;
    lib.calls = std::get<const HypreCalls*>(session);
    const HypreCalls& calls = *lib.calls;
    lib.indices.resize(static_cast<std::size_t>(n));
    std::iota(lib.indices.begin(), lib.indices.end(), HYPRE_BigInt{0});

    HYPRE_IJMatrix matrix = nullptr;
    if (!check(calls.matrixCreate(calls.self, 0, n - 1, 0, n - 1, &matrix), "make the matrix"))
        return;
    lib.matrix = Owned<HYPRE_IJMatrix>(matrix, {calls.matrixDestroy});
    if (!check(calls.matrixSetObjectType(matrix, HYPRE_PARCSR), "make the matrix") ||
        !check(calls.matrixInitialize(matrix), "make the matrix") ||
        !check(setRows(calls, A, n, matrix), "take the matrix's rows") ||
        !check(calls.matrixAssemble(matrix), "assemble the matrix") ||
        !check(calls.matrixGetObject(matrix, reinterpret_cast<void**>(&lib.parMatrix)),
               "assemble the matrix"))
        return;

    for (auto* vector : {&lib.b, &lib.x}) {
        HYPRE_IJVector made = nullptr;
        if (!check(calls.vectorCreate(calls.self, 0, n - 1, &made), "make a vector"))
            return;
        *vector = Owned<HYPRE_IJVector>(made, {calls.vectorDestroy});
        if (!check(calls.vectorSetObjectType(made, HYPRE_PARCSR), "make a vector") ||
            !check(calls.vectorInitialize(made), "make a vector") ||
            !check(calls.vectorAssemble(made), "make a vector"))
            return;
    }
    if (!check(calls.vectorGetObject(lib.b.get(), reinterpret_cast<void**>(&lib.parB)),
               "make a vector") ||
        !check(calls.vectorGetObject(lib.x.get(), reinterpret_cast<void**>(&lib.parX)),
               "make a vector"))
        return;

    HYPRE_Solver solver = nullptr;
    if (!check(calls.amgCreate(&solver), "make the hierarchy"))
        return;
    lib.solver = Owned<HYPRE_Solver>(solver, {calls.amgDestroy});
    calls.amgSetPrintLevel(solver, 0);
    calls.amgSetLogging(solver, 0);
    calls.amgSetMaxIter(solver, 1);
    calls.amgSetTol(solver, 0.0);
    calls.amgSetCoarsenType(solver, HMIS_COARSENING);
    calls.amgSetInterpType(solver, EXTENDED_I_INTERPOLATION);
    calls.amgSetPMaxElmts(solver, INTERPOLATION_ENTRIES);
    calls.amgSetStrongThreshold(solver, STRONG_THRESHOLD);
    calls.amgSetCycleRelaxType(solver, FORWARD_GAUSS_SEIDEL, DOWN_CYCLE);
    calls.amgSetCycleRelaxType(solver, BACKWARD_GAUSS_SEIDEL, UP_CYCLE);
    calls.amgSetCycleRelaxType(solver, GAUSSIAN_ELIMINATION, COARSEST);
    check(calls.amgSetup(solver, lib.parMatrix, lib.parB, lib.parX), "build the hierarchy");
}

MultigridCycle::~MultigridCycle() = default;

bool MultigridCycle::cycle(const Vector& b, Vector& x)
{
    if (failure_)
        return false;
    Library& lib = *library_;
    const HypreCalls& calls = *lib.calls;
    const auto n = static_cast<HYPRE_Int>(lib.indices.size());
    x.data.resize(lib.indices.size());
    if (!check(calls.vectorSetValues(lib.b.get(), n, lib.indices.data(), b.data.data()),
               "take the right-hand side") ||
        !check(calls.vectorSetValues(lib.x.get(), n, lib.indices.data(), x.data.data()),
               "take the iterate") ||
        !check(calls.amgSolve(lib.solver.get(), lib.parMatrix, lib.parB, lib.parX), "run a cycle"))
        return false;
    return check(calls.vectorGetValues(lib.x.get(), n, lib.indices.data(), x.data.data()),
                 "give the iterate");
}

// The library's ParCSR copy of A (a double and an index a stored entry, an offset a row) taken
// five times over for the coarser levels' operators and interpolations, and 12 work vectors of
// the finest size, doubled: a bound, not a measure. For the 2-D model problem of 10^6 equations
// it is 831 MiB, where the whole run peaks at 563 MiB.
std::uint64_t multigridSetupBytes(std::uint64_t n, std::uint64_t nonzeros)
{
    const std::uint64_t matrix = nonzeros * 12 + n * 8;
    return 2 * (matrix * 5 + n * 8 * 12);
}

} // namespace itersolve
