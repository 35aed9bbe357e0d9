#include "methods/splitting.h"

#include <algorithm>

namespace itersolve {

void Splitting::applyInverse(const SystemOperator& A, const Vector& r, Vector& z) const
{
    const Vector zero{std::vector<double>(r.data.size())};
    z.data.resize(r.data.size());
    A.run(sweep(A, r, zero, z, {}));
}

} // namespace itersolve
