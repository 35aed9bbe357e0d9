#include "run_binary.h"

#include "streams.h"

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>

extern char** environ;

namespace {

std::vector<std::string> wrapperWords()
{
    std::vector<std::string> words;
    if (const char* wrapper = std::getenv("ITERSOLVE_TEST_WRAPPER")) {
        std::istringstream stream(wrapper);
        for (std::string word; stream >> word;)
            words.push_back(word);
    }
    return words;
}

std::string contents(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// Runs the program and waits for it; standard output goes to `outputPath`, standard error to
// `errorPath`, or into standard output when that is empty.
RunResult run(const std::vector<std::string>& arguments, const std::string& input,
              const std::string& outputPath, const std::string& errorPath)
{
    const TempFile in(input);

    std::vector<std::string> words = wrapperWords();
    words.push_back(ITERSOLVE_BINARY);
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

} // namespace

RunResult runItersolve(const std::vector<std::string>& arguments, const std::string& input,
                       bool merged)
{
    const TempFile out("");
    const TempFile err("");
    RunResult result = run(arguments, input, out.path(), merged ? "" : err.path());
    result.out = contents(out.path());
    result.err = contents(err.path());
    return result;
}

RunResult runItersolveWritingTo(const std::string& outputPath,
                                const std::vector<std::string>& arguments, const std::string& input)
{
    const TempFile err("");
    RunResult result = run(arguments, input, outputPath, err.path());
    result.err = contents(err.path());
    return result;
}
