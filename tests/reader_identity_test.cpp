// The reader's fast paths and the precision prompt's reading against fscanf: the same answers,
// the same bits and the same input left behind, for the texts where the conversion's rules are
// subtle and for numbers of any length.
#include "dialogue/prompt_input.h"
#include "reading/system_file.h"
#include "reference/reference_forms.h"
#include "support/streams.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace itersolve;

namespace {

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
            const LineRead expectedLine = referenceReadMatrixLine(forReference.stream(), expected);
            ASSERT_EQ(readMatrixLine(programText, actual), expectedLine)
                << "text \"" << text << "\" row " << row << " in blocks of " << blockSize;
            ASSERT_EQ(std::memcmp(expected.data(), actual.data(), room * sizeof(double)), 0)
                << "text \"" << text << "\" row " << row << " in blocks of " << blockSize;
            if (expectedLine.outcome != LineOutcome::VALUES)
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
        EXPECT_EQ(scanNumber(captured.console(), actual), promptAnswerOf(expectedAnswer))
            << text.substr(0, 40);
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

// The common shape's fast path ends a number at any character that no number's text goes on
// with: every byte after the shape and beside it (a dangling exponent, a hexadecimal start, a
// second point) must leave the reader where fscanf stands, with the same bits.
TEST(ReaderIdentity, SameAsFscanfForEveryByteAfterANumber)
{
    std::vector<std::string> endings;
    for (int c = 1; c < 256; ++c)
        endings.emplace_back(1, static_cast<char>(c));
    expectEachSameAsFscanf({"1", "0", "12.5", "1.2345678901234567e-01", "1e5", "1.", ".5", "1e",
                            "0x", "1e+", "123456789012345678901234567890"},
                           endings, {std::size_t{1} << 16, 3});
}

} // namespace
