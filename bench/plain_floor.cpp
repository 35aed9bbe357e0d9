// The machine's floor for a run of a plain system file, as a whole program that farm-bench times
// beside itersolve:
//   plain_floor SYSTEM OUTPUT SWEEPS
// reads SYSTEM's bytes through a small buffer and counts the equations on its first line, fills
// an n × n matrix of 64-bit words from the bytes (no number converted: the floor has no reading
// of its own), streams it through memory SWEEPS times (each word read once a sweep, and one
// iterate written), and copies the bytes of OUTPUT, the output of the run it stands for, to
// standard output. A checksum goes to standard error, so that no work can be left out. It is
// linked statically, so that its start costs what a process's start costs, and it takes no
// fresh memory beyond the matrix, which it asks for in huge pages: a fresh page costs more than
// its bytes on this kind of machine.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::size_t CHUNK = std::size_t{64} << 10;
constexpr std::size_t HUGE_PAGE = std::size_t{2} << 20;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

struct Matrix {
    std::uint64_t* words = nullptr;
    std::size_t n = 0;
};

// The equations: the words of the first line, less b.
std::size_t equationsOf(const char* text, std::size_t length)
{
    std::size_t words = 0;
    for (std::size_t i = 0; i < length && text[i] != '\n'; ++i)
        words += !isBlank(text[i]) && (i == 0 || isBlank(text[i - 1]));
    return words == 0 ? 0 : words - 1;
}

Matrix takeMatrix(std::size_t n)
{
    const std::size_t bytes =
        (n * n * sizeof(std::uint64_t) + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE;
    void* const pages = mmap(nullptr, bytes + HUGE_PAGE, PROT_READ | PROT_WRITE,
                             MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED)
        std::exit(1);
    const auto address = reinterpret_cast<std::uintptr_t>(pages);
    auto* const aligned =
        reinterpret_cast<std::uint64_t*>((address + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE);
    madvise(aligned, bytes, MADV_HUGEPAGE);
    return Matrix{aligned, n};
}

// Hands every chunk of the file's bytes, as read into `buffer`, to `take`.
template <typename Take> void readChunks(const char* path, char* buffer, const Take& take)
{
    const int fd = open(path, O_RDONLY);
    if (fd < 0)
        std::exit(1);
    for (;;) {
        const ssize_t got = read(fd, buffer, CHUNK);
        if (got < 0)
            std::exit(1);
        if (got == 0)
            break;
        take(static_cast<std::size_t>(got));
    }
    close(fd);
}

// The system's bytes, the matrix filled from them as they come.
Matrix readSystem(const char* path, char* buffer)
{
    Matrix matrix;
    std::size_t filled = 0; // bytes of the matrix
    readChunks(path, buffer, [&](std::size_t got) {
        if (matrix.words == nullptr) {
            matrix = takeMatrix(equationsOf(buffer, got));
            if (matrix.n == 0)
                std::exit(1);
        }
        const std::size_t room = matrix.n * matrix.n * sizeof(std::uint64_t) - filled;
        const std::size_t taken = std::min(room, got);
        std::memcpy(reinterpret_cast<char*>(matrix.words) + filled, buffer, taken);
        filled += taken;
    });
    return matrix;
}

// Every word of the matrix, summed in independent integer lanes, so that the reading is all the
// work; one iterate written.
std::uint64_t streamMatrix(const Matrix& matrix, std::vector<std::uint64_t>& x)
{
    std::uint64_t lanes[8] = {};
    for (std::size_t k = 0; k < matrix.n; ++k) {
        const std::uint64_t* row = matrix.words + k * matrix.n;
        std::size_t j = 0;
        for (; j + 8 <= matrix.n; j += 8)
            for (int lane = 0; lane < 8; ++lane)
                lanes[lane] += row[j + lane];
        for (; j < matrix.n; ++j)
            lanes[0] += row[j];
        x[k] = lanes[k % 8];
    }
    return lanes[0] + lanes[7];
}

void copyToOutput(const char* path, char* buffer)
{
    readChunks(path, buffer, [&](std::size_t got) {
        for (std::size_t done = 0; done < got;) {
            const ssize_t put = write(STDOUT_FILENO, buffer + done, got - done);
            if (put <= 0)
                std::exit(1);
            done += static_cast<std::size_t>(put);
        }
    });
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: plain_floor SYSTEM OUTPUT SWEEPS\n");
        return 2;
    }
    std::vector<char> buffer(CHUNK);
    const Matrix matrix = readSystem(argv[1], buffer.data());
    std::vector<std::uint64_t> x(matrix.n);
    std::uint64_t sum = 0;
    for (int s = 0; s < std::atoi(argv[3]); ++s)
        sum += streamMatrix(matrix, x) + x[static_cast<std::size_t>(s) % matrix.n];
    copyToOutput(argv[2], buffer.data());
    std::fprintf(stderr, "sum %llu\n", static_cast<unsigned long long>(sum));
    return 0;
}
