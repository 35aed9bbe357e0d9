#include "dialogue/analysis_progress.h"

#include <algorithm>
#include <string>
#include <system_error>

namespace itersolve {

namespace {

constexpr std::chrono::milliseconds FIRST_SHOWN_AFTER{1000};
constexpr std::chrono::milliseconds SHOWN_EVERY{250};

} // namespace

AnalysisProgress::AnalysisProgress(std::FILE* err) : err(err)
{
    try {
        writer.emplace([this] { show(); });
    } catch (const std::system_error&) {
        // Out of threads or of memory for its stack (ulimit): the analysis goes on without it.
    }
}

AnalysisProgress::~AnalysisProgress()
{
    {
        const std::lock_guard<std::mutex> lock(mutex);
        over = true;
    }
    wake.notify_one();
    if (writer)
        writer->join();
}

// The thread's whole work: the line, until the analysis is over, then blanks over it.
void AnalysisProgress::show()
{
    std::unique_lock<std::mutex> lock(mutex);
    if (wake.wait_for(lock, FIRST_SHOWN_AFTER, [this] { return over; }))
        return;
    std::size_t shownWidth = 0;
    bool written = true;
    do {
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                                 std::chrono::steady_clock::now() - start)
                                 .count();
        const std::string text =
            "analysing " + std::string(current.load()) + ": " + std::to_string(seconds) + " s";
        std::string line = "\r" + text;
        if (text.size() < shownWidth)
            line.append(shownWidth - text.size(), ' ');
        shownWidth = std::max(shownWidth, text.size());
        written = std::fputs(line.c_str(), err) != EOF && std::fflush(err) == 0;
    } while (written && !wake.wait_for(lock, SHOWN_EVERY, [this] { return over; }));
    if (written)
        std::fputs(("\r" + std::string(shownWidth, ' ') + "\r").c_str(), err);
    std::fflush(err);
}

} // namespace itersolve
