// The program's hot paths beside their straightforward forms, so that every figure is a ratio
// taken in one run: reading the largest system file, one sweep of each method at n = 501, and
// printing one iterate of 501 values.
#include "operators/gauss_seidel_sweep.h"
#include "operators/jacobi_sweep.h"
#include "reading/system_file.h"
#include "reference/reference_forms.h"
#include "solver/iterative_solver.h"
#include "support/streams.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

using namespace itersolve;

namespace {

constexpr int N = 501;

// A diagonally dominant system of n rows of `columns` values each (A, b and an initial guess when
// there are n + 2), each with 17 significant digits.
std::string systemText(int n, int columns)
{
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    std::string text;
    char buffer[32];
    for (int k = 0; k < n; ++k) {
        for (int j = 0; j < columns; ++j) {
            const double a = j == k ? 2.0 * n : value(random);
            std::snprintf(buffer, sizeof buffer, "%.16e%c", a, j + 1 < columns ? ' ' : '\n');
            text += buffer;
        }
    }
    return text;
}

// The largest file with an initial guess: 500 rows of 502 values, about 5 MB.
const TempFile& largestFile()
{
    static const TempFile file(systemText(500, 502));
    return file;
}

void BM_LoadLargest(benchmark::State& state)
{
    CapturedConsole captured;
    for (auto _ : state) {
        Matrix A;
        Vector b, x;
        benchmark::DoNotOptimize(load(largestFile().path().c_str(), A, b, x, captured.console()));
    }
}

// Only the reading of every line, in the program's form and with fscanf, on the same file.
template <bool reference> void BM_ReadLines(benchmark::State& state)
{
    std::vector<double> line(FIRST_LINE_CAPACITY);
    for (auto _ : state) {
        std::FILE* file = std::fopen(largestFile().path().c_str(), "r");
        FileText text{file};
        int lines = 0;
        while ((reference ? referenceReadMatrixLine(file, line) : readMatrixLine(text, line))
                   .outcome == LineOutcome::VALUES)
            ++lines;
        std::fclose(file);
        benchmark::DoNotOptimize(lines);
    }
}

struct SweepData {
    Matrix A;
    Vector b;
    Vector prev;
    Vector cur;
};

const SweepData& sweepData()
{
    static const SweepData data = [] {
        SweepData d;
        std::mt19937_64 random(11);
        std::uniform_real_distribution<double> value(-1.0, 1.0);
        createMatrixRows(d.A, N);
        for (int k = 0; k < N; ++k) {
            d.A.data[k].resize(N + 1);
            for (int j = 0; j < N; ++j)
                d.A.data[k][j] = j == k ? 2.0 * N : value(random);
        }
        initVector(d.b, N);
        initVector(d.prev, N);
        for (int k = 0; k < N; ++k) {
            d.b.data[k] = value(random);
            d.prev.data[k] = value(random);
        }
        initVector(d.cur, N);
        return d;
    }();
    return data;
}

template <auto sweep> void BM_Sweep(benchmark::State& state)
{
    const SweepData& d = sweepData();
    Vector cur = d.cur;
    for (auto _ : state) {
        sweep(d.A, d.b, d.prev, cur);
        benchmark::DoNotOptimize(cur.data.data());
        benchmark::ClobberMemory();
    }
}

// The program's Jacobi sweep in one form, forced; the matrix is copied into the form's layout
// once, outside the timing, as the program does before its first sweep.
void BM_JacobiSweepForm(benchmark::State& state, JacobiForm form)
{
    const SweepData& d = sweepData();
    const JacobiPlan plan = planJacobi(d.A, form);
    Vector cur = d.cur;
    for (auto _ : state) {
        sweepJacobi(plan, d.A, d.b, d.prev, cur);
        benchmark::DoNotOptimize(cur.data.data());
        benchmark::ClobberMemory();
    }
}

// What no Gauss-Seidel sweep can beat: n(n-1)/2 subtractions, each waiting for the one before,
// as row k's tail waits for row k-1's value.
void BM_GaussSeidelChainBound(benchmark::State& state)
{
    const SweepData& d = sweepData();
    const double* y = d.prev.data.data();
    for (auto _ : state) {
        double value = 1.0;
        for (int k = 0; k < N; ++k)
            for (int j = k + 1; j < N; ++j)
                value = value - y[j];
        benchmark::DoNotOptimize(value);
    }
}

template <auto print> void BM_PrintIterate(benchmark::State& state)
{
    const Vector& iterate = sweepData().prev;
    std::FILE* devNull = std::fopen("/dev/null", "w");
    for (auto _ : state)
        print(iterate, devNull);
    std::fclose(devNull);
}

void printVectorToStream(const Vector& vector, std::FILE* out) { printVector(vector, out); }

// Showing the 501×501 matrix as the program does, and with one printf per value.
template <bool reference> void BM_ShowMatrix(benchmark::State& state)
{
    const Matrix& A = sweepData().A;
    std::FILE* devNull = std::fopen("/dev/null", "w");
    for (auto _ : state) {
        if (!reference) {
            printMatrix(A, devNull);
            continue;
        }
        for (const Row& row : A.data)
            referencePrintVector(Vector{{row.begin(), row.begin() + N}}, devNull);
    }
    std::fclose(devNull);
}

} // namespace

BENCHMARK(BM_LoadLargest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadLines<false>)->Name("BM_ReadLines/program")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadLines<true>)->Name("BM_ReadLines/fscanf")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sweep<referenceSweepJacobi>)
    ->Name("BM_JacobiSweep/plain_loop")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Sweep<referenceSweepGaussSeidel>)
    ->Name("BM_GaussSeidelSweep/plain_loop")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Sweep<sweepGaussSeidel>)
    ->Name("BM_GaussSeidelSweep/program")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GaussSeidelChainBound)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PrintIterate<printVectorToStream>)
    ->Name("BM_PrintIterate/program")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PrintIterate<referencePrintVector>)
    ->Name("BM_PrintIterate/printf")
    ->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    for (const JacobiForm form : availableJacobiForms())
        benchmark::RegisterBenchmark(
            (std::string("BM_JacobiSweep/") + jacobiFormName(form)).c_str(), BM_JacobiSweepForm,
            form)
            ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_ShowMatrix/program", BM_ShowMatrix<false>)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_ShowMatrix/printf", BM_ShowMatrix<true>)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
