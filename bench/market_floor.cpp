// The machine's floors for a Matrix Market run, as whole programs that farm-bench times beside
// itersolve:
//   market_floor parse FILE         reads the file and converts every number of its entries
//                                   with fast_float alone (no checks, no rows built);
//   market_floor stream FILE SWEEPS  streams the arrays of compressed sparse rows of the file's
//                                   matrix (its entries off the diagonal, their columns and the
//                                   rows' offsets), its diagonal, b and two iterates through
//                                   memory SWEEPS times, reading each once and writing one
//                                   iterate a sweep.
// Each prints a checksum, so that no work can be left out.
#include <fast_float/fast_float.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::string wholeFile(const char* path)
{
    const int fd = open(path, O_RDONLY);
    struct stat status {};
    if (fd < 0 || fstat(fd, &status) != 0)
        std::exit(1);
    std::string text(static_cast<std::size_t>(status.st_size), '\0');
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t got = read(fd, text.data() + done, text.size() - done);
        if (got <= 0)
            std::exit(1);
        done += static_cast<std::size_t>(got);
    }
    close(fd);
    return text;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

int parse(const char* path)
{
    const std::string text = wholeFile(path);
    const char* p = text.data();
    const char* const end = p + text.size();
    double sum = 0;
    long long count = 0;
    while (p < end) {
        if (*p == '%') { // a comment line, the banner among them
            const void* lineEnd = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
            p = lineEnd ? static_cast<const char*>(lineEnd) + 1 : end;
            continue;
        }
        while (p < end && isBlank(*p))
            ++p;
        if (p == end)
            break;
        double value = 0;
        const auto [next, error] = fast_float::from_chars(p, end, value);
        if (error != std::errc())
            return 1;
        sum += value;
        ++count;
        p = next;
    }
    std::printf("%lld numbers, sum %.17g\n", count, sum);
    return 0;
}

// Every 64-bit word of an array, summed in independent lanes: the reading is all the work.
std::uint64_t wordsSum(const void* data, std::size_t bytes)
{
    const auto* words = static_cast<const std::uint64_t*>(data);
    const std::size_t count = bytes / sizeof(std::uint64_t);
    std::uint64_t lanes[8] = {};
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8)
        for (int lane = 0; lane < 8; ++lane)
            lanes[lane] += words[i + lane];
    for (; i < count; ++i)
        lanes[0] += words[i];
    std::uint64_t sum = 0;
    for (const std::uint64_t lane : lanes)
        sum += lane;
    return sum;
}

template <typename T> std::uint64_t arraySum(const std::vector<T>& values)
{
    return wordsSum(values.data(), values.size() * sizeof(T));
}

int stream(const char* path, int sweeps)
{
    long long rows = 0;
    long long columns = 0;
    long long entries = 0;
    std::FILE* file = std::fopen(path, "r");
    char line[256];
    while (file && std::fgets(line, sizeof line, file))
        if (line[0] != '%' && std::sscanf(line, "%lld %lld %lld", &rows, &columns, &entries) == 3)
            break;
    const auto n = static_cast<std::size_t>(rows);
    const auto offDiagonal = static_cast<std::size_t>(entries - rows);
    std::vector<double> value(offDiagonal, 1.0);
    std::vector<std::uint32_t> column(offDiagonal, 1);
    std::vector<std::size_t> rowStart(n + 1, 1);
    std::vector<double> diagonal(n, 4.0);
    std::vector<double> b(n, 1.0);
    std::vector<double> prev(n, 0.5);
    std::vector<double> cur(n, 0.0);
    std::uint64_t sum = 0;
    for (int s = 0; s < sweeps; ++s) {
        sum += arraySum(value) + arraySum(column) + arraySum(rowStart) + arraySum(diagonal);
        for (std::size_t k = 0; k < n; ++k)
            cur[k] = b[k] + prev[k];
        sum += static_cast<std::uint64_t>(cur[static_cast<std::size_t>(s) % n]);
        prev.swap(cur);
    }
    std::printf("%d sweeps, sum %llu\n", sweeps, static_cast<unsigned long long>(sum));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "parse") == 0)
        return parse(argv[2]);
    if (argc == 4 && std::strcmp(argv[1], "stream") == 0)
        return stream(argv[2], std::atoi(argv[3]));
    std::fprintf(stderr, "usage: market_floor parse FILE | market_floor stream FILE SWEEPS\n");
    return 2;
}
