// The real binary where a slip or a fault could cost the user data or hide a failure: the
// picture's name, the files it must never replace, resource limits and a standard input that
// cannot be read. Each case compares what the program writes, its status, and every file of
// its folder afterwards.
#include "support/case_names.h"
#include "support/run_binary.h"
#include "support/streams.h"
#include "support/transcripts.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <map>
#include <ostream>
#include <pthread.h>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace itersolve;

namespace {

using case_names::PrintTo;

namespace fs = std::filesystem;
using testing::HasSubstr;
using testing::Matcher;
using testing::Not;
using testing::StartsWith;

// A fresh folder, removed with all it holds.
class Folder {
  public:
    Folder()
    {
        std::string pattern = fs::temp_directory_path() / "itersolve-lost-XXXXXX";
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~Folder() { fs::remove_all(path_); }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

void writeFile(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// "$D" stands for the case's folder.
std::string inFolder(std::string text, const std::string& folder)
{
    for (std::size_t at = text.find("$D"); at != std::string::npos; at = text.find("$D", at))
        text.replace(at, 2, folder);
    return text;
}

const std::string SYSTEM = "4 1 1\n1 3 2\n";
const Matcher<std::string> A_PICTURE = StartsWith("<?xml");
const std::string SOLVED_2X2 = SHOWN_2X2 + MENU + PRECISION_PROMPT + GAUSS_SEIDEL_2X2;
const std::string NO_CONVERGENCE =
    "Failed to run the algorithm!\nNo convergence within 100 sweeps\n";

// A system that Jacobi solves in many sweeps of 501 equations: the most memory a run can take.
std::string largestSystem()
{
    std::string text;
    for (int k = 0; k < 501; ++k) {
        for (int j = 0; j < 501; ++j)
            text += j == k ? "1000 " : "1 ";
        text += "1\n";
    }
    return text;
}

struct Link {
    std::string name;
    std::string target; // in the folder
    bool hard;
};

struct LostCase {
    const char* name;
    std::map<std::string, std::string> files; // in the folder before the run; "name/": a folder
    std::vector<Link> links;
    std::vector<std::string> arguments;
    std::string input;
    RunSetting setting; // its paths may use $D
    std::string out;    // not compared when the setting sends standard output to a file
    std::string err;
    int status;
    std::map<std::string, Matcher<std::string>> after; // every file of the folder afterwards
    std::map<std::string, mode_t> modesBefore = {};    // given to files before the run
    std::map<std::string, mode_t> modesAfter = {};     // their permission bits afterwards
};

// Resource limits cannot be set around a memory checker or an emulator the same way: they need
// far more address space than the program.
bool runsUnderAWrapper()
{
    return std::getenv("ITERSOLVE_TEST_WRAPPER") || std::getenv("ITERSOLVE_TEST_COUNTERPART");
}

class NothingLost : public testing::TestWithParam<LostCase> {};

TEST_P(NothingLost, WritesSaysAndKeepsWhatItShould)
{
    const LostCase& c = GetParam();
    if (c.setting.limit && c.setting.limit->resource == RLIMIT_AS && runsUnderAWrapper())
        GTEST_SKIP() << "an address-space limit leaves no room for valgrind or qemu";
#if defined(ITERSOLVE_SANITIZED)
    if (c.setting.limit && c.setting.limit->resource == RLIMIT_AS)
        GTEST_SKIP() << "an address-space limit leaves no room for the sanitizers' shadow memory";
#endif
    const Folder folder;
    const std::string& d = folder.path();
    for (const auto& [name, text] : c.files)
        if (name.ends_with('/'))
            fs::create_directory(d + "/" + name);
        else
            writeFile(d + "/" + name, inFolder(text, d));
    for (const Link& link : c.links)
        if (link.hard)
            fs::create_hard_link(d + "/" + link.target, d + "/" + link.name);
        else
            fs::create_symlink(d + "/" + link.target, d + "/" + link.name);
    for (const auto& [name, mode] : c.modesBefore)
        ASSERT_EQ(chmod((d + "/" + name).c_str(), mode), 0) << name;
    std::vector<std::string> arguments;
    for (const std::string& argument : c.arguments)
        arguments.push_back(inFolder(argument, d));
    RunSetting setting = c.setting;
    setting.inputPath = inFolder(setting.inputPath, d);
    setting.outputPath = inFolder(setting.outputPath, d);

    const RunResult run = runItersolveWith(setting, arguments, inFolder(c.input, d));

    if (setting.outputPath.empty()) {
        EXPECT_EQ(run.out, inFolder(c.out, d));
    }
    EXPECT_EQ(run.err, inFolder(c.err, d));
    EXPECT_EQ(run.status, c.status);
    if (c.setting.signal != 0 && c.status == 128 + c.setting.signal) { // ended by it, no exit
        EXPECT_EQ(run.killedBy, c.setting.signal);
    }
    std::map<std::string, std::string> found;
    for (const fs::directory_entry& entry : fs::directory_iterator(d))
        found[entry.path().filename()] = entry.is_directory() ? "" : contentsOf(entry.path());
    for (const auto& [name, matcher] : c.after) {
        ASSERT_EQ(found.count(name), 1u) << name << " is gone";
        EXPECT_THAT(found[name], matcher) << name;
        found.erase(name);
    }
    for (const auto& [name, text] : found)
        ADD_FAILURE() << "left behind: " << name;
    for (const auto& [name, mode] : c.modesAfter) {
        struct stat status {};
        ASSERT_EQ(stat((d + "/" + name).c_str(), &status), 0) << name;
        EXPECT_EQ(status.st_mode & 07777, mode) << name;
    }
}

// 255 bytes, the most a file name may have: the new picture's temporary name must not grow
// from it.
const std::string LONGEST_NAME = std::string(251, 'p') + ".svg";

const std::string NOT_AN_SVG_NAME = "itersolve: the picture's name must end in .svg: '$D/s.txt'\n"
                                    "Try 'itersolve --help' for more information.\n";

// clang-format off
INSTANTIATE_TEST_SUITE_P(Driver, NothingLost, testing::Values(
    LostCase{"PictureNameNotEndingInSvg", {{"s.txt", SYSTEM}}, {},
             {"--plot", "$D/s.txt", "$D/s.txt"}, "1\n1e-3\n", {},
             "", NOT_AN_SVG_NAME, 2, {{"s.txt", SYSTEM}}},
    LostCase{"PictureNamedAfterTheSystemFile", {{"s.svg", SYSTEM}}, {},
             {"--plot", "$D/s.svg", "$D/s.svg"}, "1\n1e-3\n", {},
             CLOSING_1, "Failed to write the plot \"$D/s.svg\": it is the system file\n", 1,
             {{"s.svg", SYSTEM}}},
    LostCase{"SystemFileTypedAtThePrompt", {{"s.svg", SYSTEM}}, {},
             {"--plot", "$D/s.svg"}, "$D/s.svg\n1\n1e-3\n", {},
             PATH_PROMPT + CLOSING_1, "Failed to write the plot \"$D/s.svg\": it is the system file\n", 1,
             {{"s.svg", SYSTEM}}},
    LostCase{"SystemFileThroughAHardLink", {{"s.txt", SYSTEM}}, {{"l.svg", "s.txt", true}},
             {"--plot", "$D/l.svg", "$D/s.txt"}, "1\n1e-3\n", {},
             CLOSING_1, "Failed to write the plot \"$D/l.svg\": it is the system file\n", 1,
             {{"s.txt", SYSTEM}, {"l.svg", SYSTEM}}},
    LostCase{"PictureIsTheStandardOutput", {}, {},
             {"--plot", "$D/out.svg", PLAIN_2X2}, "1\n1e-3\n", {"", "$D/out.svg"},
             "", "Failed to write the plot \"$D/out.svg\": it is the standard output\n", 1,
             {{"out.svg", ""}}},
    LostCase{"SymlinkAtTheNameIsReplacedNotFollowed", {{"target.txt", "keep"}}, {{"p.svg", "target.txt", false}},
             {"--plot", "$D/p.svg", PLAIN_2X2}, "1\n1e-3\n", {},
             SOLVED_2X2 + CLOSING_0, "", 0, {{"target.txt", "keep"}, {"p.svg", A_PICTURE}}},
    LostCase{"ExistingPictureReplacedAsAWhole", {{"p.svg", "old bytes"}}, {},
             {"--plot", "$D/p.svg", PLAIN_2X2}, "1\n1e-3\n", {},
             SOLVED_2X2 + CLOSING_0, "", 0, {{"p.svg", AllOf(A_PICTURE, Not(HasSubstr("old bytes")))}}},
    LostCase{"PictureCutByAFileSizeLimitLeavesTheOldOne", {{"p.svg", "old picture"}}, {},
             {"--plot", "$D/p.svg", PLAIN_2X2}, "1\n1e-3\n", {"", "", ResourceLimit{RLIMIT_FSIZE, 4096}},
             SOLVED_2X2 + CLOSING_1, "Failed to write the plot \"$D/p.svg\": File too large\n", 1,
             {{"p.svg", "old picture"}}},
    LostCase{"PictureFailsAfterARunWithoutResult", {}, {},
             {"--plot", "$D/p.svg", examplePath("beyond_iteration_limit.txt")}, "0\n1e-6\n",
             {"", "$D/out.txt", ResourceLimit{RLIMIT_FSIZE, 4096}},
             "", NO_CONVERGENCE + "Failed to write the plot \"$D/p.svg\": File too large\n", 1,
             {{"out.txt", testing::EndsWith(CLOSING_1)}}},
    LostCase{"OutputOverAFileSizeLimit", {}, {},
             {examplePath("beyond_iteration_limit.txt")}, "0\n1e-6\n",
             {"", "$D/out.txt", ResourceLimit{RLIMIT_FSIZE, 1024}},
             "", NO_CONVERGENCE + "Failed to write the output: File too large\n", 1,
             {{"out.txt", AllOf(testing::SizeIs(1024), StartsWith(SHOWN_2X2.substr(0, 24)))}}},
    LostCase{"OutOfMemoryIsAMessage", {{"s.txt", largestSystem()}}, {},
             {"$D/s.txt"}, "0\n0\n", {"", "$D/out.txt", ResourceLimit{RLIMIT_AS, 7 << 20}},
             "", "itersolve: not enough memory\n", 1,
             {{"s.txt", largestSystem()}, {"out.txt", Not(HasSubstr("Result:"))}}},
    LostCase{"StandardInputUnreadableAtThePathPrompt", {}, {}, {}, "", {"/"},
             PATH_PROMPT, "Failed to read standard input: Is a directory\n", 1, {}},
    LostCase{"StandardInputUnreadableAtTheMethodPrompt", {}, {}, {PLAIN_2X2}, "", {"/"},
             SHOWN_2X2 + MENU + CLOSING_1, "Failed to read standard input: Is a directory\n", 1, {}},
    LostCase{"GivingUpOnLoading", {}, {}, {"$D/missing.txt"}, "\n", {},
             CLOSING_1, "Failed to open file \"$D/missing.txt\"\n" + RETRY, 1, {}},
    LostCase{"PictureFolderMissing", {}, {}, {"--plot", "$D/no/p.svg", PLAIN_2X2}, "1\n1e-3\n", {},
             "", "Failed to write the plot \"$D/no/p.svg\": No such file or directory\n", 1, {}},
    LostCase{"PictureNameIsAFolder", {{"d.svg/", ""}}, {}, {"--plot", "$D/d.svg", PLAIN_2X2}, "1\n1e-3\n", {},
             "", "Failed to write the plot \"$D/d.svg\": Is a directory\n", 1, {{"d.svg", ""}}},
    LostCase{"PictureWithTheLongestNameAFolderAllows", {}, {}, {"--plot", "$D/" + LONGEST_NAME, PLAIN_2X2}, "1\n1e-3\n", {},
             SOLVED_2X2 + CLOSING_0, "", 0, {{LONGEST_NAME, A_PICTURE}}},
    LostCase{"PlotOptionAfterThePath", {}, {}, {PLAIN_2X2, "--plot", "$D/P.SVG"}, "1\n1e-3\n", {},
             SOLVED_2X2 + CLOSING_0, "", 0, {{"P.SVG", A_PICTURE}}},
    LostCase{"ReportBesideThePicture", {{"r.json", "old report"}}, {},
             {"--plot", "$D/p.svg", "--report", "$D/r.json", PLAIN_2X2}, "1\n1e-3\n", {},
             SOLVED_2X2 + CLOSING_0, "", 0,
             {{"p.svg", A_PICTURE}, {"r.json", AllOf(StartsWith("{\n  \"method\": \"gauss-seidel\""), Not(HasSubstr("old")))}}},
    LostCase{"ReportAsCsv", {}, {}, {"--report=$D/r.csv", PLAIN_2X2}, "1\n1e-3\n", {},
             SOLVED_2X2 + CLOSING_0, "", 0, {{"r.csv", StartsWith("sweep,change,residual,estimated_error,x1,x2\n0,,2,,0,0\n")}}},
    LostCase{"ReportNamedAfterTheSystemFile", {{"s.json", SYSTEM}}, {},
             {"--report", "$D/s.json", "$D/s.json"}, "1\n1e-3\n", {},
             CLOSING_1, "Failed to write the report \"$D/s.json\": it is the system file\n", 1,
             {{"s.json", SYSTEM}}},
    LostCase{"ReportIsTheStandardOutput", {}, {},
             {"--report", "$D/out.json", PLAIN_2X2}, "1\n1e-3\n", {"", "$D/out.json"},
             "", "Failed to write the report \"$D/out.json\": it is the standard output\n", 1,
             {{"out.json", ""}}},
    LostCase{"ReportFolderMissing", {}, {}, {"--report", "$D/no/r.csv", PLAIN_2X2}, "1\n1e-3\n", {},
             "", "Failed to write the report \"$D/no/r.csv\": No such file or directory\n", 1, {}},
    LostCase{"ReportCutByAFileSizeLimitLeavesTheOldOne", {{"r.json", "old report"}}, {},
             {"--report", "$D/r.json", PLAIN_2X2}, "1\n1e-3\n", {"", "", ResourceLimit{RLIMIT_FSIZE, 1024}},
             SOLVED_2X2 + CLOSING_1, "Failed to write the report \"$D/r.json\": File too large\n", 1,
             {{"r.json", "old report"}}},
    // The result of Gauss-Seidel's five sweeps on the 2 x 2 system, every digit, as a plain loop
    // in double arithmetic gives it.
    LostCase{"ResultFileHoldsEveryDigit", {{"x.mtx", "old result"}}, {},
             {"--output=$D/x.mtx", PLAIN_2X2}, "1\n1e-3\n", {},
             SOLVED_2X2 + CLOSING_0, "", 0,
             {{"x.mtx", "%%MatrixMarket matrix array real general\n2 1\n"
                        "9.0916763117283944e-02\n6.3636107896090532e-01\n"}}},
    LostCase{"NoResultKeepsTheOldResultFile", {{"x.mtx", "old result"}}, {},
             {"--quiet", "--method=0", "--precision=1e-6", "--output=$D/x.mtx",
              examplePath("beyond_iteration_limit.txt")}, "", {},
             "", NO_CONVERGENCE, 100, {{"x.mtx", "old result"}}},
    LostCase{"ResultFileNamedAfterTheSystemFile", {{"s.txt", SYSTEM}}, {},
             {"--output", "$D/s.txt", "$D/s.txt"}, "1\n1e-3\n", {},
             CLOSING_1, "Failed to write the result file \"$D/s.txt\": it is the system file\n", 1,
             {{"s.txt", SYSTEM}}},
    LostCase{"ResultFileFolderMissing", {}, {}, {"--output", "$D/no/x.mtx", PLAIN_2X2}, "1\n1e-3\n", {},
             "", "Failed to write the result file \"$D/no/x.mtx\": No such file or directory\n", 1, {}},
    LostCase{"PicturePrivateStaysPrivate", {{"p.svg", "old"}}, {}, {"--plot", "$D/p.svg", PLAIN_2X2}, "1\n1e-3\n", {},
             SOLVED_2X2 + CLOSING_0, "", 0, {{"p.svg", A_PICTURE}}, {{"p.svg", 0600}}, {{"p.svg", 0600}}},
    LostCase{"ReportKeepsItsMode", {{"r.csv", "old"}}, {}, {"--report", "$D/r.csv", PLAIN_2X2}, "1\n1e-3\n", {},
             SOLVED_2X2 + CLOSING_0, "", 0, {{"r.csv", StartsWith("sweep,")}}, {{"r.csv", 0640}}, {{"r.csv", 0640}}},
    LostCase{"NewPictureTakesTheUmask", {}, {}, {"--plot", "$D/p.svg", PLAIN_2X2}, "1\n1e-3\n", {"", "", {}, false, 0, "", 022},
             SOLVED_2X2 + CLOSING_0, "", 0, {{"p.svg", A_PICTURE}}, {}, {{"p.svg", 0644}}},
    LostCase{"NewPictureTakesAnotherUmask", {}, {}, {"--plot", "$D/p.svg", PLAIN_2X2}, "1\n1e-3\n", {"", "", {}, false, 0, "", 077},
             SOLVED_2X2 + CLOSING_0, "", 0, {{"p.svg", A_PICTURE}}, {}, {{"p.svg", 0600}}},
    LostCase{"SystemFileThroughASymbolicLink", {{"s.txt", SYSTEM}}, {{"l.svg", "s.txt", false}},
             {"--plot", "$D/l.svg", "$D/s.txt"}, "1\n1e-3\n", {},
             CLOSING_1, "Failed to write the plot \"$D/l.svg\": it is the system file\n", 1,
             {{"s.txt", SYSTEM}, {"l.svg", SYSTEM}}},
    LostCase{"PictureNameTooLongIsRefusedAtTheStart", {}, {}, {"--plot", "$D/" + std::string(252, 'p') + ".svg", PLAIN_2X2}, "1\n1e-3\n", {},
             "", "Failed to write the plot \"$D/" + std::string(252, 'p') + ".svg\": File name too long\n", 1, {}},
    LostCase{"PictureInProcIsRefusedAtTheStart", {}, {}, {"--plot", "/proc/x.svg", PLAIN_2X2}, "1\n1e-3\n", {},
             "", "Failed to write the plot \"/proc/x.svg\": Operation not permitted\n", 1, {}},
    LostCase{"PictureInProcSelfIsRefusedAtTheStart", {}, {}, {"--plot", "/proc/self/x.svg", PLAIN_2X2}, "1\n1e-3\n", {},
             "", "Failed to write the plot \"/proc/self/x.svg\": Operation not permitted\n", 1, {}},
    LostCase{"SigtermAtTheMethodPromptLeavesNothing", {}, {}, {"--plot", "$D/p.svg", "--report", "$D/r.json", PLAIN_2X2}, "",
             {"", "", {}, false, SIGTERM, "Gauss-Seidel\n"}, SHOWN_2X2 + MENU, "", 128 + SIGTERM, {}},
    LostCase{"SigintAtTheMethodPromptLeavesNothing", {}, {}, {"--plot", "$D/p.svg", PLAIN_2X2}, "",
             {"", "", {}, false, SIGINT, "Gauss-Seidel\n"}, SHOWN_2X2 + MENU, "", 128 + SIGINT, {}},
    LostCase{"SighupAtThePathPromptKeepsTheOldPicture", {{"p.svg", "old"}}, {}, {"--plot", "$D/p.svg"}, "",
             {"", "", {}, false, SIGHUP, PATH_PROMPT}, PATH_PROMPT, "", 128 + SIGHUP, {{"p.svg", "old"}}},
    LostCase{"SigquitAtTheMethodPromptLeavesNothing", {}, {}, {"--plot", "$D/p.svg", "--report", "$D/r.json", PLAIN_2X2}, "",
             {"", "", {}, false, SIGQUIT, "Gauss-Seidel\n"}, SHOWN_2X2 + MENU, "", 128 + SIGQUIT, {}},
    LostCase{"Sigusr1AtTheMethodPromptLeavesNothing", {}, {}, {"--plot", "$D/p.svg", "--report", "$D/r.json", PLAIN_2X2}, "",
             {"", "", {}, false, SIGUSR1, "Gauss-Seidel\n"}, SHOWN_2X2 + MENU, "", 128 + SIGUSR1, {}},
    LostCase{"Sigusr2AtTheMethodPromptLeavesNothing", {}, {}, {"--plot", "$D/p.svg", "--report", "$D/r.json", PLAIN_2X2}, "",
             {"", "", {}, false, SIGUSR2, "Gauss-Seidel\n"}, SHOWN_2X2 + MENU, "", 128 + SIGUSR2, {}},
    LostCase{"SigalrmAtTheMethodPromptLeavesNothing", {}, {}, {"--plot", "$D/p.svg", "--report", "$D/r.json", PLAIN_2X2}, "",
             {"", "", {}, false, SIGALRM, "Gauss-Seidel\n"}, SHOWN_2X2 + MENU, "", 128 + SIGALRM, {}},
    LostCase{"SigvtalrmAtTheMethodPromptLeavesNothing", {}, {}, {"--plot", "$D/p.svg", "--report", "$D/r.json", PLAIN_2X2}, "",
             {"", "", {}, false, SIGVTALRM, "Gauss-Seidel\n"}, SHOWN_2X2 + MENU, "", 128 + SIGVTALRM, {}},
    LostCase{"SigxcpuAtTheMethodPromptLeavesNothing", {}, {}, {"--plot", "$D/p.svg", "--report", "$D/r.json", PLAIN_2X2}, "",
             {"", "", {}, false, SIGXCPU, "Gauss-Seidel\n"}, SHOWN_2X2 + MENU, "", 128 + SIGXCPU, {}},
    LostCase{"SigprofAtTheMethodPromptLeavesNothing", {}, {}, {"--plot", "$D/p.svg", "--report", "$D/r.json", PLAIN_2X2}, "",
             {"", "", {}, false, SIGPROF, "Gauss-Seidel\n"}, SHOWN_2X2 + MENU, "", 128 + SIGPROF, {}},
    LostCase{"ARealTimeSignalLeavesNothing", {}, {}, {"--plot", "$D/p.svg", PLAIN_2X2}, "",
             {"", "", {}, false, SIGRTMIN + 3, "Gauss-Seidel\n"}, SHOWN_2X2 + MENU, "", 128 + SIGRTMIN + 3, {}},
    LostCase{"NoReportWhenNoSweepRan", {}, {}, {"--report", "$D/r.json", PLAIN_2X2}, "1\n", {},
             SHOWN_2X2 + MENU + PRECISION_PROMPT + CLOSING_0, "", 0, {}}),
    case_names::byName);
// clang-format on

struct EndingSignal {
    std::string name;
    int number;
    bool keptByAWrapper =
        false; // valgrind or qemu keeps it for itself: it never reaches the program
};

// Every signal whose default action ends the program, the real-time ones from SIGRTMIN to
// SIGRTMAX among them; but SIGXFSZ, which the program ignores so that a write over a file-size
// limit fails with a message instead. Valgrind keeps SIGRTMAX and SIGSTKFLT for itself, qemu the
// first two real-time signals; and the signals of a fault (SIGILL, SIGTRAP, SIGBUS, SIGFPE,
// SIGSEGV, SIGSYS), sent by another process, valgrind at times never passes on, waiting for
// ever.
std::vector<EndingSignal> endingSignals()
{
    std::vector<EndingSignal> signals = {
        {"Sighup", SIGHUP},         {"Sigint", SIGINT},         {"Sigquit", SIGQUIT},
        {"Sigill", SIGILL, true},   {"Sigtrap", SIGTRAP, true}, {"Sigabrt", SIGABRT},
        {"Sigbus", SIGBUS, true},   {"Sigfpe", SIGFPE, true},   {"Sigusr1", SIGUSR1},
        {"Sigsegv", SIGSEGV, true}, {"Sigusr2", SIGUSR2},       {"Sigpipe", SIGPIPE},
        {"Sigalrm", SIGALRM},       {"Sigterm", SIGTERM},       {"Sigxcpu", SIGXCPU},
        {"Sigvtalrm", SIGVTALRM},   {"Sigprof", SIGPROF},       {"Sigio", SIGIO},
        {"Sigsys", SIGSYS, true},   {"Sigpwr", SIGPWR},
    };
#if defined(SIGSTKFLT)
    signals.push_back({"Sigstkflt", SIGSTKFLT, true});
#endif
    signals.push_back({"Sigrtmin", SIGRTMIN, true});
    for (int number = SIGRTMIN + 1; number < SIGRTMAX; ++number)
        signals.push_back(
            {"SigrtminPlus" + std::to_string(number - SIGRTMIN), number, number == SIGRTMIN + 1});
    signals.push_back({"Sigrtmax", SIGRTMAX, true});
    return signals;
}

class EndingSignals : public testing::TestWithParam<EndingSignal> {};

// Sent while the program waits at the method prompt, with a picture that exists and a report
// that does not: the program ends by that very signal, the old picture stays as it was, and
// neither file's temporary is left beside them.
TEST_P(EndingSignals, AtTheMethodPromptLeaveNothingBehind)
{
    const int signal = GetParam().number;
    if (GetParam().keptByAWrapper && runsUnderAWrapper())
        GTEST_SKIP() << "valgrind or qemu keeps this signal for itself";
#if defined(ITERSOLVE_SANITIZED)
    if (signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE)
        GTEST_SKIP() << "the sanitizers take the signals of a fault, to report it themselves";
#endif
    struct sigaction inherited {};
    sigset_t blocked;
    ASSERT_EQ(sigaction(signal, nullptr, &inherited), 0);
    ASSERT_EQ(pthread_sigmask(SIG_SETMASK, nullptr, &blocked), 0);
    if (inherited.sa_handler == SIG_IGN || sigismember(&blocked, signal))
        GTEST_SKIP() << "this test's own process ignores or blocks it, and so would the program";
    const Folder folder;
    const std::string& d = folder.path();
    writeFile(d + "/p.svg", "old picture");
    RunSetting setting;
    setting.signal = signal;
    setting.signalAfter = "Gauss-Seidel\n";

    const RunResult run = runItersolveWith(
        setting, {"--plot", d + "/p.svg", "--report", d + "/r.json", PLAIN_2X2}, "");

    EXPECT_EQ(run.out, SHOWN_2X2 + MENU);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 128 + signal);
    EXPECT_EQ(run.killedBy, signal);
    std::vector<std::string> found;
    for (const fs::directory_entry& entry : fs::directory_iterator(d))
        found.push_back(entry.path().filename());
    EXPECT_THAT(found, testing::ElementsAre("p.svg"));
    EXPECT_EQ(contentsOf(d + "/p.svg"), "old picture");
}

INSTANTIATE_TEST_SUITE_P(Driver, EndingSignals, testing::ValuesIn(endingSignals()),
                         case_names::byName);

// The place of the first line of `log` (strace's) from `from` on that traces a call of `call` on
// `argument` that succeeded; the log's size where there is none.
std::size_t placeOf(const std::vector<std::string>& log, const std::string& call,
                    const std::string& argument, std::size_t from = 0)
{
    for (std::size_t i = from; i < log.size(); ++i)
        if (log[i].find(" " + call + "(") != std::string::npos &&
            log[i].find(argument) != std::string::npos && log[i].find("= -1") == std::string::npos)
            return i;
    return log.size();
}

// The new picture reaches the disk before it takes the old one's name: written, flushed, closed
// (where a network file system reports its late errors) and only then renamed, in the folder held
// open from the start, which is flushed after the rename so that the rename lasts.
TEST(FileWriting, FlushesAndClosesTheNewFileBeforeTheRename)
{
    const std::string strace = STRACE_PROGRAM;
    if (strace.empty())
        GTEST_SKIP() << "strace is missing (Debian: strace)";
    const Folder folder;
    const std::string log = folder.path() + "/trace.log";
    // LeakSanitizer cannot run under ptrace: a sanitized build is traced without it.
    const std::string command =
        "ASAN_OPTIONS=detect_leaks=0 '" + strace +
        "' -f -qq -e trace=openat,fsync,close,rename,renameat,renameat2 -o '" + log + "' '" +
        ITERSOLVE_BINARY + "' --method=1 --precision=1e-3 --plot '" + folder.path() + "/p.svg' '" +
        PLAIN_2X2 + "' > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::vector<std::string> lines;
    std::istringstream traced(contentsOf(log));
    for (std::string line; std::getline(traced, line);)
        lines.push_back(line);
    // openat(AT_FDCWD, "FOLDER", O_RDONLY|O_CLOEXEC|O_DIRECTORY) = DFD, then
    // openat(DFD, ".itersolve-XXXXXX", ...) = FD: the folder is held, and the file made in it.
    const std::size_t held = placeOf(lines, "openat", "\"" + folder.path() + "\", O_RDONLY");
    ASSERT_LT(held, lines.size()) << contentsOf(log);
    const std::string dfd = lines[held].substr(lines[held].rfind("= ") + 2);
    const std::size_t opened = placeOf(lines, "openat", "(" + dfd + ", \".itersolve-", held);
    ASSERT_LT(opened, lines.size()) << contentsOf(log);
    const std::string fd = lines[opened].substr(lines[opened].rfind("= ") + 2);
    const std::size_t flushed = placeOf(lines, "fsync", "(" + fd + ")", opened);
    const std::size_t closed = placeOf(lines, "close", "(" + fd + ")", opened);
    std::size_t renamed = lines.size();
    for (const char* call : {"rename", "renameat", "renameat2"})
        renamed = std::min(renamed, placeOf(lines, call, "\"p.svg\"", opened));
    // The rename itself reaches the disk: the folder is flushed after it.
    const std::size_t lasting = placeOf(lines, "fsync", "(" + dfd + ")", renamed);
    EXPECT_LT(opened, flushed) << contentsOf(log);
    EXPECT_LT(flushed, closed) << contentsOf(log);
    EXPECT_LT(closed, renamed) << contentsOf(log);
    EXPECT_LT(renamed, lasting) << contentsOf(log);
    EXPECT_LT(lasting, lines.size()) << contentsOf(log);
}

} // namespace

namespace {

// Under the least address space the C library's loader can start the program in, and up to
// where it runs, a lack of memory is the program's message and status 1: never an abort, not
// even where the exception that would say so cannot be made.
TEST(Limits, EveryTinyMemoryLimitIsAMessage)
{
    if (runsUnderAWrapper())
        GTEST_SKIP() << "an address-space limit leaves no room for valgrind or qemu";
#if defined(ITERSOLVE_SANITIZED)
    GTEST_SKIP() << "an address-space limit leaves no room for the sanitizers' shadow memory";
#endif
    int messages = 0;
    for (rlim_t kib = 3800; kib <= 7800; kib += 20) {
        RunSetting setting;
        setting.limit = ResourceLimit{RLIMIT_AS, kib << 10};
        const RunResult run =
            runItersolveWith(setting, {"--method=1", "--precision=1e-3", PLAIN_2X2}, "");
        if (run.status == 127)
            continue; // the loader itself found no room: the program never started
        EXPECT_TRUE(run.status == 0 || run.status == 1) << kib << " KiB: " << run.status;
        if (run.status == 1) {
            EXPECT_EQ(run.err, "itersolve: not enough memory\n") << kib << " KiB";
            ++messages;
        }
    }
    EXPECT_GT(messages, 0) << "no limit was tight enough to be felt";
}

// A system large enough for the threads that help with one, its report and its picture: under
// every limit on the address space from what the loader needs to far more than the run needs,
// the run gives the output it gives without a limit, or the message and status 1 for want of
// memory; never an abort, never a part of the output.
TEST(Limits, ALargeSystemUnderEveryMemoryLimitRunsWholeOrSaysSo)
{
    if (runsUnderAWrapper())
        GTEST_SKIP() << "an address-space limit leaves no room for valgrind or qemu";
#if defined(ITERSOLVE_SANITIZED)
    GTEST_SKIP() << "an address-space limit leaves no room for the sanitizers' shadow memory";
#endif
    const Folder folder;
    std::string text;
    for (int i = 0; i < 300; ++i) {
        for (int j = 0; j <= 300; ++j)
            text += (j == i ? "300" : j == 300 ? "1" : "0.5") + std::string(j < 300 ? " " : "\n");
    }
    const std::string system = folder.path() + "/large.txt";
    std::ofstream(system) << text;
    const std::vector<std::string> arguments = {"--method=gauss-seidel", "--precision=1e-12",
                                                "--report=" + folder.path() + "/r.json",
                                                "--plot=" + folder.path() + "/p.svg", system};
    const RunResult unlimited = runItersolveWith(RunSetting{}, arguments, "");
    ASSERT_EQ(unlimited.status, 0) << unlimited.err;
    int whole = 0;
    for (rlim_t kib = 4000; kib <= 64000; kib += 2000) {
        RunSetting setting;
        setting.limit = ResourceLimit{RLIMIT_AS, kib << 10};
        const RunResult run = runItersolveWith(setting, arguments, "");
        if (run.status == 127)
            continue; // the loader itself found no room: the program never started
        if (run.status == 1) {
            EXPECT_EQ(run.err, "itersolve: not enough memory\n") << kib << " KiB";
            continue;
        }
        EXPECT_EQ(run.status, 0) << kib << " KiB: " << run.err;
        EXPECT_EQ(run.out, unlimited.out) << kib << " KiB";
        ++whole;
    }
    EXPECT_GT(whole, 0) << "no limit was wide enough for the run";
}

// A symmetric system of 100 equations, strictly dominant: its analysis takes more stack than a
// small `ulimit -s` gives.
std::string symmetricSystem()
{
    std::string text;
    for (int k = 0; k < 100; ++k) {
        for (int j = 0; j < 100; ++j)
            text += j == k ? "200 " : "1 ";
        text += "1\n";
    }
    return text;
}

// Under every small limit on the stack, from one that the analysis overflows to one that the
// run fits in, the run either writes its whole report or ends by SIGSEGV, as a fault does,
// with the old report as it was and no temporary beside it; what it wrote before the fault is
// the start of the whole output.
TEST(Limits, AStackOverflowLeavesNothingBehind)
{
    if (runsUnderAWrapper())
        GTEST_SKIP() << "valgrind and qemu give the program a stack of their own";
#if defined(ITERSOLVE_SANITIZED)
    GTEST_SKIP() << "the sanitizers report a stack overflow themselves, and exit";
#endif
    const Folder folder;
    const std::string system = folder.path() + "/s.txt";
    const std::string report = folder.path() + "/a.json";
    writeFile(system, symmetricSystem());
    const std::vector<std::string> arguments = {"--analyze", "--report=" + report, system};
    const RunResult unlimited = runItersolveWith(RunSetting{}, arguments, "");
    ASSERT_EQ(unlimited.status, 0) << unlimited.err;
    const std::string wholeReport = contentsOf(report);
    ASSERT_THAT(wholeReport, StartsWith("{\n  \"equations\": 100,"));
    int overflowed = 0;
    int whole = 0;
    for (rlim_t kib = 48; kib <= 256; kib += 16) {
        writeFile(report, "old report");
        RunSetting setting;
        setting.limit = ResourceLimit{RLIMIT_STACK, kib << 10};
        const RunResult run = runItersolveWith(setting, arguments, "");
        EXPECT_EQ(run.err, "") << kib << " KiB";
        if (run.status == 128 + SIGSEGV) {
            EXPECT_EQ(run.killedBy, SIGSEGV) << kib << " KiB";
            EXPECT_EQ(unlimited.out.substr(0, run.out.size()), run.out) << kib << " KiB";
            EXPECT_EQ(contentsOf(report), "old report") << kib << " KiB";
            ++overflowed;
        } else {
            EXPECT_EQ(run.status, 0) << kib << " KiB";
            EXPECT_EQ(run.out, unlimited.out) << kib << " KiB";
            EXPECT_EQ(contentsOf(report), wholeReport) << kib << " KiB";
            ++whole;
        }
        std::vector<std::string> found;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder.path()))
            found.push_back(entry.path().filename());
        EXPECT_THAT(found, testing::UnorderedElementsAre("a.json", "s.txt")) << kib << " KiB";
    }
    EXPECT_GT(overflowed, 0) << "no limit was small enough to overflow the analysis";
    EXPECT_GT(whole, 0) << "no limit was wide enough for the run";
}

// A report in a working folder that was removed under the program: the folder is gone, which is
// what the message says.
TEST(FileWriting, AWorkingFolderThatIsGoneIsSaidSo)
{
    const Folder folder;
    const std::string gone = folder.path() + "/gone";
    const std::string err = folder.path() + "/err.txt";
    const std::string command = "mkdir '" + gone + "' && cd '" + gone + "' && rmdir '" + gone +
                                "' && '" + ITERSOLVE_BINARY +
                                "' --report=x.json --method=1 --precision=1e-3 '" + PLAIN_2X2 +
                                "' > /dev/null 2> '" + err + "'";
    const int status = std::system(command.c_str());
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(contentsOf(err),
              "Failed to write the report \"x.json\": No such file or directory\n");
}

// As root, a replaced report keeps its owner as well as its group and mode, so that the user
// it belongs to can still read it.
TEST(FileWriting, AReplacedFileKeepsItsOwnerWhereTheProgramMayGiveIt)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root may give a file to another user";
    const Folder folder;
    const std::string report = folder.path() + "/r.json";
    writeFile(report, "old");
    ASSERT_EQ(chown(report.c_str(), 12345, 23456), 0);
    ASSERT_EQ(chmod(report.c_str(), 0600), 0);
    const RunResult run =
        runItersolve({"--report", report, "--method=1", "--precision=1e-3", PLAIN_2X2}, "");
    EXPECT_EQ(run.status, 0);
    struct stat after {};
    ASSERT_EQ(stat(report.c_str(), &after), 0);
    EXPECT_EQ(after.st_uid, 12345u);
    EXPECT_EQ(after.st_gid, 23456u);
    EXPECT_EQ(after.st_mode & 07777, 0600u);
    EXPECT_NE(contentsOf(report), "old");
}

} // namespace

