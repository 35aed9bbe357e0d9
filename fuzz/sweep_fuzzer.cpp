// Arbitrary bytes as the values of a system: the program's sweeps of both methods must give the
// plain row loop's bits, infinities and nans included, sweep after sweep, and every iterate must
// print as printf prints it.
#include "fuzz_check.h"
#include "reference/reference_forms.h"
#include "solver/iterative_solver.h"
#include "support/streams.h"

#include <cstdint>
#include <cstring>
#include <fuzzer/FuzzedDataProvider.h>

using namespace itersolve;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider provider(data, size);
    const int n = provider.ConsumeIntegralInRange(1, 40);
    // Values from a short list of their own now and then, so that zeros, infinities and nans of
    // both signs meet often.
    const double specials[] = {0.0,
                               -0.0,
                               1.0,
                               -1.0,
                               1e308,
                               -1e308,
                               __builtin_inf(),
                               -__builtin_inf(),
                               __builtin_nan(""),
                               -__builtin_nan("")};
    auto value = [&] {
        const std::uint8_t pick = provider.ConsumeIntegral<std::uint8_t>();
        return pick < 40 ? specials[pick % 10] : provider.ConsumeFloatingPoint<double>();
    };
    const LinearSystem system = systemOf(n, value);
    const std::string difference = firstSweepDifference(system.A, system.b, system.x, 3);
    if (!difference.empty())
        std::fprintf(stderr, "%s\n", difference.c_str());
    FUZZ_REQUIRE(difference.empty());
    return 0;
}
