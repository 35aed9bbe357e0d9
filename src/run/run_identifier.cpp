/*
 * Condenses a run's record into 16 hexadecimal digits that depend on its contents alone. One
 * WordHash takes in the iteration, the stopping rule, the iterates and the figures, each word
 * mixed into the state the earlier ones left. The order of the calls therefore counts: moving,
 * adding or dropping a word changes the identifiers that runs already have.
 */
#include "run/run_identifier.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace itersolve {

namespace {

// Words taken in the record's order into one 64-bit state: each word is mixed in whole by the
// finaliser of splitmix64, so every bit of it reaches every bit of the state.
class WordHash {
  public:
    // The added constant moves the state off zero, which mixed() maps to itself; without it,
    // leading zero words would leave no trace.
    void add(std::uint64_t word) { state = mixed(state ^ word) + 0x9e3779b97f4a7c15U; }
    void add(double value)
    {
        // All NaNs count as one value, whatever their bits; 0.0 and -0.0 stay different.
        add(std::isnan(value)
                ? std::bit_cast<std::uint64_t>(std::numeric_limits<double>::quiet_NaN())
                : std::bit_cast<std::uint64_t>(value));
    }
    void add(std::string_view text)
    {
        // The length goes first, so that "ab" then "c" differs from "a" then "bc".
        add(static_cast<std::uint64_t>(text.size()));
        for (const char c : text)
            add(static_cast<std::uint64_t>(static_cast<unsigned char>(c)));
    }
    void add(const std::vector<LogPoint>& points)
    {
        add(static_cast<std::uint64_t>(points.size()));
        for (const LogPoint& point : points) {
            add(static_cast<std::uint64_t>(point.sweep));
            add(static_cast<std::uint64_t>(point.kind));
            add(point.value);
        }
    }
    std::uint64_t value() const { return mixed(state); }

  private:
    static std::uint64_t mixed(std::uint64_t z)
    {
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9U;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebU;
        return z ^ (z >> 31);
    }
    std::uint64_t state = 0;
};

void addIteration(WordHash& hash, const Iteration& iteration)
{
    hash.add(namesOf(iteration.method).option);
    hash.add(iteration.preconditioner ? namesOf(*iteration.preconditioner).option : "");
    hash.add(iteration.omega);
    hash.add(iteration.weight);
    hash.add(static_cast<std::uint64_t>(iteration.parametersBest));
}

void addStop(WordHash& hash, const StopRule& stop, StopReason reason)
{
    hash.add(stop.precision);
    hash.add(static_cast<std::uint64_t>(stop.maxSweeps));
    hash.add(static_cast<std::uint64_t>(stop.test));
    hash.add(static_cast<std::uint64_t>(reason));
    // Only where given, so that a run without them keeps its identifier.
    if (stop.tolerances) {
        hash.add(stop.tolerances->relative);
        hash.add(stop.tolerances->absolute);
    }
    if (stop.divergence)
        hash.add(*stop.divergence);
}

} // namespace

std::string runIdentifier(const RunRecord& run)
{
    WordHash hash;
    addIteration(hash, run.iteration);
    addStop(hash, run.stop, run.reason);
    hash.add(static_cast<std::uint64_t>(run.iterates.size()));
    for (const KeptIterate& iterate : run.iterates) {
        hash.add(static_cast<std::uint64_t>(iterate.x.data.size()));
        for (const double value : iterate.x.data)
            hash.add(value);
    }
    // A record of fewer iterates says which it keeps.
    if (!run.listed.keepsAll())
        hash.add(static_cast<std::uint64_t>(run.listed.every) + 1);
    for (const std::vector<LogPoint>* points :
         {&run.changes, &run.residuals, &run.estimatedErrors, &run.trueErrors})
        hash.add(*points);
    // Tells an unknown rate from a rate of 0, as both add 0 in the next step.
    hash.add(static_cast<std::uint64_t>(run.rate.has_value()));
    hash.add(run.rate.value_or(0));

    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string text(16, '0');
    std::uint64_t value = hash.value();
    // Filled from the right, four bits a digit, so leading zeros stay: 0x2a would give fourteen
    // zeros, then "2a".
    for (int k = 15; k >= 0; --k, value >>= 4)
        text[static_cast<std::size_t>(k)] = DIGITS[value & 15];
    return text;
}

} // namespace itersolve
