#include "files/cleanup_on_signal.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <sys/mman.h>
#include <sys/random.h>
#include <time.h>
#include <unistd.h>

namespace itersolve {

// The most files named at once, and the longest name: a run replaces at most a picture and a
// report, and their temporaries' names are short ones of their own.
constexpr int MAX_FILES_ON_SIGNAL = 4;
constexpr int MAX_NAME_ON_SIGNAL = 64;
constexpr int RANDOM_CHARACTERS = 6;
constexpr int TRIES = 100;
// The handler's own calls on the alternate stack, beyond the kernel's frame for the signal.
constexpr long HANDLER_ROOM = 16L << 10;

namespace {

// A signal handler reaches only what is static: the one state of the program that is, kept
// to fixed arrays that the handler reads with no call but unlinkat.
struct NamedFiles {
    int folders[MAX_FILES_ON_SIGNAL];
    char names[MAX_FILES_ON_SIGNAL][MAX_NAME_ON_SIGNAL];
    volatile std::sig_atomic_t used[MAX_FILES_ON_SIGNAL];
};
NamedFiles namedFiles;

// Every signal whose default action ends the process, the real-time ones among them, each
// handed to `take`. Nothing is allocated: the names are taken back from destructors, which must
// not fail for want of memory.
template <typename Take> void forEachEndingSignal(Take take)
{
    for (const int signalNumber : {SIGHUP,  SIGINT,    SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,
                                   SIGFPE,  SIGUSR1,   SIGSEGV, SIGUSR2, SIGPIPE, SIGALRM, SIGTERM,
                                   SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,   SIGSYS,  SIGPWR,  SIGXFSZ})
        take(signalNumber);
#if defined(SIGSTKFLT)
    take(SIGSTKFLT);
#endif
    for (int signalNumber = SIGRTMIN; signalNumber <= SIGRTMAX; ++signalNumber)
        take(signalNumber);
}

sigset_t endingSignalSet()
{
    sigset_t set;
    sigemptyset(&set);
    forEachEndingSignal([&set](int signalNumber) { sigaddset(&set, signalNumber); });
    return set;
}

// Async-signal-safe: unlinkat, signal and raise only.
extern "C" void removeNamedFilesAndEnd(int signalNumber)
{
    for (int i = 0; i < MAX_FILES_ON_SIGNAL; ++i)
        if (namedFiles.used[i])
            unlinkat(namedFiles.folders[i], namedFiles.names[i], 0);
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
}

// The signals are held while the names change, so that the handler never sees half a name;
// but for those of a fault, which the program's own code raises, and which must not be held.
class SignalsHeld {
  public:
    SignalsHeld()
    {
        sigset_t held = endingSignalSet();
        for (const int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL})
            sigdelset(&held, fault);
        sigprocmask(SIG_BLOCK, &held, &before_);
    }
    ~SignalsHeld() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

  private:
    sigset_t before_{};
};

// The stack the handler runs on, apart from the thread's own, so that it runs even where the
// fault is that stack overflowing (under a small `ulimit -s`, say): room for the kernel's frame
// and the handler's few calls, above a page kept inaccessible, so that a handler outgrowing it
// faults instead of writing over other memory. Only the program's own thread needs one: the
// helpers of a large system block every signal. Where the thread already has one (a
// sanitizer's) or there is no memory for it, the thread keeps what it had.
class AlternateSignalStack {
  public:
    AlternateSignalStack()
    {
        stack_t now{};
        if (sigaltstack(nullptr, &now) != 0 || (now.ss_flags & SS_DISABLE) == 0)
            return;
        const long page = sysconf(_SC_PAGESIZE);
        const long frame = std::max<long>(sysconf(_SC_SIGSTKSZ), MINSIGSTKSZ) + HANDLER_ROOM;
        const auto usable = static_cast<std::size_t>((frame + page - 1) / page * page);
        const auto guard = static_cast<std::size_t>(page);
        void* const mapped =
            mmap(nullptr, guard + usable, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED)
            return;
        stack_t stack{};
        stack.ss_sp = static_cast<char*>(mapped) + guard;
        stack.ss_size = usable;
        if (mprotect(stack.ss_sp, usable, PROT_READ | PROT_WRITE) != 0 ||
            sigaltstack(&stack, nullptr) != 0) {
            munmap(mapped, guard + usable);
            return;
        }
        mapped_ = mapped;
        bytes_ = guard + usable;
    }
    ~AlternateSignalStack()
    {
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        if (mapped_ && sigaltstack(&off, nullptr) == 0)
            munmap(mapped_, bytes_);
    }
    AlternateSignalStack(const AlternateSignalStack&) = delete;
    AlternateSignalStack& operator=(const AlternateSignalStack&) = delete;

