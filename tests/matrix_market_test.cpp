// Matrix Market files and vector files through loadSystem: what each form loads, and the
// diagnostic, with its line, of each defect.
#include "reading/system_loading.h"
#include "records/sparse_matrix.h"

#include "support/case_names.h"
#include "support/streams.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

using namespace itersolve;

namespace {

using case_names::PrintTo;

// Expected value for the text "nan" in ValuesReadAsLf. Since sameBits compares bit patterns, the
// loaded nan must have exactly this sign and payload; merely being some nan is not enough.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
// Written negated in the table, as the expected value of "-inf".
constexpr double inf = std::numeric_limits<double>::infinity();

// Expected on the error stream, not the output stream, whenever a Matrix Market system loads
// without a right side. The tests compare the whole stream with it, so a change of wording or a
// missing line feed fails every loading case at once.
const std::string ONES_NOTICE =
    "No right side given (--rhs): b = A\u00b7(1, ..., 1), so the solution is known: all ones\n";

// One file and its expected result. An empty A doubles as the mark of a load that must fail, which
// costs nothing because a matrix without rows is itself refused (the NoRows case).
struct MarketCase {
    const char* name;
    // A std::string rather than a literal, because the cases build their text from BANNER and, for
    // the long numbers, from repeated digits.
    std::string text;
    std::vector<std::vector<double>> A; // dense rows; empty where the load fails
    std::string err = "";
};

// Brings the loaded matrix into the shape of the table's expected rows. It reads the dense rows
// only, so it suits small systems: one that stays sparse leaves A with n() of 0.
std::vector<std::vector<double>> rowsOf(const Matrix& A)
{
    std::vector<std::vector<double>> rows;
    // Stops at A.n() instead of the row's own end, so whatever a row may store past its last
    // column stays out of the comparison.
    for (const Row& row : A.data)
        rows.emplace_back(row.begin(), row.begin() + A.n());
    return rows;
}

// Bit for bit, so that -0 and a nan's sign count.
bool sameBits(const std::vector<std::vector<double>>& a, const std::vector<std::vector<double>>& b)
{
    // The sizes must agree before the loops run, because they index b with positions taken from a.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Checked row by row, since nothing in a vector of vectors makes the rows equally long.
        if (a[i].size() != b[i].size())
            return false;
        // With == on the doubles a correctly loaded nan would still count as different from the
        // expected one, and a lost minus sign on zero would pass as equal.
        for (std::size_t j = 0; j < a[i].size(); ++j)
            if (std::bit_cast<std::uint64_t>(a[i][j]) != std::bit_cast<std::uint64_t>(b[i][j]))
                return false;
    }
    return true;
}

const std::string BANNER = "%%MatrixMarket matrix coordinate real general\n";

