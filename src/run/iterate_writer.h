// Every iterate on the run's output, the moment its sweep is over.
#pragma once

#include "records/number_writer.h"
#include "solver/sweep_observer.h"

#include <cstdio>

namespace itersolve {

class IterateWriter final : public SweepObserver {
  public:
    explicit IterateWriter(std::FILE* out, int digits = DEFAULT_DIGITS) : out(out), digits(digits)
    {
    }

    void iterateDone(int sweep, const Vector& iterate, double change) override;

  private:
    std::FILE* out;
    int digits;
};

} // namespace itersolve
