#include "methods/splitting.h"

#include <algorithm>

namespace itersolve {

void Splitting::applyInverse(const SystemOperator& A, const Vector& r, Vector& z) const
{
    if (zero_.data.size() != r.data.size())
        zero_.data.assign(r.data.size(), 0.0);
    z.data.resize(r.data.size());
    A.run(sweep(A, r, zero_, z, {}));
}

} // namespace itersolve
