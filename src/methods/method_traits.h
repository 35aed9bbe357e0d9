// What a method declares of itself, apart from the method, so that whatever reads the registry
// is not rebuilt with every change to how methods run.
#pragma once

namespace itersolve {

// What a method declares of itself, for the solver, the stopping rule and the analysis.
struct MethodTraits {
    // x_{k+1} = M x_k + c with a fixed M: the analysis may decompose M, and the error estimate,
    // which assumes a stationary iteration, may be taken.
    bool linearIteration = true;
    // It converges only on a symmetric positive definite matrix.
    bool needsSymmetricPositiveDefinite = false;
    // Near its best parameter its dominant eigenvalues meet on one circle (over-relaxation's
    // do), so that Arnoldi cannot single them out and the forecast must take them together.
    bool dominantPairsMeet = false;
    // Its splitting is symmetric where A is (Jacobi's, SSOR's): it may precondition a method
    // that needs a symmetric preconditioner.
    bool symmetricSplitting = false;
    // It is no splitting, but may precondition a method that needs a symmetric preconditioner
    // (a multigrid cycle whose smoothing down and up mirror each other).
    bool symmetricPreconditioner = false;
    // It divides by every diagonal entry, and a zero one would not show as a value not finite (a
    // multigrid's smoother leaves such a row as it is, so that a run would end at once with its
    // test met by an iterate that is no solution).
    bool needsNonzeroDiagonal = false;
    // It takes a preconditioner (--precondition).
    bool takesPreconditioner = false;
    // For a symmetric A with a diagonal of one sign its iteration matrix's eigenvalues are real,
    // and the analysis finds their ends (Jacobi's, SSOR's): a semi-iteration may accelerate it.
    bool realSpectrumBounded = false;
    // It accelerates the iteration of such a method (--over), from the ends of its spectrum.
    bool acceleratesSplitting = false;
    // What one step costs, for the analysis's choice of the cheapest method: its passes over A's
    // stored entries (a sweep or a product; a preconditioner's sweeps come on top) and its
    // passes over vectors of n values besides (an update, a dot product).
    int sweepsPerStep = 1;
    int vectorPassesPerStep = 0;
    // It solves the system in one step, by factorising A: it takes no precision and no stopping
    // test, and the memory of its factors is checked before it starts.
    bool factorises = false;
};

} // namespace itersolve
