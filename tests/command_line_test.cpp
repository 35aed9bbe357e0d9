/*
 * Feeds argument lists to parseCommandLine inside the test process and compares the CommandLine it
 * returns with what a table row expects. The first table covers which action is chosen and how the
 * path and the picture's name are picked out of the arguments; the second covers the values that
 * options carry and the messages for refused ones. Both tests build an argument vector the way
 * main would receive it, check the message and the action first, and look at the parsed values
 * only where the row expects a run. Rows share nothing but the constant message beginnings, so a
 * new case is one more row.
 */
#include "dialogue/command_line.h"

#include "support/case_names.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

using namespace itersolve;

namespace {

using case_names::PrintTo;
using Action = CommandLine::Action;

// One row of the first table. Path and picture are compared only for Action::RUN, so the
// std::nullopt in a help, version or error row is a filler: HelpAfterThePath passes "s.txt" and
// still lists no path.
struct CommandLineCase {
    // Neither test body reads it. GoogleTest wants the names from a name generator unique within
    // the suite and made of letters, digits and underscores, so a new row's name should keep to
    // that.
    const char* name;
    std::vector<const char*> arguments; // after the program's name
    Action action;
    // An absent path and an empty one differ: no arguments expect std::nullopt, while the single
    // argument "" expects a path that is the empty string.
    std::optional<std::string> path;
    std::optional<std::string> plotFile;
    // Comes last with a default so that rows without a refusal can leave it out. It is compared
    // for those rows too, so a run, help or version result must carry no message.
    std::string usageError = "";
};

class ParseCommandLine : public testing::TestWithParam<CommandLineCase> {};

// The rows fix who wins when arguments compete: of --version and --help the earlier one counts,
// and --help ahead of a bad --plot still gives help. An option that takes a value consumes the
// next argument whatever it looks like, so "--plot --help" is a refused picture name and not a
// request for help.
TEST_P(ParseCommandLine, FindsTheOptionsAnywhereAndThePathFirst)
{
    const CommandLineCase& c = GetParam();
    std::vector<const char*> argv = {"itersolve"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    // The C++ standard has argv[argc] be a null pointer, so the list ends with one. It is not
    // counted, hence the size less one below: "itersolve", "s.txt" and the null make three
    // elements and an argc of 2.
    argv.push_back(nullptr);
    const CommandLine commandLine =
        parseCommandLine(static_cast<int>(argv.size()) - 1, argv.data());
    EXPECT_EQ(commandLine.action, c.action);
    EXPECT_EQ(commandLine.usageError, c.usageError);
    // Any other action leaves path and picture unchecked, so these rows promise nothing about what
    // those fields hold then.
    if (c.action == Action::RUN) {
        EXPECT_EQ(commandLine.path, c.path);
        EXPECT_EQ(commandLine.plotFile, c.plotFile);
    }
}

// Rows append the refused name in quotes. The dot belongs to the ending, so "svg" alone is
// refused, while "P.SvG" passes in any case and is expected back as typed.
const std::string NOT_SVG = "the picture's name must end in .svg: ";

// clang-format off
INSTANTIATE_TEST_SUITE_P(Options, ParseCommandLine, testing::Values(
    CommandLineCase{"Nothing", {}, Action::RUN, std::nullopt, std::nullopt},
    CommandLineCase{"PathOnly", {"s.txt"}, Action::RUN, "s.txt", std::nullopt},
    CommandLineCase{"FurtherArgumentsIgnored", {"s.txt", "t.txt", "-x"}, Action::RUN, "s.txt", std::nullopt},
    CommandLineCase{"EmptyPath", {""}, Action::RUN, "", std::nullopt},
    CommandLineCase{"ArgumentsWithTwoDashesAreOptions", {"--foo", "-x"}, Action::USAGE_ERROR, std::nullopt, std::nullopt,
                    "unrecognized option '--foo'"},
    CommandLineCase{"OneDashIsAPath", {"-x", "--"}, Action::RUN, "-x", std::nullopt},
    CommandLineCase{"AfterTwoDashesAllArePaths", {"--", "--foo", "--help"}, Action::RUN, "--foo", std::nullopt},
    CommandLineCase{"OptionsNeedTheirWholeName", {"--help=x", "--versions"}, Action::USAGE_ERROR, std::nullopt, std::nullopt,
                    "unrecognized option '--help=x'"},
    CommandLineCase{"HelpFirst", {"--help", "s.txt"}, Action::HELP, std::nullopt, std::nullopt},
    CommandLineCase{"HelpAfterThePath", {"s.txt", "--help"}, Action::HELP, std::nullopt, std::nullopt},
    CommandLineCase{"HelpAfterFurtherArguments", {"s.txt", "t.txt", "--help"}, Action::HELP, std::nullopt, std::nullopt},
    CommandLineCase{"VersionFirst", {"--version"}, Action::VERSION, std::nullopt, std::nullopt},
    CommandLineCase{"VersionAfterThePath", {"s.txt", "--version"}, Action::VERSION, std::nullopt, std::nullopt},
    CommandLineCase{"TheFirstOfHelpAndVersionCounts", {"--version", "--help"}, Action::VERSION, std::nullopt, std::nullopt},
    CommandLineCase{"PlotBeforeThePath", {"--plot", "p.svg", "s.txt"}, Action::RUN, "s.txt", "p.svg"},
    CommandLineCase{"PlotAfterThePath", {"s.txt", "--plot", "p.svg"}, Action::RUN, "s.txt", "p.svg"},
    CommandLineCase{"PlotBetweenFurtherArguments", {"s.txt", "t.txt", "--plot", "p.svg", "u.txt"}, Action::RUN, "s.txt", "p.svg"},
    CommandLineCase{"PlotWithoutAPath", {"--plot", "p.svg"}, Action::RUN, std::nullopt, "p.svg"},
    CommandLineCase{"PlotJoined", {"--plot=p.svg", "s.txt"}, Action::RUN, "s.txt", "p.svg"},
    CommandLineCase{"PlotJoinedAfterThePath", {"s.txt", "--plot=p.svg"}, Action::RUN, "s.txt", "p.svg"},
    CommandLineCase{"PlotNameInAnyCase", {"--plot", "P.SvG"}, Action::RUN, std::nullopt, "P.SvG"},
    CommandLineCase{"APlotGivenTwice", {"--plot", "a.svg", "--plot=b.svg"}, Action::USAGE_ERROR, std::nullopt, std::nullopt,
                    "option '--plot' given more than once"},
    CommandLineCase{"PlotTakesTheNextArgumentWhateverItIs", {"--plot", "--help.svg", "s.txt"}, Action::RUN, "s.txt", "--help.svg"},
    CommandLineCase{"PlotWithoutItsFile", {"s.txt", "--plot"}, Action::USAGE_ERROR, std::nullopt, std::nullopt,
                    "option '--plot' requires an argument"},
    CommandLineCase{"PlotJoinedWithoutAName", {"--plot=", "s.txt"}, Action::USAGE_ERROR, std::nullopt, std::nullopt,
                    NOT_SVG + "''"},
    CommandLineCase{"PlotNameNotEndingInSvg", {"--plot", "s.txt", "s.txt"}, Action::USAGE_ERROR, std::nullopt, std::nullopt,
                    NOT_SVG + "'s.txt'"},
    CommandLineCase{"PlotNameThatIsOnlyTheSuffix", {"--plot", "svg"}, Action::USAGE_ERROR, std::nullopt, std::nullopt,
                    NOT_SVG + "'svg'"},
    CommandLineCase{"PlotTakesHelpAsItsName", {"--plot", "--help"}, Action::USAGE_ERROR, std::nullopt, std::nullopt,
                    NOT_SVG + "'--help'"},
    CommandLineCase{"HelpBeforeAPlotProblem", {"--help", "--plot", "s.txt"}, Action::HELP, std::nullopt, std::nullopt}),
    case_names::byName);
// clang-format on

// The options that answer the dialogue's questions and shape the output: every form they are
// accepted in, and every refusal with its message.
struct AnswerCase {
    // The fields after the arguments are filled by position, so a row that sets a late one must
    // write out those before it; {} stands for an empty optional.
    const char* name;
    std::vector<const char*> arguments;
    std::optional<Method> method = std::nullopt;
    std::optional<double> precision = std::nullopt;
    // Rows that reach past this field write 7 by hand. ReportJson gives no --digits and expects 7,
    // while NoneOfThem expects DEFAULT_DIGITS, so a changed default means changing such rows as
    // well.
    int digits = DEFAULT_DIGITS;
    std::optional<std::string> reportFile = std::nullopt;
    std::string usageError = "";
    // Stands after the message, so a row with a factor passes "" for the message first, as
    // SorWithItsFactor does before its 1.5.
    double omega = 1;
};

class ParseAnswers : public testing::TestWithParam<AnswerCase> {};

// A refused row ends after its message and action, so its remaining columns are fillers.
TEST_P(ParseAnswers, TakesEachValueOrSaysWhatIsWrong)
{
    const AnswerCase& c = GetParam();
    std::vector<const char*> argv = {"itersolve"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    argv.push_back(nullptr);
    const CommandLine commandLine =
        parseCommandLine(static_cast<int>(argv.size()) - 1, argv.data());
    EXPECT_EQ(commandLine.usageError, c.usageError);
    // The action follows from the message, as no row here asks for help or the version.
    EXPECT_EQ(commandLine.action, c.usageError.empty() ? Action::RUN : Action::USAGE_ERROR);
    if (!c.usageError.empty())
        return;
    // The same path is expected of every accepted row, so each must have s.txt as its first plain
    // argument. This also shows that a separate value was consumed: in "--method gauss-seidel
    // s.txt" a value left over would have become the path.
    EXPECT_EQ(commandLine.path, "s.txt");
    // The method sits inside the optional iteration, which must not be dereferenced when empty;
    // without one the comparison is against no method.
    const std::optional<Method> method =
        commandLine.iteration ? std::optional(commandLine.iteration->method) : std::nullopt;
    EXPECT_EQ(method, c.method);
    // EXPECT_EQ lets the test go on after a mismatch, so the next condition checks both optionals
    // again before reading them.
    EXPECT_EQ(commandLine.precision.has_value(), c.precision.has_value());
    if (c.precision && commandLine.precision) { // bit for bit, the sign of a zero included
        // Comparing doubles with == would take 0.0 for -0.0; their bit patterns differ in the top
        // bit, so "--precision=-0" has to keep its sign.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(*commandLine.precision),
                  std::bit_cast<std::uint64_t>(*c.precision));
    }
    EXPECT_EQ(commandLine.digits, c.digits);
    EXPECT_EQ(commandLine.reportFile, c.reportFile);
    // Without an iteration the factor counts as 1, the row's default. A method given without a
    // factor must also leave it at 1, as MethodByName expects.
    EXPECT_EQ(commandLine.iteration ? commandLine.iteration->omega : 1.0, c.omega);
}

// Only 0 and 1 work as numbers, so "2" is refused although the list goes on. The full list is also
// spelled out in command_line_answers_test.cpp; a new method changes both.
const std::string BAD_METHOD =
    "the method must be one of jacobi (0), gauss-seidel (1), sor, "
    "weighted-jacobi, ssor, cg, chebyshev, direct, amg, bicgstab, auto: ";
// Used only in rows that also give --method=sor; a factor without a fitting method has a message
// of its own.
const std::string BAD_OMEGA = "the factor must be a number between 0 and 2, both excluded: ";
// Zero, -0 and inf are accepted, nan and negative values refused. Leading blanks pass but anything
// left over does not: "1e" reads as 1, "1e-3 " is refused.
const std::string BAD_PRECISION = "the precision must be a number of at least 0: ";
// Both limits are tried from each side: 1 and 17 pass, 0 and 18 do not. Digits alone are taken, so
// "07" means 7 but "+7" is refused.
const std::string BAD_DIGITS = "the digits must be a whole number from 1 to 17: ";
// As with pictures, "json" without its dot is refused and "RUN.CsV" keeps its spelling.
const std::string NOT_A_REPORT = "the report's name must end in .json or .csv: ";

// clang-format off
INSTANTIATE_TEST_SUITE_P(Options, ParseAnswers, testing::Values(
    AnswerCase{"NoneOfThem", {"s.txt"}},
    AnswerCase{"MethodByName", {"--method=jacobi", "s.txt"}, Method::JACOBI},
    AnswerCase{"MethodSeparate", {"--method", "gauss-seidel", "s.txt"}, Method::GAUSS_SEIDEL},
    AnswerCase{"MethodByMenuNumber", {"s.txt", "--method=1"}, Method::GAUSS_SEIDEL},
    AnswerCase{"MethodZero", {"--method", "0", "s.txt"}, Method::JACOBI},
    AnswerCase{"AMethodGivenTwice", {"--method=0", "s.txt", "--method=gauss-seidel"}, {}, {}, 7, {}, "option '--method' given more than once"},
    AnswerCase{"MethodInAnotherCase", {"--method=Jacobi", "s.txt"}, {}, {}, 7, {}, BAD_METHOD + "'Jacobi'"},
    AnswerCase{"MethodOutsideTheMenu", {"--method=2", "s.txt"}, {}, {}, 7, {}, BAD_METHOD + "'2'"},
    AnswerCase{"MethodEmpty", {"--method=", "s.txt"}, {}, {}, 7, {}, BAD_METHOD + "''"},
    AnswerCase{"MethodWithoutItsName", {"s.txt", "--method"}, {}, {}, 7, {}, "option '--method' requires an argument"},
    AnswerCase{"Precision", {"--precision=1e-6", "s.txt"}, {}, 1e-6},
    AnswerCase{"PrecisionSeparate", {"--precision", "0.001", "s.txt"}, {}, 0.001},
    AnswerCase{"PrecisionZero", {"--precision=0", "s.txt"}, {}, 0.0},
    AnswerCase{"PrecisionNegativeZero", {"--precision=-0", "s.txt"}, {}, -0.0},
    AnswerCase{"PrecisionInfinite", {"--precision=inf", "s.txt"}, {}, HUGE_VAL},
    AnswerCase{"PrecisionHexadecimal", {"--precision=0x1p-10", "s.txt"}, {}, 0x1p-10},
    AnswerCase{"PrecisionAsThePromptReadsADanglingExponent", {"--precision=1e", "s.txt"}, {}, 1.0},
    AnswerCase{"PrecisionLeadingBlanksAsThePromptSkipsThem", {"--precision= 0.5", "s.txt"}, {}, 0.5},
    AnswerCase{"PrecisionWithMoreAfterIt", {"--precision=1e-3abc", "s.txt"}, {}, {}, 7, {}, BAD_PRECISION + "'1e-3abc'"},
    AnswerCase{"PrecisionWithADecimalComma", {"--precision=0,001", "s.txt"}, {}, {}, 7, {}, BAD_PRECISION + "'0,001'"},
    AnswerCase{"PrecisionEmpty", {"--precision=", "s.txt"}, {}, {}, 7, {}, BAD_PRECISION + "''"},
    AnswerCase{"PrecisionTrailingBlank", {"--precision", "1e-3 ", "s.txt"}, {}, {}, 7, {}, BAD_PRECISION + "'1e-3 '"},
    AnswerCase{"PrecisionNegative", {"--precision=-1e-3", "s.txt"}, {}, {}, 7, {}, BAD_PRECISION + "'-1e-3'"},
    AnswerCase{"PrecisionNotANumber", {"--precision=nan", "s.txt"}, {}, {}, 7, {}, BAD_PRECISION + "'nan'"},
    AnswerCase{"PrecisionMinusInfinity", {"--precision=-inf", "s.txt"}, {}, {}, 7, {}, BAD_PRECISION + "'-inf'"},
    AnswerCase{"PrecisionWithoutItsValue", {"s.txt", "--precision"}, {}, {}, 7, {}, "option '--precision' requires an argument"},
    AnswerCase{"DigitsOne", {"--digits=1", "s.txt"}, {}, {}, 1},
    AnswerCase{"DigitsSeventeen", {"--digits", "17", "s.txt"}, {}, {}, 17},
    AnswerCase{"DigitsWithALeadingZero", {"--digits=07", "s.txt"}, {}, {}, 7},
    AnswerCase{"DigitsZero", {"--digits=0", "s.txt"}, {}, {}, 7, {}, BAD_DIGITS + "'0'"},
    AnswerCase{"DigitsEighteen", {"--digits=18", "s.txt"}, {}, {}, 7, {}, BAD_DIGITS + "'18'"},
    AnswerCase{"DigitsNegative", {"--digits=-3", "s.txt"}, {}, {}, 7, {}, BAD_DIGITS + "'-3'"},
    AnswerCase{"DigitsNotWhole", {"--digits=7.5", "s.txt"}, {}, {}, 7, {}, BAD_DIGITS + "'7.5'"},
    AnswerCase{"DigitsWithASign", {"--digits=+7", "s.txt"}, {}, {}, 7, {}, BAD_DIGITS + "'+7'"},
    AnswerCase{"DigitsEmpty", {"--digits=", "s.txt"}, {}, {}, 7, {}, BAD_DIGITS + "''"},
    AnswerCase{"DigitsWithoutItsValue", {"s.txt", "--digits"}, {}, {}, 7, {}, "option '--digits' requires an argument"},
    AnswerCase{"ReportJson", {"--report=run.json", "s.txt"}, {}, {}, 7, "run.json"},
    AnswerCase{"ReportCsvInAnyCase", {"--report", "RUN.CsV", "s.txt"}, {}, {}, 7, "RUN.CsV"},
    AnswerCase{"ReportOfAnotherKind", {"--report=run.txt", "s.txt"}, {}, {}, 7, {}, NOT_A_REPORT + "'run.txt'"},
    AnswerCase{"ReportThatIsOnlyTheSuffix", {"--report=json", "s.txt"}, {}, {}, 7, {}, NOT_A_REPORT + "'json'"},
    AnswerCase{"ReportWithoutItsFile", {"s.txt", "--report"}, {}, {}, 7, {}, "option '--report' requires an argument"},
    AnswerCase{"EveryOneAtOnce", {"--method=1", "--precision=1e-10", "--digits=17", "--report=r.json", "s.txt"},
               Method::GAUSS_SEIDEL, 1e-10, 17, "r.json"},
    AnswerCase{"NamesThatAreNotTheseOptions", {"s.txt", "--methods=1", "--precisionx"}, {}, {}, 7, {}, "unrecognized option '--methods=1'"},
    AnswerCase{"SorWithItsFactor", {"--method=sor", "--omega=1.5", "s.txt"}, Method::SOR, {}, 7, {}, "", 1.5},
    AnswerCase{"SorWithItsFactorSeparate", {"--omega", "0.25", "s.txt", "--method", "sor"}, Method::SOR, {}, 7, {}, "", 0.25},
    AnswerCase{"SorHasNoMenuNumber", {"--method=2", "--omega=1.5", "s.txt"}, {}, {}, 7, {}, BAD_METHOD + "'2'"},
    AnswerCase{"SorWithoutItsFactor", {"--method=sor", "s.txt"}, {}, {}, 7, {}, "the method sor needs its factor: --omega=W, 0 < W < 2"},
    AnswerCase{"FactorWithAnotherMethod", {"--method=1", "--omega=1.5", "s.txt"}, {}, {}, 7, {}, "--omega goes with --method=sor or --method=ssor only"},
    AnswerCase{"FactorWithTheMethodAskedFor", {"--omega=1.5", "s.txt"}, {}, {}, 7, {}, "--omega goes with --method=sor or --method=ssor only"},
    AnswerCase{"FactorZero", {"--method=sor", "--omega=0", "s.txt"}, {}, {}, 7, {}, BAD_OMEGA + "'0'"},
    AnswerCase{"FactorTwo", {"--method=sor", "--omega=2", "s.txt"}, {}, {}, 7, {}, BAD_OMEGA + "'2'"},
    AnswerCase{"FactorNegative", {"--method=sor", "--omega=-1", "s.txt"}, {}, {}, 7, {}, BAD_OMEGA + "'-1'"},
    AnswerCase{"FactorNotANumber", {"--method=sor", "--omega=nan", "s.txt"}, {}, {}, 7, {}, BAD_OMEGA + "'nan'"},
    AnswerCase{"FactorWithMoreAfterIt", {"--method=sor", "--omega=1.5x", "s.txt"}, {}, {}, 7, {}, BAD_OMEGA + "'1.5x'"},
    AnswerCase{"FactorWithoutItsValue", {"--method=sor", "s.txt", "--omega"}, {}, {}, 7, {}, "option '--omega' requires an argument"}),
    case_names::byName);
// clang-format on

} // namespace
