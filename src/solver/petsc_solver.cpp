#include "solver/petsc_solver.h"

#include "operators/distributed_rows.h"

#include <petscksp.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <type_traits>

namespace itersolve {

namespace {

// What the first process sends the others for each step of the session: a run, with all that
// it needs, or the end and its exit status. One binary runs on every process, and the struct is
// trivially copyable, so it goes as its bytes.
struct Order {
    enum class Kind { RUN, END };
    Kind kind = Kind::END;
    int status = 0;
    PetscInt n = 0;
    Iteration iteration;
    double precision = 0;
    int maxSweeps = 0;
    StopTest test = StopTest::CHANGE;
    std::optional<double> divergence;
    bool gathers = false; // every iterate goes to the first process, for its observers
};

static_assert(std::is_trivially_copyable_v<Order>);

void broadcast(Order& order) { MPI_Bcast(&order, sizeof order, MPI_BYTE, 0, PETSC_COMM_WORLD); }

// The KSP and PC of each method. Richardson's step x + s·B·(b - A x) is the stationary
// methods' own, B being the inverse of their splitting: Jacobi's diagonal, or one sweep of
// PETSc's SOR from a zero guess, which across processes sweeps each process's rows alone (block
// Jacobi of the local sweeps).
void chooseMethod(KSP ksp, const Iteration& iteration)
{
    PC pc = nullptr;
    PetscCallAbort(PETSC_COMM_WORLD, KSPGetPC(ksp, &pc));
    const Method method = iteration.method;
    const Method splitting =
        method == Method::CG ? iteration.preconditioner.value_or(Method::CG) : method;
    PetscCallAbort(PETSC_COMM_WORLD, KSPSetType(ksp, method == Method::CG ? KSPCG : KSPRICHARDSON));
    if (method == Method::WEIGHTED_JACOBI)
        PetscCallAbort(PETSC_COMM_WORLD, KSPRichardsonSetScale(ksp, iteration.weight));
    switch (splitting) {
    case Method::JACOBI:
    case Method::WEIGHTED_JACOBI:
        PetscCallAbort(PETSC_COMM_WORLD, PCSetType(pc, PCJACOBI));
        break;
    case Method::GAUSS_SEIDEL:
    case Method::SOR:
    case Method::SSOR:
        PetscCallAbort(PETSC_COMM_WORLD, PCSetType(pc, PCSOR));
        PetscCallAbort(PETSC_COMM_WORLD,
                       PCSORSetOmega(pc, splitting == Method::GAUSS_SEIDEL ? 1 : iteration.omega));
        PetscCallAbort(PETSC_COMM_WORLD,
                       PCSORSetSymmetric(pc, splitting == Method::SSOR ? SOR_LOCAL_SYMMETRIC_SWEEP
                                                                       : SOR_LOCAL_FORWARD_SWEEP));
        break;
    case Method::CG:
    // Refused with the engine: Chebyshev, the direct solve, multigrid and BiCGStab.
    case Method::CHEBYSHEV:
    case Method::DIRECT:
    case Method::AMG:
    case Method::BICGSTAB:
        PetscCallAbort(PETSC_COMM_WORLD, PCSetType(pc, PCNONE));
        break;
    }
    // The residual norm that the tolerances read is that of b - A x, not of B (b - A x).
    PetscCallAbort(PETSC_COMM_WORLD, KSPSetNormType(ksp, KSP_NORM_UNPRECONDITIONED));
    PetscCallAbort(PETSC_COMM_WORLD, KSPSetPCSide(ksp, PC_LEFT));
}

// The run as the monitor and the test see it, iterate by iterate.
struct Watch {
    const Order& order;
    const DistributedSystem& system;
    std::span<SweepObserver* const> observers; // the first process's
    bool first;
    Vec previous = nullptr;
    Vec residual = nullptr;
    VecScatter toFirst = nullptr;
    Vec gathered = nullptr; // the whole iterate, on the first process
    Vector iterate = {};
    double change = 0;
    bool finite = true;
    int sweeps = 0;
    std::optional<StopReason> reason = std::nullopt;
    double firstNorm = 0;
    double lastNorm = 0;
};

// The largest change of this process's rows, and whether they are all finite.
void measureChange(Watch& watch, Vec x)
{
    const PetscScalar* now = nullptr;
    const PetscScalar* before = nullptr;
    PetscInt m = 0;
    PetscCallAbort(PETSC_COMM_WORLD, VecGetLocalSize(x, &m));
    PetscCallAbort(PETSC_COMM_WORLD, VecGetArrayRead(x, &now));
    PetscCallAbort(PETSC_COMM_WORLD, VecGetArrayRead(watch.previous, &before));
    double change = 0;
    int finite = 1;
    for (PetscInt i = 0; i < m; ++i) {
        const double difference = std::fabs(now[i] - before[i]);
        if (difference > change)
            change = difference;
        finite = finite && std::isfinite(now[i]);
    }
    PetscCallAbort(PETSC_COMM_WORLD, VecRestoreArrayRead(watch.previous, &before));
    PetscCallAbort(PETSC_COMM_WORLD, VecRestoreArrayRead(x, &now));
    MPI_Allreduce(MPI_IN_PLACE, &change, 1, MPI_DOUBLE, MPI_MAX, PETSC_COMM_WORLD);
    MPI_Allreduce(MPI_IN_PLACE, &finite, 1, MPI_INT, MPI_LAND, PETSC_COMM_WORLD);
    watch.change = change;
    watch.finite = finite != 0;
}

// The whole of x on the first process, where the run needs it there.
void gather(Watch& watch, Vec x)
{
    PetscCallAbort(PETSC_COMM_WORLD, VecScatterBegin(watch.toFirst, x, watch.gathered,
                                                     INSERT_VALUES, SCATTER_FORWARD));
    PetscCallAbort(PETSC_COMM_WORLD,
                   VecScatterEnd(watch.toFirst, x, watch.gathered, INSERT_VALUES, SCATTER_FORWARD));
    if (!watch.first)
        return; // another process: nothing to hand on
    PetscInt size = 0;
    const PetscScalar* values = nullptr;
    PetscCallAbort(PETSC_COMM_WORLD, VecGetLocalSize(watch.gathered, &size));
    PetscCallAbort(PETSC_COMM_WORLD, VecGetArrayRead(watch.gathered, &values));
    watch.iterate.data.assign(values, values + size);
    PetscCallAbort(PETSC_COMM_WORLD, VecRestoreArrayRead(watch.gathered, &values));
}

// PETSc's monitor, the program's observers' source: each iterate, its change from the one
// before and, on the first process, the observers.
PetscErrorCode monitor(KSP ksp, PetscInt step, PetscReal norm, void* context)
{
    Watch& watch = *static_cast<Watch*>(context);
    Vec x = nullptr;
    PetscCall(KSPBuildSolution(ksp, nullptr, &x));
    if (step == 0) {
        watch.firstNorm = watch.lastNorm = norm;
        PetscCall(VecCopy(x, watch.previous));
        return 0;
    }
    measureChange(watch, x);
    PetscCall(VecCopy(x, watch.previous));
    watch.sweeps = static_cast<int>(step);
    watch.lastNorm = norm;
    if (!watch.order.gathers)
        return 0;
    gather(watch, x);
    for (SweepObserver* observer : watch.observers)
        observer->iterateDone(watch.sweeps, watch.iterate, watch.change);
    return 0;
}

// The largest residual max |b - A x|.
double largestResidual(Watch& watch, Vec x)
{
    PetscCallAbort(PETSC_COMM_WORLD, MatMult(watch.system.A, x, watch.residual));
    PetscCallAbort(PETSC_COMM_WORLD, VecAYPX(watch.residual, -1, watch.system.b));
    PetscReal largest = 0;
    PetscCallAbort(PETSC_COMM_WORLD, VecNorm(watch.residual, NORM_INFINITY, &largest));
    return largest;
}

// Why the run ends at this iterate, as the program's own loop decides it: an iterate not
// finite, the test met, diverging, stagnated under the tolerances, or the sweep limit.
std::optional<StopReason> reasonToEnd(Watch& watch, Vec x)
{
    const Order& order = watch.order;
    if (!watch.finite)
        return StopReason::NOT_FINITE;
    bool met = false;
    switch (order.test) {
    case StopTest::CHANGE:
        met = !(watch.change > order.precision);
        break;
    case StopTest::RESIDUAL:
        met = !(largestResidual(watch, x) > order.precision);
        break;
    case StopTest::RESIDUAL_NORM:
        met = watch.lastNorm <= order.precision;
        break;
    case StopTest::ERROR:
        break; // refused before the run
    }
    if (met)
        return metBy(order.test);
    if (order.divergence && watch.firstNorm > 0 &&
        watch.lastNorm > *order.divergence * watch.firstNorm)
        return StopReason::DIVERGING;
    if (order.test == StopTest::RESIDUAL_NORM && watch.change == 0)
        return StopReason::STAGNATED;
    if (watch.sweeps == order.maxSweeps)
        return StopReason::SWEEP_LIMIT;
    return std::nullopt;
}

// PETSc's convergence test, in the program's terms: PETSc's own reasons only end its loop.
PetscErrorCode convergenceTest(KSP ksp, PetscInt step, PetscReal /*norm*/,
                               KSPConvergedReason* reason, void* context)
{
    Watch& watch = *static_cast<Watch*>(context);
    *reason = KSP_CONVERGED_ITERATING;
    if (step == 0)
        return 0;
    Vec x = nullptr;
    PetscCall(KSPBuildSolution(ksp, nullptr, &x));
    watch.reason = reasonToEnd(watch, x);
    if (watch.reason)
        *reason =
            hasResult(*watch.reason, watch.order.test) ? KSP_CONVERGED_RTOL : KSP_DIVERGED_ITS;
    return 0;
}

// Where PETSc ended the loop itself: cg's breakdowns, or its iteration limit.
StopReason reasonOfPetsc(KSPConvergedReason reason)
{
    return reason == KSP_DIVERGED_ITS ? StopReason::SWEEP_LIMIT : StopReason::BREAKDOWN;
}

// Every process: the run that the order describes, the first one handing each iterate to its
// observers and keeping the result.
SolveOutcome run(const Order& order, const LinearSystem* system,
                 std::span<SweepObserver* const> observers)
{
    DistributedSystem distributed;
    distribute(system, order.n, distributed);
    Watch watch{order, distributed, observers, system != nullptr};
    PetscCallAbort(PETSC_COMM_WORLD, VecDuplicate(distributed.x0, &watch.previous));
    PetscCallAbort(PETSC_COMM_WORLD, VecDuplicate(distributed.x0, &watch.residual));
    PetscCallAbort(PETSC_COMM_WORLD,
                   VecScatterCreateToZero(distributed.x0, &watch.toFirst, &watch.gathered));
    Vec x = nullptr;
    PetscCallAbort(PETSC_COMM_WORLD, VecDuplicate(distributed.x0, &x));
    PetscCallAbort(PETSC_COMM_WORLD, VecCopy(distributed.x0, x));
    KSP ksp = nullptr;
    PetscCallAbort(PETSC_COMM_WORLD, KSPCreate(PETSC_COMM_WORLD, &ksp));
    PetscCallAbort(PETSC_COMM_WORLD, KSPSetOperators(ksp, distributed.A, distributed.A));
    chooseMethod(ksp, order.iteration);
    PetscCallAbort(PETSC_COMM_WORLD, KSPSetInitialGuessNonzero(ksp, PETSC_TRUE));
    PetscCallAbort(PETSC_COMM_WORLD, KSPSetTolerances(ksp, 0, 0, PETSC_DEFAULT, order.maxSweeps));
    PetscCallAbort(PETSC_COMM_WORLD, KSPSetFromOptions(ksp));
    PetscCallAbort(PETSC_COMM_WORLD, KSPMonitorSet(ksp, monitor, &watch, nullptr));
    PetscCallAbort(PETSC_COMM_WORLD, KSPSetConvergenceTest(ksp, convergenceTest, &watch, nullptr));
    PetscCallAbort(PETSC_COMM_WORLD, KSPSolve(ksp, distributed.b, x));
    KSPConvergedReason reason = KSP_CONVERGED_ITERATING;
    PetscCallAbort(PETSC_COMM_WORLD, KSPGetConvergedReason(ksp, &reason));
    SolveOutcome outcome;
    outcome.sweeps = watch.sweeps;
    outcome.reason = watch.reason ? *watch.reason : reasonOfPetsc(reason);
    if (order.test == StopTest::RESIDUAL_NORM || order.divergence) {
        outcome.firstResidualNorm = watch.firstNorm;
        outcome.residualNorm = watch.lastNorm;
    }
    gather(watch, x);
    outcome.last = std::move(watch.iterate);
    KSPDestroy(&ksp);
    VecDestroy(&x);
    VecDestroy(&watch.gathered);
    VecScatterDestroy(&watch.toFirst);
    VecDestroy(&watch.residual);
    VecDestroy(&watch.previous);
    return outcome;
}

// Whether the method divides by A's diagonal and a value of it is zero: the program's own sweep
// would make a value that is not finite there, while PETSc's Jacobi would take 1 in its place and
// its SOR would stop with an error of its own.
bool dividesByZero(const LinearSystem& system, const Iteration& iteration)
{
    if (iteration.method == Method::CG && !iteration.preconditioner)
        return false;
    for (int k = 0; k < system.n(); ++k) {
        const auto row = static_cast<std::size_t>(k);
        if ((system.isSparse() ? system.sparse.diagonal[row] : system.A.data[row][row]) == 0)
            return true;
    }
    return false;
}

} // namespace

PetscSession::PetscSession(int& argc, char**& argv)
{
    // The program's own handlers take the signals: PETSc's would print its own report instead.
    PetscOptionsSetValue(nullptr, "-no_signal_handler", nullptr);
    // Rows of one pattern would be kept as a block (an "inode") whose SOR solves the block
    // exactly: no longer Gauss-Seidel's sweep, row by row.
    PetscOptionsSetValue(nullptr, "-mat_no_inode", nullptr);
    PetscCallAbort(MPI_COMM_WORLD, PetscInitialize(&argc, &argv, nullptr, nullptr));
    MPI_Comm_rank(PETSC_COMM_WORLD, &rank);
}

PetscSession::~PetscSession() { PetscFinalize(); }

bool petscRuns(const Iteration& iteration)
{
    if (iteration.method != Method::CG)
        return true;
    return !iteration.preconditioner || *iteration.preconditioner == Method::JACOBI ||
           *iteration.preconditioner == Method::SSOR;
}

SolveOutcome PetscRoute::solve(const LinearSystem& system, const Iteration& iteration,
                               const StopRule& stop, std::span<SweepObserver* const> observers)
{
    if (dividesByZero(system, iteration))
        return SolveOutcome{system.x, 0, StopReason::NOT_FINITE};
    Order order;
    order.kind = Order::Kind::RUN;
    order.n = system.n();
    order.iteration = iteration;
    order.precision = stop.precision;
    order.maxSweeps = stop.maxSweeps;
    order.test = stop.test;
    order.divergence = stop.divergence;
    order.gathers = !observers.empty();
    broadcast(order);
    return run(order, &system, observers);
}

void endOtherProcesses(int status)
{
    Order order;
    order.status = status;
    broadcast(order);
}

int serveFirstProcess()
{
    while (true) {
        Order order;
        broadcast(order);
        if (order.kind == Order::Kind::END)
            return order.status;
        run(order, nullptr, {});
    }
}

} // namespace itersolve
