/*
 * Applies the inverse of a splitting's P by one sweep from a zero iterate, and wraps that as a
 * preconditioner that owns the splitting but only refers to the operator.
 */
#include "methods/splitting.h"

#include "methods/preconditioner.h"

#include <algorithm>

namespace itersolve {

void Splitting::applyInverse(const SystemOperator& A, const Vector& r, Vector& z) const
{
    // The sweep only reads zero_, so it is refilled only when the size changes.
    if (zero_.data.size() != r.data.size())
        zero_.data.assign(r.data.size(), 0.0);
    z.data.resize(r.data.size());
    // From a zero iterate x, P z = N x + r reduces to P z = r.
    A.run(sweep(A, r, zero_, z, {}));
}

namespace {

class SplittingPreconditioner final : public Preconditioner {
  public:
    SplittingPreconditioner(std::unique_ptr<Splitting> splitting, const SystemOperator& A)
        : splitting_(std::move(splitting)), A_(A)
    {
    }

    void apply(const Vector& r, Vector& z) override { splitting_->applyInverse(A_, r, z); }

  private:
    std::unique_ptr<Splitting> splitting_;
    const SystemOperator& A_;
};

} // namespace

std::unique_ptr<Preconditioner> splittingPreconditioner(std::unique_ptr<Splitting> splitting,
                                                        const SystemOperator& A)
{
    return std::make_unique<SplittingPreconditioner>(std::move(splitting), A);
}

} // namespace itersolve
