// Where a Matrix Market file's entries go as they are read: the matrix's reader keeps them in the
// least room it can, a vector's reader straight in the vector.
#pragma once

#include <cstdint>

namespace itersolve {

class EntrySink {
  public:
    // Row and column from 0; `line` is the entry's line in the file.
    virtual void take(std::uint32_t row, std::uint32_t column, double value,
                      std::uint64_t line) = 0;

  protected:
    EntrySink() = default;
    EntrySink(const EntrySink&) = default;
    EntrySink& operator=(const EntrySink&) = default;
    ~EntrySink() = default;
};

} // namespace itersolve
