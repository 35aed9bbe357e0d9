// How a long analysis goes, on one line of standard error rewritten in place: the part it works
// on and the seconds it has taken. Its parts are single computations of a library that cannot be
// asked how far they are, so a thread of its own writes the line, once the analysis has taken a
// second and then a few times a second, and takes it off when the analysis is over.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <thread>

namespace itersolve {

class AnalysisProgress {
  public:
    // Starts the line's thread; where no thread can be started, the analysis shows nothing.
    explicit AnalysisProgress(std::FILE* err);
    // The line is off standard error once this returns.
    ~AnalysisProgress();
    AnalysisProgress(const AnalysisProgress&) = delete;
    AnalysisProgress& operator=(const AnalysisProgress&) = delete;

    // The part the analysis begins: a text that outlives the analysis.
    void step(const char* name) { current.store(name); }

  private:
    void show();

    std::FILE* err;
    std::atomic<const char*> current{""};
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    std::mutex mutex;
    std::condition_variable wake;
    bool over = false;
    std::optional<std::thread> writer;
};

} // namespace itersolve
