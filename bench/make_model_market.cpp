// Writes the 2-D model problem (the five-point Laplacian on an m x m grid: 4 on the diagonal,
// -1 for each neighbour) as a Matrix Market coordinate file, column by column as the public
// collections store their matrices: make_model_market M > model.mtx
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    const long m = argc > 1 ? std::atol(argv[1]) : 1000;
    if (m < 1 || m > 20000) {
        std::fprintf(stderr, "usage: make_model_market M (1 to 20000)\n");
        return 2;
    }
    const long n = m * m;
    const long entries = n + 4 * m * (m - 1);
    std::printf("%%%%MatrixMarket matrix coordinate real general\n"
                "%% the 2-D model problem on a %ld x %ld grid\n%ld %ld %ld\n",
                m, m, n, n, entries);
    for (long j = 0; j < n; ++j) {
        const long gridRow = j / m;
        const long gridColumn = j % m;
        // The rows of column j in order: the one above, the one left, the diagonal, right, below.
        if (gridRow > 0)
            std::printf("%ld %ld -1\n", j - m + 1, j + 1);
        if (gridColumn > 0)
            std::printf("%ld %ld -1\n", j, j + 1);
        std::printf("%ld %ld 4\n", j + 1, j + 1);
        if (gridColumn < m - 1)
            std::printf("%ld %ld -1\n", j + 2, j + 1);
        if (gridRow < m - 1)
            std::printf("%ld %ld -1\n", j + m + 1, j + 1);
    }
    return std::ferror(stdout) ? 1 : 0;
}