namespace {

// Runs `script` by bash in the case's folder ("$D" in it) with ITERSOLVE as the program; answers
// its exit status, and what it wrote to standard error in `err`.
int runScript(const Folder& folder, const std::string& script, std::string& err)
{
    const std::string errPath = folder.path() + "/.err";
    const std::string command = "cd '" + folder.path() + "' && ITERSOLVE='" + ITERSOLVE_BINARY +
                                "' D='" + folder.path() + "' bash -c '" + script + "' 2> '" +
                                errPath + "'";
    const int status = std::system(command.c_str());
    err = contentsOf(errPath);
    fs::remove(errPath);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> leftBehind(const std::string& folder)
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
        if (entry.path().filename().string().starts_with(".itersolve-"))
            names.push_back(entry.path());
    return names;
}

// A standard stream the caller closed is never the place of a file the program makes: the
// report stays a report, the picture a picture, and the closed stream's failure is told.
TEST(ClosedStreams, AClosedStreamNeverEndsUpInAFile)
{
    const Folder folder;
    writeFile(folder.path() + "/r.json", "OLD\n");
    std::string err;
    const int status = runScript(
        folder, "\"$ITERSOLVE\" --method=1 --precision=1e-6 --report=r.json " + PLAIN_2X2 + " >&-",
        err);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(err, "Failed to write the output: Bad file descriptor\n");
    const std::string report = contentsOf(folder.path() + "/r.json");
    EXPECT_THAT(report, StartsWith("{\n  \"method\": \"gauss-seidel\""));
    EXPECT_THAT(report, HasSubstr("\"exit_status\": 1,")) << "the report's status is the program's";
    // Both closed: the folder held open takes one, and the temporary must not take the other.
    const int both = runScript(folder,
                               "\"$ITERSOLVE\" --method=1 --precision=1e-6 --report=r.json " +
                                   PLAIN_2X2 + " >&- 2>&-",
                               err);
    EXPECT_EQ(both, 1);
    EXPECT_THAT(contentsOf(folder.path() + "/r.json"), StartsWith("{\n  \"method\""));
    writeFile(folder.path() + "/zero.txt", "0 1 1\n1 1 2\n");
    const int failed = runScript(
        folder, "\"$ITERSOLVE\" --method=0 --precision=1e-6 --plot=z.svg zero.txt >&- 2>&-", err);
    EXPECT_EQ(failed, 1); // the output lost: no status can say more
    EXPECT_THAT(contentsOf(folder.path() + "/z.svg"), StartsWith("<?xml"));
    EXPECT_TRUE(leftBehind(folder.path()).empty());
}

// With SIGPIPE ignored by the caller, a closed pipe is a failed write like any other: said, with
// status 1, and the picture still written; the signal is not turned back on.
TEST(ClosedStreams, AnIgnoredSigpipeStaysIgnored)
{
    const Folder folder;
    std::string err;
    const int status = runScript(
        folder,
        "trap \"\" PIPE; (sleep 0.3; printf \"0\\n0\\n\") | \"$ITERSOLVE\" --plot p.svg " +
            PLAIN_2X2 + " | true; exit ${PIPESTATUS[1]}",
        err);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(err, "Failed to write the output: Broken pipe\n");
    EXPECT_THAT(contentsOf(folder.path() + "/p.svg"), StartsWith("<?xml"));
}

// The folder is held from the start: moved and replaced by a link while the program waits at a
// prompt, it still receives the report, under its new name; nothing goes to the link's target
// and no temporary is left in either.
TEST(FileWriting, AFolderMovedDuringTheRunKeepsItsReport)
{
    const Folder folder;
    fs::create_directory(folder.path() + "/d");
    fs::create_directory(folder.path() + "/other");
    std::string err;
    const int status =
        runScript(folder,
                  "(sleep 0.3; mv d d.old; ln -s other d; sleep 0.2; echo 1e-3) | \"$ITERSOLVE\" "
                  "--method=1 --report=d/x.json " +
                      PLAIN_2X2 + " > /dev/null",
                  err);
    EXPECT_EQ(status, 0) << err;
    EXPECT_THAT(contentsOf(folder.path() + "/d.old/x.json"), StartsWith("{\n"));
    EXPECT_TRUE(fs::is_empty(folder.path() + "/other"));
    EXPECT_TRUE(leftBehind(folder.path()).empty());
}

// The report's last estimate is the last sweep's: none where the last change is zero (a sweep
// that changed nothing gives no rate), even where an earlier sweep had one.
TEST(FileWriting, TheReportsEstimateIsTheLastSweeps)
{
    const Folder folder;
    const std::string report = folder.path() + "/r.json";
    const RunResult run =
        runItersolve({"--method=1", "--precision=0", "--report=" + report, PLAIN_2X2}, "");
    EXPECT_EQ(run.status, 0);
    const std::string text = contentsOf(report);
    EXPECT_THAT(text, HasSubstr("\"estimated_error\": null,\n  \"iterations\""));
    const std::size_t last = text.rfind("{\"sweep\": ");
    EXPECT_THAT(text.substr(last), HasSubstr("\"estimated_error\": null, \"x\""));
    EXPECT_THAT(text.substr(0, last), testing::ContainsRegex("\"estimated_error\": [0-9]"))
        << "an earlier sweep has one";
}

} // namespace