  private:
    void* mapped_ = nullptr;
    std::size_t bytes_ = 0;
};

// Only over a signal left at its default: one that the program's caller set to be ignored stays
// ignored (as SIGPIPE is by a shell running a pipeline that wants the writes to fail instead,
// and SIGXFSZ by the program itself), and one that has a handler keeps it (a sanitizer's).
// The alternate stack is made with the first file, once, and given back when the program ends.
void installHandlers()
{
    static const AlternateSignalStack stack;
    struct sigaction handler {};
    handler.sa_handler = removeNamedFilesAndEnd;
    handler.sa_mask = endingSignalSet();
    handler.sa_flags = SA_ONSTACK;
    forEachEndingSignal([&handler](int signalNumber) {
        struct sigaction now {};
        if (sigaction(signalNumber, nullptr, &now) == 0 && now.sa_handler == SIG_DFL &&
            (now.sa_flags & SA_SIGINFO) == 0)
            sigaction(signalNumber, &handler, nullptr);
    });
}

// Six characters of a name of its own, from the kernel's random numbers where it gives them.
std::string randomCharacters()
{
    static constexpr char LETTERS[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned char bytes[RANDOM_CHARACTERS] = {};
    if (getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        std::uint64_t mixed = static_cast<std::uint64_t>(now.tv_nsec) * 0x9E3779B97F4A7C15u ^
                              static_cast<std::uint64_t>(getpid());
        for (unsigned char& byte : bytes) {
            mixed = mixed * 6364136223846793005u + 1442695040888963407u;
            byte = static_cast<unsigned char>(mixed >> 56);
        }
    }
    std::string characters;
    for (const unsigned char byte : bytes)
        characters += LETTERS[byte % (sizeof LETTERS - 1)];
    return characters;
}

} // namespace

SystemAnswer<int> makeFileRemovedOnSignal(int folder, const std::string& prefix, std::string& name)
{
    if (prefix.size() + RANDOM_CHARACTERS >= MAX_NAME_ON_SIGNAL)
        return {-1, ENAMETOOLONG};
    const SignalsHeld held;
    for (int i = 0; i < MAX_FILES_ON_SIGNAL; ++i) {
        if (namedFiles.used[i])
            continue;
        for (int attempt = 0; attempt < TRIES; ++attempt) {
            name = prefix + randomCharacters();
            const int fd =
                openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd < 0 && errno == EEXIST)
                continue;
            if (fd < 0)
                return {-1, errno};
            namedFiles.folders[i] = folder;
            std::memcpy(namedFiles.names[i], name.c_str(), name.size() + 1);
            namedFiles.used[i] = 1;
            installHandlers();
            return {fd, 0};
        }
        return {-1, EEXIST};
    }
    return {-1, EMFILE};
}

void keepOnSignal(int folder, const std::string& name)
{
    const SignalsHeld held;
    for (int i = 0; i < MAX_FILES_ON_SIGNAL; ++i)
        if (namedFiles.used[i] && namedFiles.folders[i] == folder && name == namedFiles.names[i])
            namedFiles.used[i] = 0;
}

} // namespace itersolve