// clang-format off
const std::vector<MarketCase> MARKET_CASES = {
    // What loads.
    {"Coordinate", BANNER + "2 2 3\n1 1 4\n2 1 1\n2 2 3\n", {{4, 0}, {1, 3}}},
    {"CommentsAndBlankLinesAnywhere", BANNER + "% made by hand\n\n2 2 2\n%\n1 1 4\n  \n% more\n2 2 3", {{4, 0}, {0, 3}}},
    {"BannerInAnyCase", "%%matrixmarket MATRIX Coordinate REAL General\n1 1 1\n1 1 2\n", {{2}}},
    {"IntegerValues", "%%MatrixMarket matrix coordinate integer general\n1 1 1\n1 1 -7\n", {{-7}}},
    {"IntegerFieldTakesAnyValue", "%%MatrixMarket matrix coordinate integer general\n2 2 2\n1 1 4.5\n2 2 1e3\n", {{4.5, 0}, {0, 1000}}},
    {"ValuesReadAsLf", BANNER + "2 2 4\n1 1 0x1p2\n1 2 -inf\n2 1 nan\n2 2 1e1\n", {{4, -inf}, {nan, 10}}},
    {"UnsortedRowsAndCrlf", BANNER + "2 2 3\r\n2 2 3\r\n1 2 5\r\n1 1 4\r\n", {{4, 5}, {0, 3}}},
    {"Symmetric", "%%MatrixMarket matrix coordinate real symmetric\n3 3 4\n1 1 4\n2 1 1\n3 1 -2\n3 3 5\n", {{4, 1, -2}, {1, 0, 0}, {-2, 0, 5}}},
    {"SkewSymmetric", "%%MatrixMarket matrix coordinate real skew-symmetric\n2 2 1\n2 1 3\n", {{0, -3}, {3, 0}}},
    {"ArrayGeneral", "%%MatrixMarket matrix array real general\n2 2\n4\n1\n2\n3\n", {{4, 2}, {1, 3}}},
    {"ArraySymmetric", "%%MatrixMarket matrix array real symmetric\n2 2\n4\n1\n3\n", {{4, 1}, {1, 3}}},
    {"ArraySkewSymmetric", "%%MatrixMarket matrix array real skew-symmetric\n3 3\n1\n2\n3\n", {{0, -1, -2}, {1, 0, -3}, {2, 3, 0}}},
    {"MissingDiagonalIsZero", BANNER + "2 2 2\n1 2 1\n2 1 1\n", {{0, 1}, {1, 0}}},
    {"NegativeZeroKept", BANNER + "1 1 1\n1 1 -0\n", {{-0.0}}},
    {"NoEntries", BANNER + "3 3 0\n", {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
    // Entries of the fewest bytes, the last without its line feed: exactly as long as they can be.
    {"ShortestEntries", BANNER + "2 2 2\n1 1 4\n2 2 4", {{4, 0}, {0, 4}}},
    {"ShortestValues", "%%MatrixMarket matrix array real general\n2 2\n4\n1\n2\n3", {{4, 2}, {1, 3}}},

    // The banner.
    {"NotTheBanner", "%%MatrixMarketX matrix coordinate real general\n1 1 1\n1 1 1\n", {}, "Unexpected input on line 0\n"},
    {"AComment", "% a comment\n1 2 3\n", {}, "Unexpected input on line 0\n"},
    {"Pattern", "%%MatrixMarket matrix coordinate pattern general\n", {}, "Matrix Market line 1: \"pattern\" files are not supported: a system needs the values of its entries\n"},
    {"Complex", "%%MatrixMarket matrix coordinate complex general\n", {}, "Matrix Market line 1: \"complex\" values are not supported: the methods solve real systems\n"},
    {"Hermitian", "%%MatrixMarket matrix coordinate real hermitian\n", {}, "Matrix Market line 1: \"hermitian\" matrices are not supported: the methods solve real systems\n"},
    {"Vector", "%%MatrixMarket vector coordinate real general\n", {}, "Matrix Market line 1: only \"matrix\" objects are supported\n"},
    {"WordsMissing", "%%MatrixMarket matrix coordinate\n", {}, "Matrix Market line 1: the banner must read \"%%MatrixMarket matrix FORMAT FIELD SYMMETRY\": coordinate or array, real or integer, general, symmetric or skew-symmetric\n"},
    {"WordTooMany", "%%MatrixMarket matrix coordinate real general extra\n", {}, "Matrix Market line 1: the banner must read \"%%MatrixMarket matrix FORMAT FIELD SYMMETRY\": coordinate or array, real or integer, general, symmetric or skew-symmetric\n"},

    // The size line.
    {"SizeMissing", BANNER + "% nothing but this\n", {}, "Matrix Market line 3: the size line is missing\n"},
    {"SizeNotWhole", BANNER + "2 2.5 1\n", {}, "Matrix Market line 2: the size line must hold the rows, the columns and the number of entries, as whole numbers\n"},
    {"SizeShort", BANNER + "2 2\n", {}, "Matrix Market line 2: the size line must hold the rows, the columns and the number of entries, as whole numbers\n"},
    {"SizeLong", BANNER + "2 2 1 1\n", {}, "Matrix Market line 2: the size line must hold the rows, the columns and the number of entries, as whole numbers\n"},
    {"ArraySizeLong", "%%MatrixMarket matrix array real general\n2 2 4\n", {}, "Matrix Market line 2: the size line must hold the rows and the columns, as whole numbers\n"},
    {"SizeNegative", BANNER + "-2 -2 1\n", {}, "Matrix Market line 2: a size cannot be negative\n"},
    {"NotSquare", BANNER + "2 3 1\n", {}, "Matrix Market line 2: the matrix is 2 x 3: a system needs a square matrix\n"},
    {"NoRows", BANNER + "0 0 0\n", {}, "Matrix Market line 2: the matrix has no rows: a system needs at least one equation\n"},
    {"TooManyEquations", BANNER + "3000000000 3000000000 1\n", {}, "Matrix Market line 2: 3000000000 equations are more than the program can hold (at most 2147483647)\n"},
    // Numbers past 64 bits quoted as the file writes them, leading zeros left out, a long one cut.
    {"SizeBeyond64Bits", BANNER + "99999999999999999999999 99999999999999999999999 1\n", {}, "Matrix Market line 2: 99999999999999999999999 equations are more than the program can hold (at most 2147483647)\n"},
    {"SizeOfTwoTo64", BANNER + "18446744073709551616 2 1\n", {}, "Matrix Market line 2: the matrix is 18446744073709551616 x 2: a system needs a square matrix\n"},
    {"SizeOfTwoTo64LessOne", BANNER + "18446744073709551615 2 1\n", {}, "Matrix Market line 2: the matrix is 18446744073709551615 x 2: a system needs a square matrix\n"},
    {"EntriesBeyond64Bits", BANNER + "2 2 000018446744073709551617\n", {}, "Matrix Market line 2: 18446744073709551617 entries are more than a general 2 x 2 matrix holds\n"},
    {"SizeOfAHundredDigits", BANNER + std::string(100, '7') + " 2 1\n", {}, "Matrix Market line 2: the matrix is " + std::string(40, '7') + "... x 2: a system needs a square matrix\n"},
    {"MoreEntriesThanPlaces", BANNER + "2 2 5\n", {}, "Matrix Market line 2: 5 entries are more than a general 2 x 2 matrix holds\n"},
    {"MoreThanTheSymmetricHalf", "%%MatrixMarket matrix coordinate real symmetric\n2 2 4\n", {}, "Matrix Market line 2: 4 entries are more than a symmetric 2 x 2 matrix holds\n"},
    {"FileTooShortForTheCount", BANNER + "100000 100000 1000000\n1 1 1\n", {}, "Matrix Market line 2: the file is too short for the 1000000 entries its size line declares\n"},
    {"OverTheBudget", BANNER + "2000000000 2000000000 0\n", {}, "Matrix Market line 2: the system would take 119.2 GiB of memory, more than the budget of 4.0 GiB (--max-memory)\n"},

    // The entries.
    {"IndexOutside", BANNER + "2 2 1\n3 1 1\n", {}, "Matrix Market line 3: the entry (3, 1) lies outside the 2 x 2 matrix\n"},
    {"IndexZero", BANNER + "2 2 1\n1 0 1\n", {}, "Matrix Market line 3: the entry (1, 0) lies outside the 2 x 2 matrix\n"},
    {"IndexBeyond64Bits", BANNER + "2 2 1\n1 36893488147419103232 1\n", {}, "Matrix Market line 3: the entry (1, 36893488147419103232) lies outside the 2 x 2 matrix\n"},
    {"IndexNotWhole", BANNER + "2 2 1\n1 x 1\n", {}, "Matrix Market line 3: an entry starts with its row and its column, as whole numbers from 1\n"},
    {"IndexNegative", BANNER + "2 2 1\n-1 1 1\n", {}, "Matrix Market line 3: an entry starts with its row and its column, as whole numbers from 1\n"},
    {"ValueMissing", BANNER + "2 2 1\n1 1\n% longer than an entry\n", {}, "Matrix Market line 3: the entry (1, 1) has no value\n"},
    {"ShorterThanAnEntry", BANNER + "2 2 1\n1 1\n", {}, "Matrix Market line 2: the file is too short for the 1 entries its size line declares\n"},
    {"ValueNotANumber", BANNER + "2 2 1\n1 1 x\n", {}, "Matrix Market line 3: the value of the entry (1, 1) does not read as a number\n"},
    {"LineGoesOn", BANNER + "2 2 1\n1 1 1 2\n", {}, "Matrix Market line 3: the line goes on after the value of the entry (1, 1)\n"},
    {"ValueGoesOnAsLfLeavesIt", BANNER + "2 2 1\n1 1 1e+x\n", {}, "Matrix Market line 3: the line goes on after the value of the entry (1, 1)\n"},
    {"Duplicate", BANNER + "2 2 3\n1 1 1\n% between\n1 2 2\n1 2 3\n", {}, "Matrix Market line 6: a second entry for (1, 2): each place of the matrix is given once\n"},
    {"DuplicateDiagonal", BANNER + "2 2 2\n2 2 1\n2 2 1\n", {}, "Matrix Market line 4: a second entry for (2, 2): each place of the matrix is given once\n"},
    {"DuplicateAmongDiagonalEntriesUnsorted", BANNER + "3 3 6\n1 1 1\n1 3 1\n2 2 1\n1 2 1\n3 3 1\n1 3 5\n", {}, "Matrix Market line 8: a second entry for (1, 3): each place of the matrix is given once\n"},
    {"ThreeForOnePlaceNamesTheSecond", BANNER + "2 2 3\n1 2 1\n1 2 2\n1 2 3\n", {}, "Matrix Market line 4: a second entry for (1, 2): each place of the matrix is given once\n"},
    {"DuplicateOfTheFirstRowNamedFirst", BANNER + "2 2 4\n2 1 1\n2 1 1\n1 2 1\n1 2 2\n", {}, "Matrix Market line 6: a second entry for (1, 2): each place of the matrix is given once\n"},
    {"DuplicateDiagonalNamedBeforeOthers", BANNER + "2 2 4\n1 2 1\n1 2 1\n2 2 1\n2 2 1\n", {}, "Matrix Market line 6: a second entry for (2, 2): each place of the matrix is given once\n"},
    {"DuplicateOfSymmetric", "%%MatrixMarket matrix coordinate real symmetric\n3 3 3\n3 1 1\n2 2 1\n3 1 2\n", {}, "Matrix Market line 5: a second entry for (3, 1): each place of the matrix is given once\n"},
    {"DuplicateOfSkewSymmetric", "%%MatrixMarket matrix coordinate real skew-symmetric\n3 3 2\n3 2 1\n3 2 1\n", {}, "Matrix Market line 4: a second entry for (3, 2): each place of the matrix is given once\n"},
    {"FewerEntries", BANNER + "2 2 3\n1 1 1\n2 2 1\n% the end\n", {}, "Matrix Market line 6: the file ends after 2 of the 3 entries its size line declares\n"},
    {"MoreEntries", BANNER + "2 2 1\n1 1 1\n2 2 1\n", {}, "Matrix Market line 4: more entries than the 1 its size line declares\n"},
    {"UpperHalfOfSymmetric", "%%MatrixMarket matrix coordinate real symmetric\n2 2 1\n1 2 1\n", {}, "Matrix Market line 3: the entry (1, 2) lies above the diagonal: a symmetric file holds only the part below it\n"},
    {"DiagonalOfSkewSymmetric", "%%MatrixMarket matrix coordinate real skew-symmetric\n2 2 1\n1 1 1\n", {}, "Matrix Market line 3: the entry (1, 1) lies on the diagonal: a skew-symmetric file holds only the part below it\n"},
    {"ArrayValueTwoOnALine", "%%MatrixMarket matrix array real general\n2 2\n1 2\n3\n4\n", {}, "Matrix Market line 3: the value at (1, 1) must be one number alone on its line\n"},
    {"ArrayShort", "%%MatrixMarket matrix array real general\n2 2\n1\n2\n3\n%\n", {}, "Matrix Market line 7: the file ends after 3 of the 4 values its size line declares\n"},
    {"ArrayLong", "%%MatrixMarket matrix array real symmetric\n2 2\n1\n2\n3\n4\n", {}, "Matrix Market line 6: more values than the 3 its size line declares\n"},
};
// clang-format on

class MarketLoad : public testing::TestWithParam<MarketCase> {};

// Runs once for each row of MARKET_CASES. Outcome, messages and the state of the system are
// checked together, so a case that fails for another reason than the expected one is caught by its
// text.
TEST_P(MarketLoad, LoadsOrNamesTheDefectAndItsLine)
{
    const MarketCase& c = GetParam();
    // All cases get the same ending, even NotTheBanner and AComment, whose expected message lacks
    // the "Matrix Market" prefix: the ending alone does not make a file a Matrix Market file, its
    // first word does.
    const TempFile file(c.text, ".mtx");
    CapturedConsole io;
    LinearSystem system;
    // Default options: no right side, no guess and the default memory budget, which the
    // OverTheBudget case shows to be 4.0 GiB.
    const bool loaded =
        loadSystem(file.path().c_str(), system, LoadOptions{}, io.console()) == LoadOutcome::LOADED;
    EXPECT_EQ(loaded, !c.A.empty());
    // The complete error text is compared, so a second diagnostic after the first, or a notice
    // printed before a failure, breaks the test.
    EXPECT_EQ(io.err.text(), loaded ? ONES_NOTICE : c.err);
    EXPECT_EQ(io.out.text(), "");
    // A failed load must leave the system empty, even where the defect shows only after the size
    // line was accepted, as with IndexOutside or Duplicate. The return is needed because there are
    // no expected rows to compare with.
    if (!loaded) {
        EXPECT_EQ(system.n(), 0);
        return;
    }
    // Goes through sameBits rather than EXPECT_EQ on the rows, which would reject the nan of
    // ValuesReadAsLf and accept +0 for NegativeZeroKept. The price is that a failure does not
    // print the values.
    EXPECT_TRUE(sameBits(rowsOf(system.A), c.A)) << "rows differ";
    EXPECT_TRUE(system.solutionIsOnes);
    // Without a guess the start is zero, with one value for each equation; the expected length
    // comes from the table's rows, not from the system under test.
    EXPECT_EQ(system.x.data, std::vector<double>(c.A.size(), 0.0));
}

// A row added to the table becomes a test of its own with no further registration.
INSTANTIATE_TEST_SUITE_P(Files, MarketLoad, testing::ValuesIn(MARKET_CASES));

// b = A·(1, ..., 1) sums each row in column order, the diagonal in its place: 1e16 + 1 - 1e16
// is 0 in that order, where another order would give 1 or 2.
TEST(MarketRightSide, IsEachRowSummedInColumnOrder)
{
    // Row 1 carries the order check: doubles near 1e16 lie 2 apart, so 1e16 + 1 rounds back to
    // 1e16 and adding -1e16 leaves 0. Row 3 has a single entry, -0, for the check of the sign.
    const TempFile file(BANNER + "3 3 5\n1 1 1e16\n1 2 1\n1 3 -1e16\n2 2 1\n3 3 -0\n", ".mtx");
    CapturedConsole io;
    LinearSystem system;
    // ASSERT rather than EXPECT, because the lines below index into b, which a failed load need
    // not have filled.
    ASSERT_EQ(loadSystem(file.path().c_str(), system, LoadOptions{}, io.console()),
              LoadOutcome::LOADED);
    // Compares by value, so it takes -0 and +0 for the same; the sign of the last element needs
    // the separate check that follows.
    EXPECT_EQ(system.b.data, (std::vector<double>{0, 1, 0}));
    EXPECT_FALSE(std::signbit(system.b.data[2])); // 0 + -0 is +0
}

// One vector file, read as the right side of a system of three equations. That fixed size is where
// the 3 in the expected messages comes from, and why a loading case lists three values.
struct VectorCase {
    const char* name;
    std::string text;
    std::vector<double> values; // empty where the load fails
    // Only the vector reader's own line, with its line feed. The line naming the file that follows
    // it is added by the test.
    std::string err = "";
};

// Stops at the opening quote because the path of the temporary file is known only when the test
// runs; the test appends the path, the closing quote and the line feed.
const std::string FAILED_RHS = "Failed to load the right side from \"";

// clang-format off
const std::vector<VectorCase> VECTOR_CASES = {
    {"OneNumberALine", "1\n-2.5\n% a comment\n\n3e1\n", {1, -2.5, 30}},
    {"OneNumberALineAfterAComment", "% the right side\n1\n-2.5\n3e1\n", {1, -2.5, 30}},
    {"MarketArray", "%%MatrixMarket matrix array real general\n3 1\n1\n2\n3\n", {1, 2, 3}},
    {"MarketCoordinate", "%%MatrixMarket matrix coordinate real general\n3 1 2\n3 1 7\n1 1 5\n", {5, 0, 7}},
    {"ListShort", "1\n2\n", {}, "Vector file line 3: the file ends after 2 of the system's 3 values\n"},
    {"ListLong", "1\n2\n3\n4\n", {}, "Vector file line 4: more values than the system's 3\n"},
    {"ListTwoOnALine", "1 2\n3\n4\n", {}, "Vector file line 1: each line holds one number\n"},
    {"MarketWrongSize", "%%MatrixMarket matrix array real general\n3 2\n", {}, "Matrix Market line 2: the system needs a vector of 3 rows and one column, not 3 x 2\n"},
    {"MarketSizeBeyond64Bits", "%%MatrixMarket matrix array real general\n18446744073709551616 1\n", {}, "Matrix Market line 2: the system needs a vector of 3 rows and one column, not 18446744073709551616 x 1\n"},
    {"MarketEntriesBeyond64Bits", "%%MatrixMarket matrix coordinate real general\n3 1 18446744073709551616\n", {}, "Matrix Market line 2: a vector of 3 rows holds at most 3 entries, not 18446744073709551616\n"},
    {"MarketMoreEntriesThanRows", "%%MatrixMarket matrix coordinate real general\n3 1 4\n", {}, "Matrix Market line 2: a vector of 3 rows holds at most 3 entries, not 4\n"},
    {"MarketSymmetric", "%%MatrixMarket matrix array real symmetric\n3 1\n", {}, "Matrix Market line 1: a vector's file is \"general\"\n"},
    {"MarketDuplicate", "%%MatrixMarket matrix coordinate real general\n3 1 2\n2 1 7\n2 1 5\n", {}, "Matrix Market line 4: a second entry for row 2: each is given once\n"},
    {"MarketColumnTwo", "%%MatrixMarket matrix coordinate real general\n3 1 1\n2 2 7\n", {}, "Matrix Market line 3: the entry (2, 2) lies outside the 3 x 1 matrix\n"},
};
// clang-format on

class VectorLoad : public testing::TestWithParam<VectorCase> {};

// Loads the same sound matrix each time and varies only the vector file, so a failure can be put
// down to the vector.
TEST_P(VectorLoad, AsTheRightSide)
{
    const VectorCase& c = GetParam();
    // The identity of size 3. It has to load without a complaint, since the expected error text
    // leaves no room for a message about the matrix.
    const TempFile matrix(BANNER + "3 3 3\n1 1 1\n2 2 1\n3 3 1\n", ".mtx");
    // Ends in ".txt" whether it holds a plain list or a Matrix Market vector, so cases such as
    // MarketArray also show that the form is told from the content.
    const TempFile vector(c.text, ".txt");
    CapturedConsole io;
    LinearSystem system;
    LoadOptions options;
    options.rhsPath = vector.path();
    const LoadOutcome outcome = loadSystem(matrix.path().c_str(), system, options, io.console());
    const bool loaded = outcome == LoadOutcome::LOADED;
    // The outcome must say which file was at fault: a bad vector is VECTOR_FILE_FAILED, not the
    // SYSTEM_FILE_FAILED that a refused matrix gives.
    EXPECT_EQ(outcome, c.values.empty() ? LoadOutcome::VECTOR_FILE_FAILED : LoadOutcome::LOADED);
    EXPECT_EQ(io.err.text(), loaded ? "" : c.err + FAILED_RHS + vector.path() + "\"\n");
    if (loaded) {
        EXPECT_EQ(system.b.data, c.values);
        // With b taken from a file the solution is not known beforehand, so the flag that a load
        // without --rhs sets must stay off.
        EXPECT_FALSE(system.solutionIsOnes);
    }
}

// As with the matrices, the table is the whole list of cases; a new row needs nothing else.
INSTANTIATE_TEST_SUITE_P(Files, VectorLoad, testing::ValuesIn(VECTOR_CASES));

// A guess sets x and nothing else. No right side is given here, so b must still be the row sums, 2
// and 4 for this diagonal matrix, whatever the guess holds.
TEST(MarketGuess, IsTheIterationsStart)
{
    const TempFile matrix(BANNER + "2 2 2\n1 1 2\n2 2 4\n", ".mtx");
    // The values differ from zero, the start used without a guess, so a guess that was read but
    // not applied would show.
    const TempFile guess("0.5\n-1\n");
    CapturedConsole io;
    LinearSystem system;
    LoadOptions options;
    options.guessPath = guess.path();
    ASSERT_EQ(loadSystem(matrix.path().c_str(), system, options, io.console()),
              LoadOutcome::LOADED);
    EXPECT_EQ(system.x.data, (std::vector<double>{0.5, -1}));
    EXPECT_EQ(system.b.data, (std::vector<double>{2, 4}));
}

// A plain system file combined with --guess is refused as a whole instead of the option being
// silently dropped.
TEST(MarketOptions, GoWithMarketFilesOnly)
{
    // Two equations with their right sides and no banner, which is what makes it a plain file. The
    // guess below is well formed and has the matching two values, so the combination is the only
    // ground for refusal.
    const TempFile plain("4 1 1\n1 3 2\n");
    const TempFile guess("0\n0\n");
    CapturedConsole io;
    LinearSystem system;
    LoadOptions options;
    options.guessPath = guess.path();
    // Reported against the system file, not as VECTOR_FILE_FAILED: the guess file is not what is
    // wrong.
    EXPECT_EQ(loadSystem(plain.path().c_str(), system, options, io.console()),
              LoadOutcome::SYSTEM_FILE_FAILED);
    EXPECT_EQ(io.err.text(), "A plain system file holds its right side and its guess: --rhs and "
                             "--guess go with Matrix Market files\n");
}

TEST(MarketBudget, RefusesBeforeAllocatingAndIsTheOptions)
{
    const std::string text = BANNER + "1000 1000 1\n1 1 1\n";
    const TempFile file(text, ".mtx");
    CapturedConsole io;
    LinearSystem system;
    LoadOptions options;
    // Shown as 4.0 KiB in the message. The estimate of 62.5 KiB is 64000 bytes, about 64 for each
    // of the 1000 rows; a dense square of doubles would take 8000000, so the figure is not that of
    // a dense layout.
    options.memoryBudget = 4096;
    EXPECT_EQ(loadSystem(file.path().c_str(), system, options, io.console()),
              LoadOutcome::SYSTEM_FILE_FAILED);
    EXPECT_EQ(io.err.text(), "Matrix Market line 2: the system would take 62.5 KiB of memory, more "
                             "than the budget of 4.0 KiB (--max-memory)\n");
}

// The rows are built in place with 32-bit places: a size line that could need more is refused
// before anything is read (a sparse file long enough for the count, so that its length does not
// refuse it first).
TEST(MarketSize, MoreEntriesThanThePlacesCanCountAreRefused)
{
    // The count is 2 to the power 32, one more than the largest 32-bit number. With 100000 rows
    // and columns there are 10000000000 places, so the count is not refused for exceeding what the
    // matrix holds.
    const TempFile file(BANNER + "100000 100000 4294967296\n", ".mtx");
    // The shortest entry, such as "1 1 4" with its line feed, takes 6 bytes, so the declared count
    // needs close to 25.8 billion bytes; 30 billion clears that. A smaller size would bring the
    // message about a file too short instead.
    std::filesystem::resize_file(file.path(), 30'000'000'000);
    CapturedConsole io;
    LinearSystem system;
    LoadOptions options;
    // Lifts the budget out of the way, since the default would be exceeded by a matrix of this
    // many entries and its message would come in place of the one tested.
    options.memoryBudget = std::numeric_limits<std::uint64_t>::max();
    EXPECT_EQ(loadSystem(file.path().c_str(), system, options, io.console()),
              LoadOutcome::SYSTEM_FILE_FAILED);
    EXPECT_EQ(io.err.text(), "Matrix Market line 2: the matrix would store up to 4294967296 "
                             "entries, more than the program can hold (at most 4294967295)\n");
}

// Past the plain layout's size the matrix stays in sparse rows.
TEST(MarketSize, PastTheDenseSizeStaysSparse)
{
    // The smallest size beyond the limit, so the test moves with the constant and catches a
    // comparison that is off by one.
    const int n = LARGEST_DENSE_SYSTEM + 1;
    // n entries on the diagonal and n - 1 just below it make 2n - 1. The count must match the loop
    // below exactly, as both fewer and more entries than declared are refused.
    std::string text = BANNER + std::to_string(n) + " " + std::to_string(n) + " " +
                       std::to_string(2 * n - 1) + "\n";
    // Within a row the diagonal is written before its left neighbour, so the columns arrive out of
    // order and the loader has to sort them itself.
    for (int k = 1; k <= n; ++k) {
        text += std::to_string(k) + " " + std::to_string(k) + " 4\n";
        // Row 1 has no left neighbour; an entry (1, 0) would be refused as outside the matrix.
        if (k > 1)
            text += std::to_string(k) + " " + std::to_string(k - 1) + " -1\n";
    }
    const TempFile file(text, ".mtx");
    CapturedConsole io;
    LinearSystem system;
    ASSERT_EQ(loadSystem(file.path().c_str(), system, LoadOptions{}, io.console()),
              LoadOutcome::LOADED);
    EXPECT_TRUE(system.isSparse());
    // The dense matrix stays empty, so code that takes the size from A.n() sees 0 for such a
    // system.
    EXPECT_EQ(system.A.n(), 0);
    // Diagonal entries are included in the count: 2n - 1 is the number the file declares.
    EXPECT_EQ(system.sparse.nonzeros(), static_cast<std::size_t>(2 * n - 1));
    // Row 1 holds only its diagonal, so its sum is 4. The last row adds -1 from the left
    // neighbour, which gives 3.
    EXPECT_EQ(system.b.data[0], 4);
    EXPECT_EQ(system.b.data[n - 1], 3);
    // Indices here start at 0, so this is the file's row 2. It has nothing right of its diagonal,
    // so its upper part is empty and starts where the next row begins.
    EXPECT_EQ(system.sparse.upperStart[1], system.sparse.rowStart[2]); // (2,1) is left of it
}

} // namespace
