// The iteration methods: one list that the method prompt, the command line, --help, the
// picture, the report, the analysis and the solver all read, so that a method added here (and in
// a file of its own) reaches each of them.
#pragma once

#include "methods/method_traits.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace itersolve {

// The menu's methods are numbered as the user types the choice at the method prompt; the others,
// successive over-relaxation and the methods after it, are chosen on the command line only.
enum class Method {
    JACOBI = 0,
    GAUSS_SEIDEL = 1,
    SOR = 2,
    WEIGHTED_JACOBI,
    SSOR,
    CG,
    CHEBYSHEV,
    DIRECT,
    AMG,
    BICGSTAB
};

// Where the eigenvalues of a stationary iteration's matrix lie: real, in [lowest, highest].
struct EigenvalueInterval {
    double lowest = 0;
    double highest = 0;
    // The spectrum is known to lie symmetric about 0, so the interval is [-highest, highest].
    bool symmetric = false;
};

// A method with its parameters: one value from the command line or the dialogue to the sweeps,
// the picture's title and the report.
struct Iteration {
    Method method = Method::JACOBI;
    double omega = 1;            // the relaxation factor, for a method that takes one
    double weight = 1;           // weighted Jacobi's weight
    bool parametersBest = false; // the parameters are the analysis's best, not the user's
    // The method that preconditions the method (a stationary method's splitting, with the
    // parameters above, or a multigrid cycle), for a method that takes one; none:
    // unpreconditioned.
    std::optional<Method> preconditioner = std::nullopt;
    // The stationary method whose iteration a semi-iteration accelerates, with the parameters
    // above, and where its matrix's eigenvalues lie (found by the analysis before the run).
    Method over = Method::JACOBI;
    EigenvalueInterval spectrum = {};
    // The most that a factorisation may take, in bytes (--max-memory), for a method that makes
    // one.
    std::uint64_t memoryBudget = UINT64_MAX;
};

// A number that a method takes on the command line (and no other method does without it),
// named as the command line, the picture and the report name it.
struct MethodParameter {
    std::string_view option;      // "--omega", given as --omega=W or --omega W
    std::string_view placeholder; // its value in the usage texts: "W"
    std::string_view noun;        // what the diagnostics call it: "factor"
    std::string_view symbol;      // in the picture's title: "\u03c9"
    std::string_view reportKey;   // the report's field: "omega"
    double low;                   // it lies strictly between low and high
    double high;
    double Iteration::*value; // where the iteration keeps it
    // Given as auto, the analysis chooses it (--omega=auto).
    bool analysisChooses;
    // Its lines in --help after the option's column, each line after the first indented to it.
    std::string_view usage;
};

// Over-relaxation's factor: strictly between 0 and 2 the iteration converges on any system whose
// Gauss-Seidel iteration does (and more).
inline constexpr MethodParameter SOR_PARAMETERS[] = {
    {"--omega", "W", "factor", "\u03c9", "omega", 0, 2, &Iteration::omega, true,
     "the relaxation factor of sor and ssor, 0 < W < 2, or\n"
     "for sor auto: the best factor of the analysis (needed\n"
     "by both, taken by no other method)"},
};
// Symmetric SOR's, the same but for auto: the analysis's best factor is over-relaxation's.
inline constexpr MethodParameter SSOR_PARAMETERS[] = {
    {"--omega", "W", "factor", "\u03c9", "omega", 0, 2, &Iteration::omega, false, ""},
};
// Weighted Jacobi's weight: each new value is (1 - w) times the old one plus w times Jacobi's.
inline constexpr MethodParameter WEIGHTED_JACOBI_PARAMETERS[] = {
    {"--weight", "W", "weight", "w", "weight", 0, 2, &Iteration::weight, false,
     "the weight of weighted-jacobi, 0 < W < 2: each value\n"
     "(1 - W) times the old one plus W times Jacobi's"},
};

class IterativeMethod;
class Preconditioner;
class Splitting;
class SystemOperator;
struct Vector;

// A stationary method's splitting, for its parameters.
using SplittingFactory = std::unique_ptr<Splitting> (*)(const Iteration&);
// Any other method over the system's operator and right-hand side, which must outlive it.
using MethodFactory = std::unique_ptr<IterativeMethod> (*)(const Iteration&, const SystemOperator&,
                                                           const Vector&);
