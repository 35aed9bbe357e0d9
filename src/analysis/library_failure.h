// Spectra reports an eigen-method that breaks down (a Schur decomposition that does not
// converge, on values that overflow or underflow, say) and an argument it rejects by throwing;
// Eigen and Spectra report a want of memory by std::bad_alloc. Every call of either library in
// the analysis goes through `nothingIfItFails`, so that a breakdown is a value: nothing, the
// analysis's "not found", after which its other ways still get their chance. A want of memory
// goes on, for main to report as one.
#pragma once

#include <new>
#include <optional>
#include <type_traits>

namespace itersolve {

template <typename T> struct IsOptional : std::false_type {
};
template <typename T> struct IsOptional<std::optional<T>> : std::true_type {
};

// compute() answers a std::optional; this answers the same, or nothing where compute() throws
// anything but std::bad_alloc.
template <typename Compute> auto nothingIfItFails(Compute&& compute) -> decltype(compute())
{
    static_assert(IsOptional<decltype(compute())>::value, "the call answers a std::optional");
    try {
        return compute();
    } catch (const std::bad_alloc&) {
        throw;
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace itersolve
