#include "methods/library_session.h"

#include <cstdlib>
#include <dlfcn.h>

namespace itersolve {

namespace {

// Open MPI's defaults for a process that no launcher started and that talks to no other: no
// helper daemon forked beside it, and only the in-process transport, whose set-up takes 5 ms
// where probing the network's took 300. Whatever the user's environment says wins.
void quietSingletonDefaults()
{
    if (std::getenv("OMPI_COMM_WORLD_SIZE") != nullptr)
        return; // started by a launcher, which has said what it wants
    setenv("OMPI_MCA_ess_singleton_isolated", "1", 0);
    setenv("OMPI_MCA_pml", "ob1", 0);
    setenv("OMPI_MCA_btl", "self", 0);
    // The program's faults are its own to report: no stack traces printed by MPI's handlers.
    setenv("OMPI_MCA_opal_signal", "", 0);
    // MPI's map of the machine comes from the kernel's files alone: the processor's own probe
    // is of no use to one process, and under valgrind it writes a warning of its own.
    setenv("HWLOC_COMPONENTS", "-x86", 0);
}

template <typename Function> bool load(void* library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

bool loadCalls(void* library, HypreCalls& calls)
{
    return load(library, "HYPRE_DescribeError", calls.describeError) &&
           load(library, "HYPRE_ClearAllErrors", calls.clearAllErrors) &&
           load(library, "HYPRE_IJMatrixCreate", calls.matrixCreate) &&
           load(library, "HYPRE_IJMatrixSetObjectType", calls.matrixSetObjectType) &&
           load(library, "HYPRE_IJMatrixInitialize", calls.matrixInitialize) &&
           load(library, "HYPRE_IJMatrixSetValues", calls.matrixSetValues) &&
           load(library, "HYPRE_IJMatrixAssemble", calls.matrixAssemble) &&
           load(library, "HYPRE_IJMatrixGetObject", calls.matrixGetObject) &&
           load(library, "HYPRE_IJMatrixDestroy", calls.matrixDestroy) &&
           load(library, "HYPRE_IJVectorCreate", calls.vectorCreate) &&
           load(library, "HYPRE_IJVectorSetObjectType", calls.vectorSetObjectType) &&
           load(library, "HYPRE_IJVectorInitialize", calls.vectorInitialize) &&
           load(library, "HYPRE_IJVectorSetValues", calls.vectorSetValues) &&
           load(library, "HYPRE_IJVectorGetValues", calls.vectorGetValues) &&
           load(library, "HYPRE_IJVectorAssemble", calls.vectorAssemble) &&
           load(library, "HYPRE_IJVectorGetObject", calls.vectorGetObject) &&
           load(library, "HYPRE_IJVectorDestroy", calls.vectorDestroy) &&
           load(library, "HYPRE_BoomerAMGCreate", calls.amgCreate) &&
           load(library, "HYPRE_BoomerAMGDestroy", calls.amgDestroy) &&
           load(library, "HYPRE_BoomerAMGSetPrintLevel", calls.amgSetPrintLevel) &&
           load(library, "HYPRE_BoomerAMGSetLogging", calls.amgSetLogging) &&
           load(library, "HYPRE_BoomerAMGSetMaxIter", calls.amgSetMaxIter) &&
           load(library, "HYPRE_BoomerAMGSetTol", calls.amgSetTol) &&
           load(library, "HYPRE_BoomerAMGSetCoarsenType", calls.amgSetCoarsenType) &&
           load(library, "HYPRE_BoomerAMGSetInterpType", calls.amgSetInterpType) &&
           load(library, "HYPRE_BoomerAMGSetPMaxElmts", calls.amgSetPMaxElmts) &&
           load(library, "HYPRE_BoomerAMGSetStrongThreshold", calls.amgSetStrongThreshold) &&
           load(library, "HYPRE_BoomerAMGSetCycleRelaxType", calls.amgSetCycleRelaxType) &&
           load(library, "HYPRE_BoomerAMGSetup", calls.amgSetup) &&
           load(library, "HYPRE_BoomerAMGSolve", calls.amgSolve);
}

// Open MPI's MPI_COMM_SELF is the address of an object in its library; other MPIs' is a number.
bool loadSelf([[maybe_unused]] void* library, MPI_Comm& self)
{
#ifdef OPEN_MPI
    return load(library, "ompi_mpi_comm_self", self);
#else
    self = MPI_COMM_SELF;
    return true;
#endif
}

class Session {
  public:
    Session()
    {
        // MPI's plug-ins take their symbols from MPI itself, so it is loaded for all to see;
        // it is never unloaded, since MPI cannot be started again.
        void* library = dlopen(ITERSOLVE_HYPRE_LIBRARY, RTLD_NOW | RTLD_GLOBAL);
        if (library == nullptr) {
            failure_ = std::string("its library could not be loaded: ") + dlerror();
            return;
        }
        void (*setThreads)(int) = nullptr; // OpenMP's omp_set_num_threads
        decltype(&MPI_Initialized) initialized = nullptr;
        decltype(&MPI_Init_thread) initThread = nullptr;
        decltype(&HYPRE_Init) hypreInit = nullptr;
        if (!loadCalls(library, calls_) || !load(library, "omp_set_num_threads", setThreads) ||
            !load(library, "MPI_Initialized", initialized) ||
            !load(library, "MPI_Init_thread", initThread) ||
            !load(library, "MPI_Finalize", finalizeMpi_) ||
            !load(library, "HYPRE_Init", hypreInit) ||
            !load(library, "HYPRE_Finalize", finalizeHypre_) || !loadSelf(library, calls_.self)) {
            failure_ = std::string("its library lacks a function: ") + dlerror();
            return;
        }
        // One thread: the library's loops run on this one, so that a run repeats itself.
        setThreads(1);
        int started = 0;
        initialized(&started);
        if (started == 0) {
            quietSingletonDefaults();
            int provided = 0;
            if (initThread(nullptr, nullptr, MPI_THREAD_FUNNELED, &provided) != MPI_SUCCESS) {
                failure_ = "MPI could not be started";
                return;
            }
            ownsMpi_ = true;
        }
        if (hypreInit() != 0) {
            failure_ = "hypre could not be started";
            return;
        }
        ownsHypre_ = true;
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    ~Session()
    {
        if (ownsHypre_)
            finalizeHypre_();
        if (ownsMpi_)
            finalizeMpi_();
    }

    std::variant<const HypreCalls*, std::string> calls() const
    {
        if (failure_.empty())
            return &calls_;
        return failure_;
    }

  private:
    HypreCalls calls_;
    decltype(&MPI_Finalize) finalizeMpi_ = nullptr;
    decltype(&HYPRE_Finalize) finalizeHypre_ = nullptr;
    bool ownsMpi_ = false;
    bool ownsHypre_ = false;
    std::string failure_;
};

} // namespace

std::variant<const HypreCalls*, std::string> startLibrarySession()
{
    // MPI cannot be started again once ended, so the session lasts as long as the process.
    static const Session session;
    return session.calls();
}

} // namespace itersolve
