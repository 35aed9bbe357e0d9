#include "run_binary.h"

#include "counterpart.h"
#include "streams.h"

#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>

extern char** environ;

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

std::string contents(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// Runs the program and waits for it; standard output goes to `outputPath`, standard error to
// `errorPath`, or into standard output when that is empty.
RunResult run(std::vector<std::string> words, const std::vector<std::string>& arguments,
              const std::string& input, const std::string& outputPath, const std::string& errorPath)
{
    const TempFile in(input);
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.path().c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outputPath.c_str(), O_WRONLY | O_TRUNC, 0);
    if (errorPath.empty())
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    else
        posix_spawn_file_actions_addopen(&actions, 2, errorPath.c_str(), O_WRONLY | O_TRUNC, 0);

    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        throw std::runtime_error("cannot start " + words.front());

    int waitStatus = 0;
    waitpid(pid, &waitStatus, 0);
    RunResult result;
    result.status = WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 128 + WTERMSIG(waitStatus);
    return result;
}

// One run of `words` with the arguments and input; standard output is read back unless it goes
// to `outputPath`.
RunResult capture(const std::vector<std::string>& words, const std::vector<std::string>& arguments,
                  const std::string& input, bool merged, const std::string& outputPath)
{
    const TempFile out("");
    const TempFile err("");
    RunResult result = run(words, arguments, input, outputPath.empty() ? out.path() : outputPath,
                           merged ? "" : err.path());
    result.out = contents(out.path());
    result.err = contents(err.path());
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
                            const std::string& input, bool merged, const std::string& outputPath)
{
    const std::vector<std::string> counterpart = wordsOf(std::getenv("ITERSOLVE_TEST_COUNTERPART"));
    if (counterpart.empty())
        return;
    const RunResult other = capture(counterpart, arguments, input, merged, outputPath);
    Match match =
        std::max(matchCounterpart(result.out, other.out), matchCounterpart(result.err, other.err));
    if (other.status != result.status)
        match = Match::DIFFERENT;
    if (match == Match::DIFFERENT)
        ADD_FAILURE() << "the counterpart answers differently: status " << other.status
                      << "\nstandard output:\n"
                      << other.out << "\nstandard error:\n"
                      << other.err;
    std::printf("counterpart comparison: %s\n", matchName(match));
}

RunResult runWithCounterpart(const std::vector<std::string>& arguments, const std::string& input,
                             bool merged, const std::string& outputPath)
{
    RunResult result = capture(programWords(), arguments, input, merged, outputPath);
    compareWithCounterpart(result, arguments, input, merged, outputPath);
    return result;
}

} // namespace

RunResult runItersolve(const std::vector<std::string>& arguments, const std::string& input,
                       bool merged)
{
    return runWithCounterpart(arguments, input, merged, "");
}

RunResult runItersolveWritingTo(const std::string& outputPath,
                                const std::vector<std::string>& arguments, const std::string& input)
{
    RunResult result = runWithCounterpart(arguments, input, false, outputPath);
    result.out.clear();
    return result;
}
