#include "command_line.h"

#include "support/case_names.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

using case_names::PrintTo;
using Action = CommandLine::Action;

struct CommandLineCase {
    const char* name;
    std::vector<const char*> arguments; // after the program's name
    Action action;
    std::optional<std::string> path;
    std::optional<std::string> plotFile;
    std::string usageError = "";
};

class ParseCommandLine : public testing::TestWithParam<CommandLineCase> {};

TEST_P(ParseCommandLine, FindsTheOptionsAnywhereAndThePathFirst)
{
    const CommandLineCase& c = GetParam();
    std::vector<const char*> argv = {"itersolve"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    argv.push_back(nullptr);
    const CommandLine commandLine =
        parseCommandLine(static_cast<int>(argv.size()) - 1, argv.data());
    EXPECT_EQ(commandLine.action, c.action);
    EXPECT_EQ(commandLine.usageError, c.usageError);
    if (c.action == Action::RUN) {
        EXPECT_EQ(commandLine.path, c.path);
        EXPECT_EQ(commandLine.plotFile, c.plotFile);
    }
}

const std::string NOT_SVG = "the picture's name must end in .svg: ";

// clang-format off
INSTANTIATE_TEST_SUITE_P(Options, ParseCommandLine, testing::Values(
    CommandLineCase{"Nothing", {}, Action::RUN, std::nullopt, std::nullopt},
    CommandLineCase{"PathOnly", {"s.txt"}, Action::RUN, "s.txt", std::nullopt},
    CommandLineCase{"FurtherArgumentsIgnored", {"s.txt", "t.txt", "-x"}, Action::RUN, "s.txt", std::nullopt},
    CommandLineCase{"EmptyPath", {""}, Action::RUN, "", std::nullopt},
    CommandLineCase{"PathsThatLookLikeOptions", {"--foo", "-x"}, Action::RUN, "--foo", std::nullopt},
    CommandLineCase{"OptionsNeedTheirWholeName", {"--help=x", "--versions"}, Action::RUN, "--help=x", std::nullopt},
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
    CommandLineCase{"TheLastPlotCounts", {"--plot", "a.svg", "--plot=b.svg"}, Action::RUN, std::nullopt, "b.svg"},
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

} // namespace
