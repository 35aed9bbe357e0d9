// The program's fast forms against the straightforward ones, on random and special inputs:
// the same bits for the sweeps and the reader, the same bytes for the printing.
#include "console.h"
#include "iterative_solver.h"
#include "jacobi_sweep.h"
#include "reference/reference_forms.h"
#include "support/case_names.h"
#include "support/streams.h"
#include "system_file.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using case_names::PrintTo;

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Mostly ordinary values, now and then one that overflows, underflows or is not finite.
double randomValue(std::mt19937_64& random)
{
    static const double specials[] = {0.0,
                                      -0.0,
                                      inf,
                                      -inf,
                                      nan,
                                      -nan,
                                      1e300,
                                      -1e300,
                                      1e-300,
                                      5e-324,
                                      std::numeric_limits<double>::max()};
    if (random() % 40 == 0)
        return specials[random() % std::size(specials)];
    return std::uniform_real_distribution<double>(-10.0, 10.0)(random);
}

struct SweepSystems {
    int n;
    bool specials; // now and then a value that is not finite, or overflows
};

void PrintTo(const SweepSystems& c, std::ostream* os)
{
    *os << "n " << c.n << (c.specials ? " with special values" : "");
}

class SweepIdentity : public testing::TestWithParam<SweepSystems> {};

// Without special values every block of rows runs its blocked path in every sweep; with them,
// the products meet infinities and nans of both signs.
TEST_P(SweepIdentity, SameBitsAsThePlainRowLoop)
{
    const int n = GetParam().n;
    const bool specials = GetParam().specials;
    std::mt19937_64 random(static_cast<unsigned>(n + 1000 * specials));
    auto value = [&] {
        return specials ? randomValue(random)
                        : std::uniform_real_distribution<double>(-10.0, 10.0)(random);
    };
    for (int trial = 0; trial < 5; ++trial) {
        LinearSystem system = systemOf(n, value);
        for (int k = 0; k < n; ++k) // dominant now and then, to converge
            system.A.data[k][k] += trial % 2 ? 0.0 : 5.0 * n;
        EXPECT_EQ(firstSweepDifference(system.A, system.b, system.x, 4), "")
            << "n " << n << " trial " << trial;
    }
}

std::vector<SweepSystems> sweepSystems()
{
    std::vector<SweepSystems> systems;
    for (int n : {1, 2, 3, 7, 8, 9, 15, 16, 17, 31, 64, 100, 501})
        systems.push_back({n, true});
    for (int n : {16, 24, 64, 501})
        systems.push_back({n, false});
    return systems;
}

std::string sweepSystemsName(const testing::TestParamInfo<SweepSystems>& info)
{
    std::ostringstream name;
    name << "n" << info.param.n << (info.param.specials ? "WithSpecialValues" : "");
    return name.str();
}

INSTANTIATE_TEST_SUITE_P(Sizes, SweepIdentity, testing::ValuesIn(sweepSystems()), sweepSystemsName);

// b(k) = -0 less +0 × -0 is +0: a form that loses the sign of a zero on the way (broadcasting y
// by adding it to zeros, say) gives -0 instead, in the first block of lanes or a later one.
TEST(SweepIdentity, ANegativeZeroGuessMeetsAZeroCoefficient)
{
    for (const int n : {2, 40}) {
        LinearSystem system = systemOf(n, [] { return 0.0; });
        for (int k = 0; k < n; ++k) {
            system.A.data[k][k] = 1.0;
            system.b.data[k] = -0.0;
            system.x.data[k] = -0.0;
        }
        EXPECT_EQ(firstSweepDifference(system.A, system.b, system.x, 2), "") << "n " << n;
    }
}

// A coefficient that is a nan met by a value that is one too, inside a block of rows and across
// blocks: a product whose factors a compiler swapped would give the value's sign or payload.
struct NanMeeting {
    const char* name;
    int n;
    int nanRow;         // the row whose coefficient at column 0 is a nan
    double coefficient; // that nan
    double guess0;      // x(0); the rows are those of the identity, b zero
    bool zeroRow0;      // row 0 all zeros, so that 0/0 makes x(0) the processor's nan
};

class NanMeetsNan : public testing::TestWithParam<NanMeeting> {};

