#include "files/cleanup_on_signal.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace itersolve {

// The most files named at once, and the longest name: a run replaces at most a picture and a
// report, and their temporaries' names are their folder's and a short one of their own.
constexpr int MAX_FILES_ON_SIGNAL = 4;
constexpr int MAX_NAME_ON_SIGNAL = 4096 + 32;

namespace {

// A signal handler reaches only what is static: the one state of the program that is, kept
// to fixed arrays that the handler reads with no call but unlink.
struct NamedFiles {
    char names[MAX_FILES_ON_SIGNAL][MAX_NAME_ON_SIGNAL];
    volatile std::sig_atomic_t used[MAX_FILES_ON_SIGNAL];
};
NamedFiles namedFiles;

constexpr int SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

// Async-signal-safe: unlink, signal and raise only.
extern "C" void removeNamedFilesAndEnd(int signalNumber)
{
    for (int i = 0; i < MAX_FILES_ON_SIGNAL; ++i)
        if (namedFiles.used[i])
            unlink(namedFiles.names[i]);
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
}

// The signals are held while the names change, so that the handler never sees half a name.
class SignalsHeld {
  public:
    SignalsHeld()
    {
        sigset_t held;
        sigemptyset(&held);
        for (const int signalNumber : SIGNALS)
            sigaddset(&held, signalNumber);
        sigprocmask(SIG_BLOCK, &held, &before_);
    }
    ~SignalsHeld() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

  private:
    sigset_t before_{};
};

// A signal that the program's caller set to be ignored stays ignored (as SIGPIPE is by a shell
// running a pipeline that wants the writes to fail instead).
void installHandlers()
{
    for (const int signalNumber : SIGNALS) {
        struct sigaction now {};
        sigaction(signalNumber, nullptr, &now);
        if (now.sa_handler == SIG_IGN || now.sa_handler == removeNamedFilesAndEnd)
            continue;
        struct sigaction handler {};
        handler.sa_handler = removeNamedFilesAndEnd;
        sigemptyset(&handler.sa_mask);
        for (const int other : SIGNALS)
            sigaddset(&handler.sa_mask, other);
        sigaction(signalNumber, &handler, nullptr);
    }
}

} // namespace

SystemAnswer<int> makeFileRemovedOnSignal(std::string& nameTemplate)
{
    if (nameTemplate.size() >= MAX_NAME_ON_SIGNAL)
        return {-1, ENAMETOOLONG};
    const SignalsHeld held;
    for (int i = 0; i < MAX_FILES_ON_SIGNAL; ++i)
        if (!namedFiles.used[i]) {
            const int fd = mkostemp(nameTemplate.data(), O_CLOEXEC);
            if (fd < 0)
                return {-1, errno};
            std::memcpy(namedFiles.names[i], nameTemplate.c_str(), nameTemplate.size() + 1);
            namedFiles.used[i] = 1;
            installHandlers();
            return {fd, 0};
        }
    return {-1, EMFILE};
}

void keepOnSignal(const std::string& path)
{
    const SignalsHeld held;
    for (int i = 0; i < MAX_FILES_ON_SIGNAL; ++i)
        if (namedFiles.used[i] && path == namedFiles.names[i])
            namedFiles.used[i] = 0;
}

} // namespace itersolve