// The bytes that a method's factorisation of the system's matrix will take at most, found before
// it starts (UINT64_MAX: more than can be held).
using FactorBytes = std::uint64_t (*)(const SystemOperator&);
// A preconditioner that is no splitting, over the operator of a system of n equations, which
// must outlive it.
using PreconditionerFactory = std::unique_ptr<Preconditioner> (*)(const Iteration&,
                                                                  const SystemOperator&, int n);
// The most bytes a method's set-up takes beyond the system, for n equations and `nonzeros`
// stored entries.
using SetupBytes = std::uint64_t (*)(std::uint64_t n, std::uint64_t nonzeros);

// Each method's factory, in the method's own file.
std::unique_ptr<Splitting> jacobiSplitting(const Iteration&);
std::unique_ptr<Splitting> gaussSeidelSplitting(const Iteration&);
std::unique_ptr<Splitting> sorSplitting(const Iteration&);
std::unique_ptr<Splitting> weightedJacobiSplitting(const Iteration&);
std::unique_ptr<Splitting> ssorSplitting(const Iteration&);
std::unique_ptr<IterativeMethod> conjugateGradients(const Iteration&, const SystemOperator& A,
                                                    const Vector& b);
std::unique_ptr<IterativeMethod> chebyshevSemiIteration(const Iteration&, const SystemOperator& A,
                                                        const Vector& b);
std::unique_ptr<IterativeMethod> directSolve(const Iteration&, const SystemOperator& A,
                                             const Vector& b);
std::uint64_t factorBytes(const SystemOperator& A);
// Algebraic multigrid, where the program is built with its library (ITERSOLVE_WITH_HYPRE).
std::unique_ptr<IterativeMethod> multigridCycles(const Iteration&, const SystemOperator& A,
                                                 const Vector& b);
std::unique_ptr<Preconditioner> multigridPreconditioner(const Iteration&, const SystemOperator& A,
                                                        int n);
std::uint64_t multigridSetupBytes(std::uint64_t n, std::uint64_t nonzeros);

// A method that needs a library: what the build has of it, none where it was built without.
struct LibraryMethod {
    MethodFactory make;
    PreconditionerFactory precondition;
    SetupBytes setupBytes;
};
#ifdef ITERSOLVE_WITH_HYPRE
inline constexpr LibraryMethod MULTIGRID = {multigridCycles, multigridPreconditioner,
                                            multigridSetupBytes};
#else
inline constexpr LibraryMethod MULTIGRID = {nullptr, nullptr, nullptr};
#endif
std::unique_ptr<IterativeMethod> bicgstab(const Iteration&, const SystemOperator& A,
                                          const Vector& b);

struct MethodEntry {
    Method method;
    std::string_view option;    // as --method names it
    std::string_view menuLabel; // at the method prompt, after its number; empty: not in the menu
    std::string_view title;     // in the picture's title
    std::span<const MethodParameter> parameters = {}; // what it takes on the command line
    MethodTraits traits = {};
    // A stationary method's splitting, swept by the stationary method; none for the others,
    // which `make` builds whole.
    SplittingFactory splitting = nullptr;
    MethodFactory make = nullptr;
    // For a method that factorises A (traits.factorises): the memory its factors will take.
    FactorBytes factorBytes = nullptr;
    // A preconditioner that is not the splitting of a stationary method.
    PreconditionerFactory precondition = nullptr;
    // What the set-up takes beyond the system, held to the memory budget before it; none: nothing
    // worth the check.
    SetupBytes setupBytes = nullptr;
    // Where the method needs a library that a build may lack: how to get it, said when the
    // method is asked for in a build without it (no factory above).
    std::string_view library = {};
};