TEST_P(NanMeetsNan, TheCoefficientsNanIsTheProduct)
{
    const NanMeeting& c = GetParam();
    LinearSystem system = systemOf(c.n, [] { return 0.0; });
    for (int k = 0; k < c.n; ++k)
        system.A.data[k][k] = c.zeroRow0 && k == 0 ? 0.0 : 1.0;
    system.A.data[c.nanRow][0] = c.coefficient;
    system.x.data[0] = c.guess0;
    EXPECT_EQ(firstSweepDifference(system.A, system.b, system.x, 3), "");
}

const double NEGATIVE_PAYLOAD_NAN = std::bit_cast<double>(std::uint64_t{0xfff8000000000123});
const double POSITIVE_PAYLOAD_NAN = std::bit_cast<double>(std::uint64_t{0x7ff800000000beef});

INSTANTIATE_TEST_SUITE_P(
    FixedSystems, NanMeetsNan,
    testing::Values(NanMeeting{"ZeroRowThenNanInTheSameBlock", 8, 1, nan, 0.0, true},
                    NanMeeting{"ZeroRowThenNanInTheLastRowOfTheBlock", 8, 7, nan, 0.0, true},
                    NanMeeting{"ZeroRowThenNanInTheNextBlock", 16, 9, nan, 0.0, true},
                    NanMeeting{"ZeroRowThenNanInTheRowLoopAfterTheBlocks", 11, 10, nan, 0.0, true},
                    NanMeeting{"GuessNanMeetsCoefficientNan", 8, 3, POSITIVE_PAYLOAD_NAN,
                               NEGATIVE_PAYLOAD_NAN, false},
                    NanMeeting{"GuessNanMeetsCoefficientNanInTheNextBlock", 16, 12,
                               NEGATIVE_PAYLOAD_NAN, POSITIVE_PAYLOAD_NAN, false},
                    NanMeeting{"ZeroRowThenNegativeNanCoefficient", 24, 20, -nan, 0.0, true},
                    NanMeeting{"ZeroRowThenNanInTheSecondBlockOfLanes", 40, 35, nan, 0.0, true},
                    NanMeeting{"GuessNanMeetsCoefficientNanInTheLastLane", 32, 31,
                               NEGATIVE_PAYLOAD_NAN, POSITIVE_PAYLOAD_NAN, false},
                    // The block before holds 0/0's nan, which only that block's own scan can tell.
                    NanMeeting{"ZeroRowThenNanInTheLastRowOfTheNextBlock", 16, 15, nan, 0.0, true}),
    case_names::byName);

// Each Jacobi form on its own, on a system with nans of both signs and payloads where it takes
// them: the sweep identity tests above run every form this processor has, so a form it lacks
// is reported here as skipped, by name, instead of passing unseen.
class JacobiFormIdentity : public testing::TestWithParam<JacobiForm> {};

