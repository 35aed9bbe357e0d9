#include "reading/shared_rows.h"

#include "platform/fresh_pages.h"
#include "platform/retried_io.h"
#include "reading/usual_line.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <cstring>
#include <sys/stat.h>
#include <vector>

namespace itersolve {

namespace {

// What one read asks for, and the room kept before it for the end of the block before: a line
// longer than that room is left to the line-by-line reader.
constexpr std::size_t BLOCK = std::size_t{128} << 10;
constexpr std::size_t CARRY = std::size_t{64} << 10;
constexpr std::size_t BUFFER = CARRY + BLOCK;

struct Line {
    const char* start;
    const char* end; // after its line feed
    int row;
};

// The lines of one block, each read into its row on whichever thread takes it.
struct LinesJob {
    Matrix& matrix;
    std::vector<Line> lines;
    std::atomic<int> firstUnusual{INT_MAX}; // the first of `lines` that is no usual line

    void operator()(int part)
    {
        const Line& line = lines[static_cast<std::size_t>(part)];
        Row& row = matrix.data[static_cast<std::size_t>(line.row)];
        TextCursor cursor{line.start, line.end};
        int col = 0;
        const bool usual = readUsualValues(cursor, row, col) &&
                           col == static_cast<int>(row.size()) && cursor.pos == line.end;
        if (usual)
            return;
        int seen = firstUnusual.load(std::memory_order_relaxed);
        while (part < seen && !firstUnusual.compare_exchange_weak(seen, part)) {
        }
    }
};

// One of the two buffers: its text [start, start + size) runs from a line's start on, and its
// reads land at `base` + CARRY, on a page boundary, where the kernel copies fastest.
struct Block {
    char* base;
    const char* start = nullptr;
    std::size_t size = 0;

    const char* end() const { return start + size; }
};

// The whole lines of the block, from its start, for rows up to `rows`; answers where the
// first line it did not take starts.
const char* findLines(const Block& block, int row, int rows, std::vector<Line>& lines)
{
    lines.clear();
    const char* p = block.start;
    while (row < rows) {
        const char* const feed = static_cast<const char*>(std::memchr(p, '\n', block.end() - p));
        if (feed == nullptr)
            break;
        lines.push_back(Line{p, feed + 1, row++});
        p = feed + 1;
    }
    return p;
}

// The reader of the file: its descriptor, read until the end or a failure; a failed read is
// not taken, so that the line-by-line reader meets it again where it reads on.
struct BlockSource {
    int fd;
    bool atEnd = false;
    bool failed = false;

    std::size_t readInto(char* into, std::size_t room)
    {
        if (atEnd || failed)
            return 0;
        const SystemAnswer<std::size_t> got = readRetrying(fd, into, room);
        failed = !got;
        atEnd = got && got.value == 0;
        return got ? got.value : 0;
    }
};

// Fills the block with the text [from, upTo) that the block before left, then what the file
// gives next.
void startBlock(Block& block, const char* from, const char* upTo, BlockSource& source)
{
    const auto carried = static_cast<std::size_t>(upTo - from);
    char* const read = block.base + CARRY;
    std::memmove(read - carried, from, carried);
    block.start = read - carried;
    block.size = carried + source.readInto(read, BLOCK);
}

// Hands the text [from, upTo), then the next block's if there is one, back to the line-by-line
// reader, as if it had read the file to here itself.
void handBack(FileText& text, const char* from, const char* upTo, const Block* next,
              const BlockSource& source)
{
    const auto head = static_cast<std::size_t>(upTo - from);
    const std::size_t total = head + (next != nullptr ? next->size : 0);
    if (text.bytes.size() < total)
        text.bytes.resize(total);
    std::memmove(text.bytes.data(), from, head);
    if (next != nullptr)
        std::memcpy(text.bytes.data() + head, next->start, next->size);
    text.pos = 0;
    text.end = total;
    text.atEnd = source.atEnd;
}

} // namespace

bool readsRowsWellTogether(const FileText& text)
{
    // A compressed file's text comes from its decoder, not from the descriptor.
    if (text.compressed)
        return false;
    struct stat status {};
    return fstat(fileno(text.file), &status) == 0 && S_ISREG(status.st_mode);
}

int readRowsTogether(FileText& text, Matrix& matrix, int first, int rows, Engine& engine)
{
    const char* const atHand = text.bytes.data() + text.pos;
    WorkerTeam* const shared = engine.team();
    if (shared == nullptr || text.end - text.pos > CARRY)
        return first;
    WorkerTeam& team = *shared;
    const FreshPages pages = takeFreshPages(2 * BUFFER);
    std::array<Block, 2> blocks{Block{static_cast<char*>(pages.get())},
                                Block{static_cast<char*>(pages.get()) + BUFFER}};
    BlockSource source{fileno(text.file), text.atEnd};
    startBlock(blocks[0], atHand, text.bytes.data() + text.end, source);
    LinesJob job{matrix, {}};
    int row = first;
    for (std::size_t now = 0;; now ^= 1) {
        const Block& current = blocks[now];
        Block& next = blocks[now ^ 1];
        const char* const rest = findLines(current, row, rows, job.lines);
        const int parts = static_cast<int>(job.lines.size());
        team.start(job, parts);
        // While the team reads the lines: the next block, from the rest of this one on.
        const bool goesOn = parts > 0 && row + parts < rows &&
                            static_cast<std::size_t>(current.end() - rest) <= CARRY;
        if (goesOn)
            startBlock(next, rest, current.end(), source);
        team.finish();
        const int unusual = job.firstUnusual.load(std::memory_order_relaxed);
        if (unusual != INT_MAX) {
            const Line& line = job.lines[static_cast<std::size_t>(unusual)];
            if (goesOn)
                handBack(text, line.start, rest, &next, source);
            else
                handBack(text, line.start, current.end(), nullptr, source);
            return line.row;
        }
        row += parts;
        if (!goesOn || next.end() == next.base + CARRY) { // the file gave nothing more
            handBack(text, rest, current.end(), nullptr, source);
            return row;
        }
    }
}

} // namespace itersolve
