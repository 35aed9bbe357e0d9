#include "run_binary.h"

#include "counterpart.h"
#include "streams.h"

#include <algorithm>
#include <csignal>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace itersolve;

namespace {

std::vector<std::string> wordsOf(const char* text)
{
    std::vector<std::string> words;
    std::istringstream stream(text ? text : "");
    for (std::string word; stream >> word;)
        words.push_back(word);
    return words;
}

std::vector<std::string> programWords()
{
    std::vector<std::string> words = wordsOf(std::getenv("ITERSOLVE_TEST_WRAPPER"));
    words.push_back(ITERSOLVE_BINARY);
    return words;
}

// Where the program's three streams come from and go to.
struct Streams {
    std::string in; // empty: standard input is closed
    std::string out;
    std::string err; // empty: into standard output
};

// In the child, between fork and exec: only calls that are safe there. `input`, when not -1, is
// the descriptor standard input comes from instead of streams.in.
[[noreturn]] void startChild(const Streams& streams, const RunSetting& setting, int input,
                             char* const* argv)
{
    const std::optional<ResourceLimit>& limit = setting.limit;
    if (setting.umask)
        umask(*setting.umask);
    const auto redirect = [](const std::string& path, int flags, int fd) {
        const int opened = open(path.c_str(), flags, 0644);
        if (opened < 0 || dup2(opened, fd) < 0)
            _exit(126);
        close(opened);
    };
    if (input >= 0) {
        dup2(input, 0);
        close(input);
    } else if (streams.in.empty()) {
        close(0);
    } else {
        redirect(streams.in, O_RDONLY, 0);
    }
    redirect(streams.out, O_WRONLY | O_CREAT | O_TRUNC, 1);
    if (streams.err.empty())
        dup2(1, 2);
    else
        redirect(streams.err, O_WRONLY | O_TRUNC, 2);
    if (limit) {
        const rlimit bound{limit->bytes, limit->bytes};
        if (setrlimit(limit->resource, &bound) != 0)
            _exit(126);
    }
    execvp(argv[0], argv);
    _exit(127);
}

// Waits until the file at `path` holds `text` (or some 60 seconds, for a slow emulator), then
// sends the signal.
void signalOnceWritten(pid_t pid, const std::string& path, const std::string& text, int signal)
{
    for (int wait = 0; wait < 6000 && contentsOf(path).find(text) == std::string::npos; ++wait)
        usleep(10'000);
    kill(pid, signal);
}

// Runs the program and waits for it.
RunResult run(std::vector<std::string> words, const std::vector<std::string>& arguments,
              const Streams& streams, const RunSetting& setting)
{
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    int waiting[2] = {-1, -1}; // a standard input that gives nothing until the signal
    if (setting.signal != 0 && pipe(waiting) != 0)
        throw std::runtime_error("cannot make a pipe");
    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("cannot start " + words.front());
    if (pid == 0) {
        if (waiting[1] >= 0)
            close(waiting[1]);
        startChild(streams, setting, waiting[0], argv.data());
    }
    if (setting.signal != 0) {
        close(waiting[0]);
        signalOnceWritten(pid, streams.out, setting.signalAfter, setting.signal);
    }

    int waitStatus = 0;
    waitpid(pid, &waitStatus, 0);
    if (waiting[1] >= 0)
        close(waiting[1]);
    RunResult result;
    result.status = WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 128 + WTERMSIG(waitStatus);
    result.killedBy = WIFSIGNALED(waitStatus) ? WTERMSIG(waitStatus) : 0;
    return result;
}

// One run of `words` with the arguments and input; standard output is read back unless the
// setting sends it elsewhere.
RunResult capture(const std::vector<std::string>& words, const std::vector<std::string>& arguments,
                  const std::string& input, bool merged, const RunSetting& setting)
{
    const TempFile in(input);
    const TempFile out("");
    const TempFile err("");
    const Streams streams{setting.inputClosed         ? ""
                          : setting.inputPath.empty() ? in.path()
                                                      : setting.inputPath,
                          setting.outputPath.empty() ? out.path() : setting.outputPath,
                          merged ? "" : err.path()};
    RunResult result = run(words, arguments, streams, setting);
    result.out = contentsOf(out.path());
    result.err = contentsOf(err.path());
    return result;
}

const char* matchName(Match match)
{
    return match == Match::SAME ? "same" : match == Match::NAN_SIGN_ONLY ? "nan-sign" : "different";
}

// When ITERSOLVE_TEST_COUNTERPART names another build of the program (for example one for
// another processor, with its emulator before it), it runs the same way and must answer the
// same, but for the nan sign that matchCounterpart allows. Each comparison prints its verdict
// on a line of its own, for the test log.
void compareWithCounterpart(const RunResult& result, const std::vector<std::string>& arguments,
                            const std::string& input, bool merged, const RunSetting& setting)
{
    const std::vector<std::string> counterpart = wordsOf(std::getenv("ITERSOLVE_TEST_COUNTERPART"));
    if (counterpart.empty())
        return;
    RunResult other = capture(counterpart, arguments, input, merged, setting);
    // The emulator's own word on a signal that dumps core is not the program's output.
    const std::string emulatorsWord = "qemu: uncaught target signal ";
    if (const std::size_t at = other.err.find(emulatorsWord);
        at != std::string::npos && (at == 0 || other.err[at - 1] == '\n'))
        other.err.erase(at, other.err.find('\n', at) + 1 - at);
    Match match =
        std::max(matchCounterpart(result.out, other.out), matchCounterpart(result.err, other.err));
    if (other.status != result.status)
        match = Match::DIFFERENT;
    if (match == Match::DIFFERENT)
        ADD_FAILURE() << "the counterpart answers differently: status " << other.status
                      << "\nstandard output:\n"
                      << other.out << "\nstandard error:\n"
                      << other.err;
    const char* const name = std::getenv("ITERSOLVE_TEST_COUNTERPART_NAME");
    std::printf("counterpart comparison (%s): %s\n", name ? name : "counterpart", matchName(match));
}

RunResult runWithCounterpart(const std::vector<std::string>& arguments, const std::string& input,
                             bool merged, const RunSetting& setting)
{
    RunResult result = capture(programWords(), arguments, input, merged, setting);
    compareWithCounterpart(result, arguments, input, merged, setting);
    return result;
}

} // namespace

RunResult runItersolve(const std::vector<std::string>& arguments, const std::string& input,
                       bool merged)
{
    return runWithCounterpart(arguments, input, merged, {});
}

RunResult runItersolveWritingTo(const std::string& outputPath,
                                const std::vector<std::string>& arguments, const std::string& input)
{
    return runItersolveWith({"", outputPath}, arguments, input);
}

RunResult runItersolveWith(const RunSetting& setting, const std::vector<std::string>& arguments,
                           const std::string& input)
{
    RunResult result = runWithCounterpart(arguments, input, false, setting);
    if (!setting.outputPath.empty())
        result.out.clear();
    return result;
}
