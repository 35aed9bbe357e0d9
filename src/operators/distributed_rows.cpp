#include "operators/distributed_rows.h"

#include <vector>

namespace itersolve {

namespace {

// The rows of a system in compressed form, as PETSc takes them: each row's columns in
// increasing order, the diagonal among them.
struct CompressedRows {
    std::vector<int> rowLength;
    std::vector<PetscInt> column;
    std::vector<PetscScalar> value;
};

void appendEntry(CompressedRows& rows, PetscInt column, double value)
{
    rows.column.push_back(column);
    rows.value.push_back(value);
}

// A sparse matrix's row keeps its diagonal apart; here it goes back between the entries left
// and right of it, a zero included, so that every row has the diagonal that the
// preconditioners divide by.
CompressedRows compressedRows(const SparseMatrix& A)
{
    CompressedRows rows;
    rows.rowLength.reserve(static_cast<std::size_t>(A.n()));
    rows.column.reserve(A.value.size() + static_cast<std::size_t>(A.n()));
    rows.value.reserve(rows.column.capacity());
    for (std::size_t k = 0; k < static_cast<std::size_t>(A.n()); ++k) {
        for (std::size_t e = A.rowStart[k]; e < A.upperStart[k]; ++e)
            appendEntry(rows, static_cast<PetscInt>(A.column[e]), A.value[e]);
        appendEntry(rows, static_cast<PetscInt>(k), A.diagonal[k]);
        for (std::size_t e = A.upperStart[k]; e < A.rowStart[k + 1]; ++e)
            appendEntry(rows, static_cast<PetscInt>(A.column[e]), A.value[e]);
        rows.rowLength.push_back(static_cast<int>(A.rowStart[k + 1] - A.rowStart[k] + 1));
    }
    return rows;
}

// A dense system's rows: their entries that are not zero, and the diagonal.
CompressedRows compressedRows(const Matrix& A)
{
    CompressedRows rows;
    const int n = A.n();
    for (int k = 0; k < n; ++k) {
        int length = 0;
        for (int j = 0; j < n; ++j)
            if (j == k || A.data[k][j] != 0) {
                appendEntry(rows, j, A.data[k][j]);
                ++length;
            }
        rows.rowLength.push_back(length);
    }
    return rows;
}

// Each process's share of a list whose item k belongs to row k's block: the counts and the
// offsets that MPI_Scatterv takes.
struct Shares {
    std::vector<int> count;
    std::vector<int> offset;
};

Shares rowShares(int size, PetscInt n)
{
    Shares shares;
    int start = 0;
    for (int rank = 0; rank < size; ++rank) {
        shares.offset.push_back(start);
        shares.count.push_back(static_cast<int>(rowsOwnedBy(rank, size, n)));
        start += shares.count.back();
    }
    return shares;
}

Shares entryShares(const Shares& rows, const std::vector<int>& rowLength)
{
    Shares entries;
    int start = 0;
    for (std::size_t rank = 0; rank < rows.count.size(); ++rank) {
        int count = 0;
        const auto first = static_cast<std::size_t>(rows.offset[rank]);
        for (std::size_t k = 0; k < static_cast<std::size_t>(rows.count[rank]); ++k)
            count += rowLength[first + k];
        entries.offset.push_back(start);
        entries.count.push_back(count);
        start += count;
    }
    return entries;
}

template <typename T> MPI_Datatype mpiTypeOf()
{
    if constexpr (sizeof(T) == sizeof(double))
        return MPI_DOUBLE;
    else
        return MPI_INT;
}

// Every process's part of the list that the first process holds whole.
template <typename T>
std::vector<T> scattered(const std::vector<T>& whole, const Shares& shares, int mine)
{
    std::vector<T> part(static_cast<std::size_t>(mine));
    MPI_Scatterv(whole.data(), shares.count.data(), shares.offset.data(), mpiTypeOf<T>(),
                 part.data(), mine, mpiTypeOf<T>(), 0, PETSC_COMM_WORLD);
    return part;
}

void fillVector(Vec v, const std::vector<double>& values)
{
    PetscScalar* entries = nullptr;
    PetscCallAbort(PETSC_COMM_WORLD, VecGetArray(v, &entries));
    std::copy(values.begin(), values.end(), entries);
    PetscCallAbort(PETSC_COMM_WORLD, VecRestoreArray(v, &entries));
}

} // namespace

PetscInt rowsOwnedBy(int rank, int size, PetscInt n) { return n / size + (rank < n % size); }

DistributedSystem::~DistributedSystem()
{
    VecDestroy(&x0);
    VecDestroy(&b);
    MatDestroy(&A);
}

void distribute(const LinearSystem* system, PetscInt n, DistributedSystem& into)
{
    int rank = 0;
    int size = 1;
    MPI_Comm_rank(PETSC_COMM_WORLD, &rank);
    MPI_Comm_size(PETSC_COMM_WORLD, &size);
    CompressedRows whole;
    if (system != nullptr)
        whole = system->isSparse() ? compressedRows(system->sparse) : compressedRows(system->A);
    const Shares rows = rowShares(size, n);
    const auto mine = static_cast<std::size_t>(rank);
    const std::vector<int> lengths = scattered(whole.rowLength, rows, rows.count[mine]);
    int entryCount = 0;
    for (const int length : lengths)
        entryCount += length;
    // Only the first process's shares are read.
    const Shares entries = system != nullptr ? entryShares(rows, whole.rowLength) : Shares{};
    const std::vector<PetscInt> columns = scattered(whole.column, entries, entryCount);
    const std::vector<PetscScalar> values = scattered(whole.value, entries, entryCount);
    std::vector<PetscInt> rowStart(1, 0);
    for (const int length : lengths)
        rowStart.push_back(rowStart.back() + length);
    const auto m = static_cast<PetscInt>(lengths.size());
    PetscCallAbort(PETSC_COMM_WORLD,
                   MatCreateMPIAIJWithArrays(PETSC_COMM_WORLD, m, m, n, n, rowStart.data(),
                                             columns.data(), values.data(), &into.A));
    PetscCallAbort(PETSC_COMM_WORLD, MatCreateVecs(into.A, &into.x0, &into.b));
    const std::vector<double> empty;
    fillVector(into.b,
               scattered(system != nullptr ? system->b.data : empty, rows, rows.count[mine]));
    fillVector(into.x0,
               scattered(system != nullptr ? system->x.data : empty, rows, rows.count[mine]));
}

} // namespace itersolve
