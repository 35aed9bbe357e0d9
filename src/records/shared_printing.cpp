/*
 * Forms a matrix's text in parallel and writes it out in row order. Two buffers alternate: while
 * the team fills one with a window of rows, the calling thread writes the other to the stream.
 * Each row has a slot as long as the longest possible row, so parts of a window write to separate
 * memory, and a recorded length tells how much of the slot to print. A window must be finished
 * before it is written, and written before its buffer is filled again.
 */
#include "records/shared_printing.h"

#include "platform/fresh_pages.h"
#include "records/values_text.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace itersolve {

namespace {

// A part of a window's work, and a window: enough parts for every thread of a team several
// times over, few enough rows that two windows' text stays in the processor's cache.
constexpr int PART_ROWS = 4;
constexpr int WINDOW_ROWS = 32;

// The text of a window's rows, each in a slot of its own.
struct WindowText {
    char* text = nullptr;
    std::array<std::size_t, WINDOW_ROWS> lengths{};
};

struct SharedPrinting {
    const Matrix& matrix;
    int digits;
    NumberListForm form;
    std::size_t slot; // the longest text of one row
    int firstRow = 0; // of the window being formed
    WindowText* window = nullptr;

    int rows() const { return static_cast<int>(matrix.data.size()); }

    void operator()(int part) const
    {
        const int from = part * PART_ROWS;
        // The last window may be short: with 70 rows it starts at row 64, and its second part
        // stops at 6 instead of 8.
        const int to = std::min(from + PART_ROWS, rows() - firstRow);
        for (int r = from; r < to; ++r) {
            char* const text = window->text + static_cast<std::size_t>(r) * slot;
            const Row& row = matrix.data[static_cast<std::size_t>(firstRow) + r];
            const char* const end = writeValuesText(text, row.data(), matrix.n(), digits, form);
            window->lengths[static_cast<std::size_t>(r)] = static_cast<std::size_t>(end - text);
        }
    }

    int partsFrom(int first) const
    {
        const int rowsLeft = std::min(WINDOW_ROWS, rows() - first);
        return (rowsLeft + PART_ROWS - 1) / PART_ROWS;
    }

    void start(WorkerTeam& team, int first, WindowText& into)
    {
        // Parts read both fields, so they are set before the team starts and must not change until
        // it has finished.
        firstRow = first;
        window = &into;
        team.start(*this, partsFrom(first));
    }
};

void writeWindow(const WindowText& window, std::size_t slot, int rows, std::FILE* out)
{
    for (int r = 0; r < rows; ++r)
        std::fwrite(window.text + static_cast<std::size_t>(r) * slot, 1,
                    window.lengths[static_cast<std::size_t>(r)], out);
}

void printShared(const Matrix& matrix, std::FILE* out, int digits, WorkerTeam& team)
{
    SharedPrinting printing{matrix, digits, bestNumberListForm(),
                            longestValuesText(matrix.n(), digits)};
    const std::size_t windowBytes = printing.slot * WINDOW_ROWS;
    const FreshPages pages = takeFreshPages(2 * windowBytes);
    std::array<WindowText, 2> windows;
    windows[0].text = static_cast<char*>(pages.get());
    windows[1].text = windows[0].text + windowBytes;
    const int rows = printing.rows();
    // No earlier text can go out meanwhile, so the first window is simply waited for.
    printing.start(team, 0, windows[0]);
    team.finish();
    for (int first = 0, w = 0; first < rows; first += WINDOW_ROWS, w ^= 1) {
        const int next = first + WINDOW_ROWS;
        if (next < rows)
            printing.start(team, next, windows[static_cast<std::size_t>(w ^ 1)]);
        writeWindow(windows[static_cast<std::size_t>(w)], printing.slot,
                    std::min(WINDOW_ROWS, rows - first), out);
        // The next turn writes the window formed here and hands the buffer just written back to
        // the team, so neither may still be in use. The last turn has started nothing new.
        team.finish();
    }
}

} // namespace

void printMatrix(const Matrix& matrix, std::FILE* out, int digits, Engine& threads)
{
    WorkerTeam* const team = teamFor(&threads, matrix.n());
    if (team != nullptr)
        printShared(matrix, out, digits, *team);
    else
        printMatrix(matrix, out, digits);
}

} // namespace itersolve
