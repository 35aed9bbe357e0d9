#include "run/iterate_writer.h"

namespace itersolve {

void IterateWriter::iterateDone(int /*sweep*/, const Vector& iterate, double /*change*/)
{
    printVector(iterate, out, digits);
    std::fflush(out); // each iterate is seen the moment it exists
}

} // namespace itersolve
