// Arbitrary bytes as a system file: load either fills the records exactly as the layout says
// or writes one diagnostic line and leaves them empty, and the same records load again; the
// rows after the first, read by a team, are the line-by-line reader's, up to where the team
// hands the text back, and that text is the one the line-by-line reader has left. Three
// mutations in four keep the system's shape, so that most inputs load; the fourth changes bytes
// as they come, for the reader's error paths.
#include "fuzz_check.h"
#include "platform/engine.h"
#include "reading/number_scan.h"
#include "reading/shared_rows.h"
#include "reading/system_file.h"
#include "support/streams.h"
#include "system_shape.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace itersolve;

namespace {

using FileHandle = std::unique_ptr<std::FILE, decltype(&std::fclose)>;

// Must match the loader's notice byte for byte: checkLoaded recognises a guess column only by
// comparing the whole captured output with this text.
const std::string GUESS_NOTICE = "Optional parameters are being used\n";

// Compares representations because == would reject a NaN copied unchanged and would accept -0.0 in
// place of 0.0.
bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void checkLoaded(const Matrix& A, const Vector& b, const Vector& x, const std::string& out)
{
    const int n = A.n();
    const bool withGuess = out == GUESS_NOTICE;
    FUZZ_REQUIRE(withGuess || out.empty());
    // A row holds n + 1 values without a guess and n + 2 with one, so this limit and the tighter
    // one below both allow rows of MAX_SYSTEM_SIZE + 2 values. The lower bound also lets row 0 be
    // read next.
    FUZZ_REQUIRE(n >= 1 && n <= MAX_SYSTEM_SIZE + 1 && b.n() == n && x.n() == n);
    FUZZ_REQUIRE(!withGuess || n <= MAX_SYSTEM_SIZE);
    const std::size_t colsInFile = A.data[0].size();
    FUZZ_REQUIRE(colsInFile == static_cast<std::size_t>(n + (withGuess ? 2 : 1)));
    for (int k = 0; k < n; ++k) {
        const Row& row = A.data[k];
        FUZZ_REQUIRE(row.size() == colsInFile);
        // Rows keep the whole file line, so b repeats column n and a guess column n + 1. For "4 1
        // 1" with n = 2, b[0] is row[2] = 1 and x[0] is 0.0.
        FUZZ_REQUIRE(sameBits(b.data[k], row[n]));
        FUZZ_REQUIRE(sameBits(x.data[k], withGuess ? row[n + 1] : 0.0));
    }
}

void checkFailed(const Matrix& A, const Vector& b, const Vector& x, const std::string& out,
                 const std::string& err)
{
    FUZZ_REQUIRE(out.empty());
    FUZZ_REQUIRE(!err.empty() && err.back() == '\n');
    // With the last character already known to be a newline, a count of one means a single,
    // complete line.
    FUZZ_REQUIRE(std::count(err.begin(), err.end(), '\n') == 1);
    FUZZ_REQUIRE(A.n() == 0 && b.n() == 0 && x.n() == 0);
}

// Takes the records as the first load left them, filled or empty; a row or value left over from it
// would break the exact comparisons.
void checkLoadsAgain(Matrix& A, Vector& b, Vector& x)
{
    // Static, so the file is made once and serves every later input.
    static const TempFile good("4 1 1\n1 3 2\n");
    CapturedConsole captured;
    FUZZ_REQUIRE(load(good.path().c_str(), A, b, x, captured.console()));
    FUZZ_REQUIRE(A.n() == 2 && A.data[0] == (Row{4, 1, 1}) && A.data[1] == (Row{1, 3, 2}));
    FUZZ_REQUIRE(b.data == (std::vector<double>{1, 2}) && x.data == (std::vector<double>{0, 0}));
    FUZZ_REQUIRE(captured.out.text().empty() && captured.err.text().empty());
}

// Everything a reader has not consumed yet.
std::string restOf(FileText& text)
{
    std::string rest;
    for (int c = takeChar(text); c != END_OF_TEXT; c = takeChar(text))
        rest.push_back(static_cast<char>(c));
    return rest;
}

void checkRowsTogether(const std::string& path)
{
    static Engine engine(2);
    const FileHandle together(std::fopen(path.c_str(), "r"), &std::fclose);
    const FileHandle lineByLine(std::fopen(path.c_str(), "r"), &std::fclose);
    FileText shared{together.get()};
    FileText alone{lineByLine.get()};
    std::vector<double> first(FIRST_LINE_CAPACITY);
    const LineRead firstLine = readMatrixLine(shared, first);
    FUZZ_REQUIRE(readMatrixLine(alone, first) == firstLine);
    if (firstLine.outcome != LineOutcome::VALUES || firstLine.count < 2)
        return;
    const int rows = firstLine.count - 1;
    Matrix A;
    createMatrixRows(A, rows, firstLine.count);
    const int unread = readRowsTogether(shared, A, 1, rows, engine);
    FUZZ_REQUIRE(unread >= 1 && unread <= rows);
    std::vector<double> row(static_cast<std::size_t>(firstLine.count));
    for (int i = 1; i < unread; ++i) {
        FUZZ_REQUIRE(readMatrixLine(alone, row) ==
                     (LineRead{LineOutcome::VALUES, firstLine.count}));
        FUZZ_REQUIRE(std::memcmp(row.data(), A.data[static_cast<std::size_t>(i)].data(),
                                 row.size() * sizeof(double)) == 0);
    }
    FUZZ_REQUIRE(restOf(shared) == restOf(alone));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const TempFile file(std::string(reinterpret_cast<const char*>(data), size));
    CapturedConsole captured;
    Matrix A = createMatrix();
    Vector b = createVector();
    Vector x = createVector();

    const bool loaded = load(file.path().c_str(), A, b, x, captured.console());
    const std::string out = captured.out.text();
    const std::string err = captured.err.text();
    if (loaded) {
        FUZZ_REQUIRE(err.empty());
        checkLoaded(A, b, x, out);
    } else {
        checkFailed(A, b, x, out, err);
    }
    checkLoadsAgain(A, b, x);
    checkRowsTogether(file.path());
    return 0;
}

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size,
                                               std::size_t maxSize, unsigned seed)
{
    if (seed % 4 != 0) {
        const std::string text =
            system_shape::mutated(std::string(reinterpret_cast<const char*>(data), size), seed);
        // An empty or oversized result falls through to the byte mutation below, since data has
        // room for only maxSize bytes.
        if (!text.empty() && text.size() <= maxSize) {
            std::copy(text.begin(), text.end(), data);
            return text.size();
        }
    }
    return LLVMFuzzerMutate(data, size, maxSize);
}
