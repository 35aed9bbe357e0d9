// The system's matrix as the methods see it: its size, its rows' sweeps, its residuals, and the
// engine that runs them (this thread alone, or a team of threads beside it), whichever way A is
// kept. No method and no observer is handed threads or asks how A is stored.
#pragma once

#include "operators/residual_tally.h"
#include "records/linear_system.h"

#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace itersolve {

class WorkerTeam;
class Engine;

// Work as the engine runs it (a sweep, say): `parts` independent parts, any of which may run on
// any of the engine's threads, in no set order.
// What follows once every part is done runs on the caller's thread (a weighting of the whole
// sweep, say).
struct EngineJob {
    int parts = 1;
    std::function<void(int)> part;
    std::function<void()> then = {};
};

// What a sweep may hand back beside its iterate: prev's residual of every row (where the sweep
// forms them beside its products, see formsResiduals) and the largest change of a value (where
// the sweep forms it while the values are at hand, as largestChange would find it).
// Where the sweep forms them (formsResidualsAhead), `prevResiduals` takes prev's residuals, row by
// row in the pass that sweeps the row, while its entries and prev's values are at hand.
struct SweepOutputs {
    double* residuals = nullptr;
    std::optional<double>* change = nullptr;
    ResidualTally* prevResiduals = nullptr;
};

class SystemOperator {
  public:
    SystemOperator() = default;
    SystemOperator(const SystemOperator&) = delete;
    SystemOperator& operator=(const SystemOperator&) = delete;
    virtual ~SystemOperator() = default;

    // One sweep from prev into cur, which has prev's size, towards the right-hand side b, as a
    // job: Jacobi's (every row from prev), Gauss-Seidel's (the values before the diagonal from
    // this sweep), and over-relaxation's by the factor omega (see sor_sweep.h).
    virtual EngineJob jacobiSweep(const Vector& b, const Vector& prev, Vector& cur,
                                  SweepOutputs outputs) const = 0;
    virtual EngineJob gaussSeidelSweep(const Vector& b, const Vector& prev, Vector& cur,
                                       SweepOutputs outputs) const = 0;
    virtual EngineJob sorSweep(const Vector& b, const Vector& prev, Vector& cur, double omega,
                               SweepOutputs outputs) const = 0;
    // Weighted Jacobi's sweep by the weight w: Jacobi's, then every row's value
    // cur(k) = (1 - w) prev(k) + w cur(k), each product rounded on its own.
    virtual EngineJob weightedJacobiSweep(const Vector& b, const Vector& prev, Vector& cur,
                                          double weight, SweepOutputs outputs) const;
    // Over-relaxation's sweep with the rows from the last to the first (see sor_sweep.h).
    virtual EngineJob sorBackwardSweep(const Vector& b, const Vector& prev, Vector& cur,
                                       double omega, SweepOutputs outputs) const = 0;
    // Whether jacobiSweep fills SweepOutputs::residuals: the vector lanes form them beside their
    // products, where the row loops would do the work twice.
    virtual bool formsJacobiResiduals() const { return false; }
    // Whether jacobiSweep, gaussSeidelSweep and sorSweep fill SweepOutputs::prevResiduals:
    // rowResidual's bits
    // wherever every one is finite.
    virtual bool formsResidualsAhead() const { return false; }

    // y = A x, for x and y of n values: each row's stored products, the diagonal's in its place,
    // added in column order from the first one on, each product rounded on its own.
    virtual void multiply(const Vector& x, Vector& y) const = 0;
    // Row k's residual b(k) - (A y)(k): every stored product, the diagonal's in its place,
    // subtracted in column order.
    virtual double rowResidual(const Vector& b, int k, const Vector& y) const = 0;
    // Row k's stored entries in column order, the diagonal's always among them (a zero where
    // none is stored), for a library that takes the matrix as rows of its own.
    virtual void rowEntries(int k, std::vector<int>& columns,
                            std::vector<double>& values) const = 0;
    // r = b - A y, every row as rowResidual forms it.
    virtual void residual(const Vector& b, const Vector& y, Vector& r) const;
    // The largest magnitude of y's rows' residuals, taken in row order: the first one that is not
    // finite, where a row has one.
    virtual double largestResidual(const Vector& b, const Vector& y) const;
    // The same of every iterate of a run, in the widest form the processor has, on the engine's
    // threads where it has them: the magnitudes are the same.
    virtual std::vector<double> largestResiduals(const Vector& b,
                                                 std::span<const Vector> iterates) const = 0;

    // The matrix's entries as compressed sparse rows, however A is kept: for a method that works
    // on the entries themselves (a factorisation). Made when first asked for where A is dense.
    virtual const SparseMatrix& compressedRows() const = 0;

    // x · y, the products added in index order from the first one on: the same sum on every
    // engine.
    double dot(const Vector& x, const Vector& y) const;

    // Runs the job whole and returns once it is done: on the engine's threads where it has them
    // and the job has several parts.
    void run(const EngineJob& job) const;
    // Whether the engine can run a job while this thread does other work (see JobAhead).
    bool worksAhead() const { return team_ != nullptr; }

  protected:
    explicit SystemOperator(WorkerTeam* team) : team_(team) {}
    WorkerTeam* team() const { return team_; }
    // The team for work that is not a job (A x, the residuals), or none while a job runs ahead
    // on it: an observer reads an iterate's residuals while the next sweep is under way, and
    // then forms them alone, to the same bits.
    WorkerTeam* idleTeam() const { return jobAhead_ ? nullptr : team_; }

  private:
    friend class JobAhead;
    WorkerTeam* team_ = nullptr; // the engine's threads beside this one, if any
    mutable bool jobAhead_ = false;
};

// A job begun on the operator's engine and finished later, so that the caller may meanwhile
// read what the job only reads. Until it is finished, what the job refers to must stay where
// it is.
class JobAhead {
  public:
    // The operator must work ahead (worksAhead).
    JobAhead(const SystemOperator& op, EngineJob job);
    ~JobAhead(); // finishes the job, should the caller not have
    JobAhead(const JobAhead&) = delete;
    JobAhead& operator=(const JobAhead&) = delete;

    // Takes what no helper has taken of the job and returns once all of it is done; the first
    // exception a part threw is thrown again.
    void finish();

  private:
    const SystemOperator& op_;
    WorkerTeam& team_;
    EngineJob job_;
    bool finished_ = false;
};

} // namespace itersolve
