// Arbitrary bytes as a Matrix Market file: loadSystem either loads a system whose rows are sound
// (each row's entries in strictly increasing columns, none on the diagonal, the split at the
// diagonal where it belongs, b the row sums of A) and that loads again, written out exactly, to
// the same bits; or it writes one diagnostic line and leaves the system empty. Under a budget of
// 64 MiB, so that a size line asking for more is refused before anything is taken. Half the
// mutations keep a banner on the first line, so that most inputs get past it.
#include "fuzz_check.h"
#include "reading/system_loading.h"
#include "records/sparse_matrix.h"
#include "support/streams.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

using namespace itersolve;

namespace {

constexpr std::uint64_t BUDGET = std::uint64_t{64} << 20;

const std::string ONES_NOTICE =
    "No right side given (--rhs): b = A\u00b7(1, ..., 1), so the solution is known: all ones\n";

const char* const BANNERS[] = {
    "%%MatrixMarket matrix coordinate real general\n",
    "%%MatrixMarket matrix coordinate real symmetric\n",
    "%%MatrixMarket matrix coordinate integer skew-symmetric\n",
    "%%MatrixMarket matrix array real general\n",
    "%%MatrixMarket matrix array real symmetric\n",
};

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Any system as sparse rows, whichever way it is held.
SparseMatrix rowsOf(const LinearSystem& system)
{
    if (system.isSparse())
        return system.sparse;
    SparseMatrix rows;
    const int n = system.A.n();
    rows.rowStart.push_back(0);
    for (int k = 0; k < n; ++k) {
        rows.diagonal.push_back(system.A.data[k][k]);
        for (int j = 0; j < n; ++j) {
            if (j == k)
                rows.upperStart.push_back(rows.value.size());
            else if (!sameBits(system.A.data[k][j], 0.0)) {
                rows.column.push_back(static_cast<std::uint32_t>(j));
                rows.value.push_back(system.A.data[k][j]);
            }
        }
        rows.rowStart.push_back(rows.value.size());
    }
    return rows;
}

void checkRows(const SparseMatrix& A)
{
    const int n = A.n();
    FUZZ_REQUIRE(n >= 1 && A.rowStart.size() == static_cast<std::size_t>(n) + 1);
    FUZZ_REQUIRE(A.rowStart[0] == 0 && A.rowStart[n] == A.value.size());
    FUZZ_REQUIRE(A.column.size() == A.value.size() && A.upperStart.size() == A.diagonal.size());
    for (int k = 0; k < n; ++k) {
        FUZZ_REQUIRE(A.rowStart[k] <= A.upperStart[k] && A.upperStart[k] <= A.rowStart[k + 1]);
        for (std::size_t e = A.rowStart[k]; e < A.rowStart[k + 1]; ++e) {
            FUZZ_REQUIRE(A.column[e] < static_cast<std::uint32_t>(n));
            FUZZ_REQUIRE((A.column[e] < static_cast<std::uint32_t>(k)) == (e < A.upperStart[k]));
            FUZZ_REQUIRE(e == A.rowStart[k] || A.column[e - 1] < A.column[e]);
        }
    }
}

// The matrix written as a coordinate file, every value exactly ("%a" reads back to its bits,
// the sign of a nan included).
std::string written(const SparseMatrix& A)
{
    std::string text = "%%MatrixMarket matrix coordinate real general\n";
    std::string entries;
    std::size_t count = 0;
    char line[96];
    const auto entry = [&](int row, std::uint32_t column, double value) {
        std::snprintf(line, sizeof line, "%d %u %a\n", row + 1, column + 1, value);
        entries += line;
        ++count;
    };
    for (int k = 0; k < A.n(); ++k) {
        entry(k, static_cast<std::uint32_t>(k), A.diagonal[k]);
        for (std::size_t e = A.rowStart[k]; e < A.rowStart[k + 1]; ++e)
            entry(k, A.column[e], A.value[e]);
    }
    return text + std::to_string(A.n()) + " " + std::to_string(A.n()) + " " +
           std::to_string(count) + "\n" + entries;
}

bool sameRows(const SparseMatrix& a, const SparseMatrix& b)
{
    const auto sameValues = [](const std::vector<double>& x, const std::vector<double>& y) {
        return std::equal(x.begin(), x.end(), y.begin(), y.end(), sameBits);
    };
    return sameValues(a.diagonal, b.diagonal) && a.rowStart == b.rowStart &&
           a.upperStart == b.upperStart && a.column == b.column && sameValues(a.value, b.value);
}

void checkLoaded(const LinearSystem& system, const std::string& err)
{
    FUZZ_REQUIRE(err == ONES_NOTICE && system.solutionIsOnes);
    const SparseMatrix A = rowsOf(system);
    checkRows(A);
    FUZZ_REQUIRE(system.isSparse() == (A.n() > LARGEST_DENSE_SYSTEM));
    const Vector sums = timesOnes(A);
    FUZZ_REQUIRE(std::equal(sums.data.begin(), sums.data.end(), system.b.data.begin(),
                            system.b.data.end(), [](double a, double b) {
                                return sameBits(a, b) || (a == 0 && b == 0); // stored -0s
                            }));
    FUZZ_REQUIRE(system.x.data == std::vector<double>(system.b.data.size(), 0.0));
    const TempFile again(written(A), ".mtx");
    CapturedConsole captured;
    LinearSystem reloaded;
    FUZZ_REQUIRE(loadSystem(again.path().c_str(), reloaded, {{}, {}, BUDGET}, captured.console()) ==
                 LoadOutcome::LOADED);
    FUZZ_REQUIRE(sameRows(rowsOf(reloaded), A));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0 || data[0] != '%')
        return 0; // the plain layout, which the load target takes
    const TempFile file(std::string(reinterpret_cast<const char*>(data), size), ".mtx");
    CapturedConsole captured;
    LinearSystem system;
    const bool loaded = loadSystem(file.path().c_str(), system, {{}, {}, BUDGET},
                                   captured.console()) == LoadOutcome::LOADED;
    const std::string err = captured.err.text();
    FUZZ_REQUIRE(captured.out.text().empty());
    if (loaded) {
        checkLoaded(system, err);
        return 0;
    }
    FUZZ_REQUIRE(!err.empty() && err.back() == '\n');
    FUZZ_REQUIRE(std::count(err.begin(), err.end(), '\n') == 1);
    FUZZ_REQUIRE(system.n() == 0 && system.A.n() == 0 && system.sparse.n() == 0);
    return 0;
}

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size,
                                               std::size_t maxSize, unsigned seed)
{
    size = LLVMFuzzerMutate(data, size, maxSize);
    if (seed % 2 == 0)
        return size;
    std::string text(reinterpret_cast<const char*>(data), size);
    const std::size_t firstLineEnd = text.find('\n');
    text = BANNERS[seed / 2 % std::size(BANNERS)] +
           (firstLineEnd == std::string::npos ? std::string() : text.substr(firstLineEnd + 1));
    if (text.size() > maxSize)
        return size;
    std::copy(text.begin(), text.end(), data);
    return text.size();
}
