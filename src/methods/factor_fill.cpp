#include "methods/factor_fill.h"

#include <vector>

namespace itersolve {

namespace {

// The column that takes each new place: the inverse of the order.
std::vector<int> oldIndexOf(std::span<const int> newIndex)
{
    std::vector<int> oldIndex(newIndex.size());
    for (std::size_t c = 0; c < newIndex.size(); ++c)
        oldIndex[static_cast<std::size_t>(newIndex[c])] = static_cast<int>(c);
    return oldIndex;
}

} // namespace

// Row k of L is the union of the elimination tree's paths from each j < k of row k up to k;
// each node met on them for the first time in row k is one entry of L. The tree grows as the
// rows are taken: a node's parent is the first row whose path leaves it.
std::uint64_t choleskyEntries(ColumnPattern A, std::span<const int> newIndex)
{
    const int n = static_cast<int>(newIndex.size());
    const std::vector<int> oldIndex = oldIndexOf(newIndex);
    std::vector<int> parent(static_cast<std::size_t>(n), -1);
    std::vector<int> seenIn(static_cast<std::size_t>(n), -1);
    std::uint64_t entries = static_cast<std::uint64_t>(n);
    for (int k = 0; k < n; ++k) {
        seenIn[k] = k;
        const int column = oldIndex[k];
        for (int p = A.start[column]; p < A.start[column + 1]; ++p)
            for (int i = newIndex[A.row[p]]; i < k && seenIn[i] != k; i = parent[i]) {
                if (parent[i] == -1)
                    parent[i] = k;
                seenIn[i] = k;
                ++entries;
            }
    }
    return entries;
}

// The elimination tree of (A Q)ᵀ (A Q) comes from A Q itself: each row of A joins its columns
// into one clique, so a column links up to the last earlier column of each of its rows. Row k of
// R is then the union of the tree's paths from the first column of each row of column k up to k.
std::uint64_t normalEquationsEntries(ColumnPattern A, std::span<const int> newIndex)
{
    const int n = static_cast<int>(newIndex.size());
    const std::vector<int> oldIndex = oldIndexOf(newIndex);
    const auto size = static_cast<std::size_t>(n);
    std::vector<int> parent(size, -1);
    std::vector<int> ancestor(size, -1); // a shortcut up the tree, made as the tree is
    std::vector<int> lastColumn(size, -1);
    std::vector<int> firstColumn(size, -1);
    for (int k = 0; k < n; ++k) {
        const int column = oldIndex[k];
        for (int p = A.start[column]; p < A.start[column + 1]; ++p) {
            const int r = A.row[p];
            if (firstColumn[r] == -1)
                firstColumn[r] = k;
            for (int j = lastColumn[r], next = 0; j != -1 && j < k; j = next) {
                next = ancestor[j];
                ancestor[j] = k;
                if (next == -1)
                    parent[j] = k;
            }
            lastColumn[r] = k;
        }
    }
    std::vector<int> seenIn(size, -1);
    std::uint64_t entries = static_cast<std::uint64_t>(n);
    for (int k = 0; k < n; ++k) {
        seenIn[k] = k;
        const int column = oldIndex[k];
        for (int p = A.start[column]; p < A.start[column + 1]; ++p)
            for (int j = firstColumn[A.row[p]]; j != -1 && j < k && seenIn[j] != k; j = parent[j]) {
                seenIn[j] = k;
                ++entries;
            }
    }
    return entries;
}

} // namespace itersolve