// The menu's entries first, in its order: an entry's place is the number typed for it.
inline constexpr std::array METHODS = {
    MethodEntry{Method::JACOBI,
                "jacobi",
                "Jacobi",
                "Jacobi",
                {},
                {.symmetricSplitting = true, .realSpectrumBounded = true},
                jacobiSplitting},
    MethodEntry{Method::GAUSS_SEIDEL,
                "gauss-seidel",
                "Gauss-Seidel",
                "Gauss\u2013Seidel",
                {},
                {},
                gaussSeidelSplitting},
    MethodEntry{
        Method::SOR, "sor", "", "SOR", SOR_PARAMETERS, {.dominantPairsMeet = true}, sorSplitting},
    MethodEntry{Method::WEIGHTED_JACOBI,
                "weighted-jacobi",
                "",
                "weighted Jacobi",
                WEIGHTED_JACOBI_PARAMETERS,
                {.symmetricSplitting = true},
                weightedJacobiSplitting},
    MethodEntry{Method::SSOR,
                "ssor",
                "",
                "SSOR",
                SSOR_PARAMETERS,
                {.symmetricSplitting = true, .realSpectrumBounded = true, .sweepsPerStep = 2},
                ssorSplitting},
    MethodEntry{Method::CG,
                "cg",
                "",
                "conjugate gradients",
                {},
                {.linearIteration = false,
                 .needsSymmetricPositiveDefinite = true,
                 .takesPreconditioner = true,
                 .vectorPassesPerStep = 5},
                nullptr,
                conjugateGradients},
    MethodEntry{Method::CHEBYSHEV,
                "chebyshev",
                "",
                "Chebyshev",
                {},
                {.linearIteration = false, .acceleratesSplitting = true},
                nullptr,
                chebyshevSemiIteration},
    MethodEntry{Method::DIRECT,
                "direct",
                "",
                "direct solve",
                {},
                {.linearIteration = false, .factorises = true},
                nullptr,
                directSolve,
                factorBytes},
    MethodEntry{
        Method::AMG,
        "amg",
        "",
        "algebraic multigrid",
        {},
        {.linearIteration = false, .symmetricPreconditioner = true, .needsNonzeroDiagonal = true},
        nullptr,
        MULTIGRID.make,
        nullptr,
        MULTIGRID.precondition,
        MULTIGRID.setupBytes,
        "this itersolve is built without algebraic multigrid, which needs hypre: "
        "install libhypre-dev (Debian) and build it again"},
    MethodEntry{Method::BICGSTAB,
                "bicgstab",
                "",
                "BiCGStab",
                {},
                // Two products of A; four dot products and four updates.
                {.linearIteration = false,
                 .takesPreconditioner = true,
                 .sweepsPerStep = 2,
                 .vectorPassesPerStep = 8},
                nullptr,
                bicgstab},
};

// The method taken when the user just presses Enter at the prompt.
inline constexpr Method DEFAULT_METHOD = Method::JACOBI;

const MethodEntry& namesOf(Method method);

// The method chosen by the menu's number typed as `digit`, or none when it numbers no entry.
std::optional<Method> methodOfMenuDigit(int digit);

// The method that --method names, by its name or, for the menu's, its number; none for any other
// text.
std::optional<Method> methodOfOption(std::string_view name);

// The method prompt's menu: "\t0: Jacobi (default)\n\t1: Gauss-Seidel\n".
std::string methodMenu();

// The menu numbers as a user is asked for them: "0, 1".
std::string menuNumbers();

// The names --method takes, for --help and its diagnostic: "jacobi (0), gauss-seidel (1), sor".
std::string methodOptionNames();

// The method that --precondition names: a stationary method whose splitting is symmetric where
// A is, or another symmetric preconditioner, by its name; none for any other text.
std::optional<Method> preconditionerOfOption(std::string_view name);

// The names --precondition takes: "none, jacobi, weighted-jacobi, ssor, amg".
std::string preconditionerNames();

// The method that --over names: a stationary method whose iteration matrix's eigenvalues the
// analysis bounds (traits.realSpectrumBounded), by its name; none for any other text.
std::optional<Method> acceleratedOfOption(std::string_view name);

// The names --over takes: "jacobi, ssor".
std::string acceleratedNames();

// The method of `iteration` over the system's operator and right-hand side, which must outlive
// it.
std::unique_ptr<IterativeMethod> makeMethod(const Iteration& iteration, const SystemOperator& A,
                                            const Vector& b);

// The preconditioner of `iteration` over the operator of a system of n equations, which must
// outlive it; none where the iteration has none.
std::unique_ptr<Preconditioner> preconditionerOf(const Iteration& iteration,
                                                 const SystemOperator& A, int n);

// Whether the build has the method: false for one whose library it was built without.
bool builtIn(const MethodEntry& entry);

// The splitting of a method that declares a linear iteration (traits.linearIteration).
std::unique_ptr<Splitting> splittingOf(const Iteration& iteration);

} // namespace itersolve