TEST_P(JacobiFormIdentity, SameBitsAsThePlainRowLoopOrReportedAsNotRun)
{
    const std::vector<JacobiForm> forms = availableJacobiForms();
    if (std::find(forms.begin(), forms.end(), GetParam()) == forms.end())
        GTEST_SKIP() << "this processor lacks the " << jacobiFormName(GetParam())
                     << ": that form was not compared with the plain row loop";
    std::mt19937_64 random(77);
    LinearSystem system = systemOf(40, [&] { return randomValue(random); });
    system.A.data[0][0] = 0.0; // 0/0 or ±inf in x(0) from the first sweep on
    system.A.data[35][0] = NEGATIVE_PAYLOAD_NAN;
    const JacobiPlan plan = planJacobi(system.A, GetParam());
    Vector prev = system.x;
    for (int sweep = 1; sweep <= 3; ++sweep) {
        Vector expected{std::vector<double>(prev.data.size())};
        Vector actual{std::vector<double>(prev.data.size())};
        referenceSweepJacobi(system.A, system.b, prev, expected);
        sweepJacobi(plan, system.A, system.b, prev, actual);
        ASSERT_EQ(std::memcmp(expected.data.data(), actual.data.data(),
                              expected.data.size() * sizeof(double)),
                  0)
            << "sweep " << sweep;
        prev = std::move(actual);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryForm, JacobiFormIdentity,
                         testing::Values(JacobiForm::ROW_BLOCKS, JacobiForm::AVX2_LANES,
                                         JacobiForm::AVX512_LANES),
                         [](const auto& info) {
                             std::string name = jacobiFormName(info.param);
                             std::erase_if(name, [](char c) { return !std::isalnum(c); });
                             return name;
                         });

TEST(PrintIdentity, SameBytesAsPrintfForSpecialValuesAndTies)
{
    const Vector special{{0.0, -0.0, inf, -inf, nan, -nan, 5e-324, -5e-324, 2.2250738585072014e-308,
                          std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
                          // exact ties at the seventh digit, and values just beside them
                          12345665.0, 12345675.0, 1.0078125, 0.5, 2.5, 9999999.5, 9999995.0,
                          std::nextafter(12345665.0, 0.0), std::nextafter(12345665.0, 1e9),
                          9.9999995, 9.99999949999, 1e-5, 1e22, 1e23, 123456789012345680.0,
                          std::bit_cast<double>(std::uint64_t{0x7ff0000000000001}),
                          std::bit_cast<double>(std::uint64_t{0xfff8000000000123})}};
    EXPECT_EQ(printedBy(printVector, special), printedBy(referencePrintVector, special));
}

TEST(PrintIdentity, SameBytesAsPrintfForRandomBitPatterns)
{
    std::mt19937_64 random(3);
    Vector values{std::vector<double>(20000)};
    for (std::size_t i = 0; i < values.data.size(); ++i)
        values.data[i] = i % 2 ? std::bit_cast<double>(random())
                               : std::uniform_real_distribution<double>(-1e3, 1e3)(random);
    EXPECT_EQ(printedBy(printVector, values), printedBy(referencePrintVector, values));
}

// Values written straight from their digits: every decimal exponent of that path, and values
// right at or beside a rounding boundary of the seventh digit.
TEST(PrintIdentity, SameBytesAsPrintfAroundRoundingBoundaries)
{
    std::mt19937_64 random(9);
    Vector values;
    char text[64];
    for (int i = 0; i < 40000; ++i) {
        const int exponent = static_cast<int>(random() % 50) - 20;
        const double mantissa = std::uniform_real_distribution<double>(1.0, 10.0)(random);
        if (i % 2) {
            values.data.push_back((random() % 2 ? -1 : 1) * mantissa * std::pow(10.0, exponent));
            continue;
        }
        // d.dddddd5 with the seventh digit's half, or just short of a carry (9.9999995).
        std::snprintf(text, sizeof text, "%s%.6f5e%d", random() % 2 ? "-" : "",
                      i % 10 ? std::floor(mantissa * 1e6) / 1e6 : 9.999999, exponent);
        const double nearTie = std::strtod(text, nullptr);
        values.data.push_back(nearTie);
        values.data.push_back(std::nextafter(nearTie, 0.0));
        values.data.push_back(std::nextafter(nearTie, inf));
    }
    EXPECT_EQ(printedBy(printVector, values), printedBy(referencePrintVector, values));
}

// Values that round up into the next decade (9.9999995e k becomes 1.000000e k+1) or just stay
// below it, for every decimal exponent a double has, with their neighbours.
TEST(PrintIdentity, SameBytesAsPrintfWhereTheSeventhDigitCarries)
{
    Vector values;
    char text[64];
    for (int exponent = -324; exponent <= 308; ++exponent)
        for (const char* digits : {"9.9999995", "9.99999949999999", "9.9999996", "9.9999994"}) {
            std::snprintf(text, sizeof text, "%se%d", digits, exponent);
            const double value = std::strtod(text, nullptr);
            for (double near : {value, std::nextafter(value, 0.0), std::nextafter(value, inf)}) {
                values.data.push_back(near);
                values.data.push_back(-near);
            }
        }
    EXPECT_EQ(printedBy(printVector, values), printedBy(referencePrintVector, values));
}

// Every number with each sign and each ending, one after the other, then a line feed; and how
// many numbers that is.
std::pair<std::string, std::size_t> withEverySignAndEnding(const std::vector<std::string>& numbers,
                                                           const std::vector<std::string>& endings)
{
    std::string text;
    std::size_t count = 0;
    for (const std::string& number : numbers)
        for (const char* sign : {"", "-", "+"})
            for (const std::string& ending : endings) {
                text += sign + number + ending;
                ++count;
            }
    return {text + "\n", count};
}

// Reads `text` row by row, with room for `room` values, in blocks of each size, by the program's
// reader and by fscanf: the answers and the bits must agree.
void expectSameRowsAsFscanf(const std::string& text, std::size_t room,
                            std::initializer_list<std::size_t> blockSizes)
{
    for (const std::size_t blockSize : blockSizes) {
        InputText forReference(text);
        InputText forProgram(text);
        FileText programText{forProgram.stream(), blockSize};
        for (int row = 0;; ++row) {
            std::vector<double> expected(room, 0.0);
            std::vector<double> actual(room, 0.0);
            const int expectedCount = referenceReadMatrixLine(forReference.stream(), expected);
            ASSERT_EQ(readMatrixLine(programText, actual), expectedCount)
                << "text \"" << text << "\" row " << row << " in blocks of " << blockSize;
            ASSERT_EQ(std::memcmp(expected.data(), actual.data(), room * sizeof(double)), 0)
                << "text \"" << text << "\" row " << row << " in blocks of " << blockSize;
            if (expectedCount <= 0)
                break;
        }
    }
}

// Each number on its own, with every sign and ending: a text that holds them all would stop
// being compared at the first row without a number (where the two readers' positions part),
// and the numbers behind it would go unchecked.
void expectEachSameAsFscanf(const std::vector<std::string>& numbers,
                            const std::vector<std::string>& endings,
                            std::initializer_list<std::size_t> blockSizes)
{
    for (const std::string& number : numbers) {
        const auto [line, count] = withEverySignAndEnding({number}, endings);
        expectSameRowsAsFscanf(line, count, blockSizes);
    }
}

// Texts made of the pieces where the reader's rules are subtle, read line by line by the
// program's reader (in blocks of several sizes) and by fscanf.
TEST(ReaderIdentity, SameAnswersAndBitsAsFscanf)
{
    const char* pieces[] = {"0",
                            "1",
                            "9",
                            "12345678901234567890",
                            ".",
                            "e",
                            "E",
                            "+",
                            "-",
                            "x",
                            "0x",
                            "p",
                            "P",
                            "inf",
                            "infinity",
                            "INF",
                            "nan",
                            "NaN",
                            "i",
                            "n",
                            "a",
                            " ",
                            "  ",
                            "\t",
                            "\r",
                            "\n",
                            "\r\n",
                            "\v",
                            "\f",
                            ",",
                            ";",
                            "(",
                            "e400",
                            "e-400",
                            "1e+",
                            "0x1p3",
                            "\xff",
                            "1.5",
                            "2.4703282292062328e-324",
                            "9007199254740993",
                            "<NUL>"};
    std::mt19937_64 random(5);
    for (int trial = 0; trial < 20000; ++trial) {
        std::string text;
        const int count = static_cast<int>(random() % 24);
        for (int i = 0; i < count; ++i) {
            const std::size_t piece = random() % std::size(pieces);
            text += piece + 1 == std::size(pieces) ? std::string(1, '\0') : pieces[piece];
        }
        const std::size_t blockSize = trial % 4 == 0 ? 1 << 16 : random() % 5 + 1;
        const std::size_t room = random() % 4 + 1;

        expectSameRowsAsFscanf(text, room, {blockSize});
        if (testing::Test::HasFatalFailure())
            return;
    }
}

// 2^-1075, the tie between 0 and the least subnormal, in all of its 752 significant digits.
const std::string HALF_OF_THE_LEAST_SUBNORMAL =
    "2.4703282292062327208828439643411068618252990130716238221279284125033775363510437593264991"
    "818081799618989828234772285886546332835517796989819938739800539093906315035659515570226392"
    "290858392449105184435931802849936536152500319370457678249219365623669863658480757001585769"
    "269903706311928279558551332927834338409351978015531246597263579574622766465272827220056374"
    "006485499977096599470454020828166226237857393450736339007967761930577506740176324673600968"
    "951340535537458516661134223766678604162159680461914467291840300530057530849048765391711386"
    "591646239524912623653881879636239373280423891018672348497668235089863388587925628302755995"
    "657524455507255189313690836254779186948667994968324049705821028513185451396213837722826145"
    "437693412532098591327667236328125";

// Decimal texts where converting is hardest: exact ties between two doubles (decided by a
// digit far behind the 17th), the edges of the subnormal and the overflowing range, and long
// runs of digits; with every sign and several endings of the number.
TEST(ReaderIdentity, SameBitsAsFscanfWhereConversionIsHardest)
{
    const std::vector<std::string> numbers = {
        "9007199254740993",
        "9007199254740993.0000000000000000000001",
        "9007199254740995",
        "1.00000000000000011102230246251565404236316680908203125",
        "1.00000000000000011102230246251565404236316680908203124",
        "1.00000000000000011102230246251565404236316680908203126",
        HALF_OF_THE_LEAST_SUBNORMAL + "e-324",
        "2.4703282292062328e-324",
        "4.9406564584124654e-324",
        "2.2250738585072011e-308",
        "2.2250738585072014e-308",
        "1.7976931348623157e308",
        "1.7976931348623158e308",
        "1.7976931348623159e308",
        "1e308",
        "1e309",
        "1e-324",
        "1e-400",
        "1e400",
        "0.000000000000000000000000000000000000000000001e300",
        "00000000000000000000000000012.5",
        "123456789012345678901234567890e-30",
        "0",
        "0.0",
        "0e999999999999",
        "5.",
        ".5",
        "0.e1",
        "1e+0",
        "1E-0",
        "12345678901234567890123456789012345678901234567890",
        "4.35679e-2147483649",
        "7e2147483648",
    };
    expectEachSameAsFscanf(numbers, {" ", "\t", "\r ", ",", "x"}, {std::size_t{1} << 16, 7});
}

// Numbers far longer than any buffer: long integer parts, long fractions, long runs of zeros
// before the first significant digit, long exponents and long hexadecimal mantissas, with ties
// between two doubles decided by a digit far behind the kept ones, read in blocks that split
// them everywhere. Only what decides the value is kept of them, and the bits must be
// fscanf's.
TEST(ReaderIdentity, SameBitsAsFscanfForNumbersOfAnyLength)
{
    const std::string zeros(100000, '0');
    const std::string tieAboveOne = "1.00000000000000011102230246251565404236316680908203125";
    const std::vector<std::string> longNumbers = {
        "1" + zeros,
        "1" + zeros + "e-100000",
        zeros + "1.5",
        "0." + zeros + "15e100001",
        "9007199254740993." + zeros,
        "9007199254740993." + zeros + "1",
        "9007199254740993" + zeros + "1e-100001",
        tieAboveOne + zeros,
        tieAboveOne + zeros + "1",
        "1e" + zeros + "5",
        "1e-" + zeros + "400",
        "1e" + std::string(100000, '9'),
        "1.5e-" + std::string(100000, '9'),
        "0x1." + zeros + "1p0",
        "0x1" + std::string(13, '0') + "08" + zeros + "1",
        "0x" + std::string(100000, 'f') + "p-400000",
        "0x" + zeros + "1p-1074",
        "0x." + zeros + "8p-1073",
        std::string(100000, '7') + "e-100000",
    };
    expectEachSameAsFscanf(longNumbers, {" ", "\n"}, {std::size_t{1} << 16, 4093});

    // Around the count of digits that is kept, with the deciding digit just before, at and just
    // after it, split at every small block size.
    std::vector<std::string> atTheEdge;
    for (const std::size_t length : {780, 799, 800, 801, 802, 830})
        for (const char* last : {"", "1", "0"}) {
            std::string tie = tieAboveOne;
            tie.resize(length, '0');
            atTheEdge.push_back(tie + last);
            atTheEdge.push_back("0x1.00000000000008" + std::string(length - 18, '0') + last);
        }
    // A tie decided by a digit beyond the 752nd significant one.
    for (const char* after : {"", "1", "000001", "0"})
        atTheEdge.push_back(HALF_OF_THE_LEAST_SUBNORMAL + after + "e-324");
    expectEachSameAsFscanf(atTheEdge, {" ", "x"}, {std::size_t{1} << 16, 1, 2, 3, 5, 8, 13});
}

// The rest of a stream, read to its end.
std::string restOf(std::FILE* stream)
{
    std::string rest;
    for (int c = std::fgetc(stream); c != EOF; c = std::fgetc(stream))
        rest.push_back(static_cast<char>(c));
    return rest;
}

// The precision prompt's reading against fscanf("%lf") on the same input: the same answer, the
// same bits, and the same input left for what comes next (a thrown-away line, another prompt),
// for the texts where the conversion's rules are subtle and for numbers of any length.
TEST(PromptReaderIdentity, SameAnswerBitsAndRestAsFscanf)
{
    const std::string digits(100000, '9');
    const std::vector<std::string> texts = {
        "",
        "   ",
        "\n\n",
        "-",
        "+",
        "-\n",
        "- 1",
        "in",
        "in\n",
        "inf",
        "inf\n",
        "infinit",
        "infinit\n",
        "infinityx",
        "INFINITY",
        "iNf",
        "nan",
        "na",
        "na\n",
        "nax",
        "nan(1)",
        "0x",
        "0x\n",
        "0x.",
        "0xg",
        "0x1p",
        "0x1p+",
        "0x.p1",
        "0xp1",
        "0x1.8p3z",
        "00x1",
        "1e",
        "1e+",
        "1e+\n",
        "0e",
        "1e5e5",
        "1e5-3",
        ".",
        "-.",
        "-.\n",
        "x",
        "abc\n1",
        "1.5e-3abc",
        "  12  ",
        "0",
        "-0",
        "1..2",
        "+-1",
        "--1",
        "\v\f1",
        "1e999",
        "-1e-999",
        "1,5",
        "1e-3\n0.5\n",
        digits,
        "0." + digits + "e-100000x",
        "0x" + digits + "p-400000\n",
        std::string(100000, '0') + "1.25 7",
    };
    for (const std::string& text : texts) {
        InputText forReference(text);
        CapturedConsole captured(text);
        double expected = -7;
        double actual = -7;
        const int expectedAnswer = std::fscanf(forReference.stream(), "%lf", &expected);
        EXPECT_EQ(scanNumber(captured.console(), actual), expectedAnswer) << text.substr(0, 40);
        if (expectedAnswer == 1) {
            EXPECT_EQ(std::memcmp(&expected, &actual, sizeof expected), 0) << text.substr(0, 40);
        }
        EXPECT_EQ(restOf(captured.in.stream()), restOf(forReference.stream()))
            << text.substr(0, 40);
    }
}

// printf's "%.16e" shape, which has a path of its own, and every way of nearly having it: one
// digit short or over, a one- or four-digit exponent, a capital E, endings that are not white
// space, and blocks whose end falls inside, at or just after the number.
TEST(ReaderIdentity, SameBitsAsFscanfForTheSeventeenDigitShapeAndItsNearMisses)
{
    const std::vector<std::string> numbers = {
        "1.2345678901234567e+05",
        "9.9999999999999999e+307",
        "1.7976931348623158e+308",
        "4.9406564584124654e-324",
        "2.4703282292062328e-324",
        "0.0000000000000000e+00",
        "1.2345678901234567E-05",
        "1.2345678901234567e+5",
        "1.2345678901234567e+1234",
        "1.234567890123456e+05",
        "1.23456789012345678e+05",
        "1.2345678901234567e05",
        "1.2345678901234567e+",
        "12.345678901234567e+05",
        "1.2345678901234a67e+05",
        "1.2345678901234567e+05e",
        "1.2345678901234567e+050",
        "1.2345678901234567e-999",
        "9.0071992547409930e+15",
        "9.0071992547409950e+15",
        // the characters just outside '0'-'9' among the sixteen digits, in either word of eight
        "1.00000000000000:5e+00",
        "1.0000000:00000005e+00",
        "1.000000000000000/e+00",
        "1./000000000000005e+00",
    };
    expectEachSameAsFscanf(numbers, {" ", "\n ", "\t", ",", "x"},
                           {std::size_t{1} << 16, 23, 24, 25, 31});
}

// A line's usual run (numbers each followed by one blank or by the line feed) and every way it
// can stop: two blanks, a blank before the line feed, other white space, a number in another
// shape, a full row, and a block whose end falls on the blank or just after it.
TEST(ReaderIdentity, SameRowsAsFscanfWhereALinesUsualRunStops)
{
    const std::vector<std::string> texts = {
        "1 2 3\n4 5 6\n",
        "1 2  3\n4 5 6\n",
        "1 2 \n3 4\n",
        "1 2 \t\n3 4\n",
        "1 2\r\n3 4\r\n",
        "1 2\t3\n4\v5\n",
        "1 2\f\n3 4\n",
        "1 0x10 3\n4 inf nan\n",
        "1 2 3 4 5\n6 7\n",
        "1 2 3\n\n4 5 6\n",
        "1 2 3",
        "1 2 3 ",
        "1.2345678901234567e+05 -2.5000000000000000e-01 3\n4 5 6\n",
        "1.2345678901234567e+05 2.5000000000000000e-01  3\n",
        "1.2345678901234567e+05  2.5000000000000000e-01\n",
        "1 2e 3\n",
        "1 2,3\n",
        "1e5-3 2\n",
        "1,\r2\n",
        "1 2\r3\n",
    };
    for (const std::string& text : texts)
        for (const std::size_t room : {2, 3, 4})
            expectSameRowsAsFscanf(text, room,
                                   {std::size_t{1} << 16, 1, 2, 3, 4, 5, 6, 23, 24, 25});
}

} // namespace
