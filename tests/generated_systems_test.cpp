// Generated systems of every size, both layouts and both methods, run by the real binary:
// iterates that converge, overflow or hit 0/0. On their own these runs check that every run
// ends with a result or with the solver's failure; with a counterpart build (another processor,
// see support/run_binary.h) they compare the two builds' bytes.
#include "operators/sweep_terms.h"
#include "reading/system_file.h"
#include "reference/reference_forms.h"
#include "solver/iterative_solver.h"
#include "support/run_binary.h"
#include "support/streams.h"

#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace itersolve;

namespace {

enum class Kind {
    DOMINANT, // converges
    WEAK,     // diverges until the values overflow, or runs into the limit
    ZERO_ROW, // a row of zeros: 0/0 gives the processor's own nan
    SPECIALS, // infinities and nans among the values
};

struct Generated {
    int n;
    Kind kind;
    bool withGuess;
    int seed;
};

void PrintTo(const Generated& c, std::ostream* os)
{
    *os << "n" << c.n << "_kind" << static_cast<int>(c.kind) << (c.withGuess ? "_guess" : "")
        << "_seed" << c.seed;
}

std::string number(std::mt19937_64& random, Kind kind)
{
    if (kind == Kind::SPECIALS && random() % 8 == 0) {
        static const char* specials[] = {"inf", "-inf", "nan", "-nan", "0", "-0", "1e308"};
        return specials[random() % std::size(specials)];
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.17g",
                  std::uniform_real_distribution<double>(-10.0, 10.0)(random));
    return text;
}

std::string systemText(const Generated& c)
{
    std::mt19937_64 random(static_cast<unsigned>(c.seed * 1000 + c.n));
    std::string text;
    const int columns = c.n + 1 + c.withGuess;
    for (int k = 0; k < c.n; ++k) {
        for (int j = 0; j < columns; ++j) {
            const bool dominantDiagonal = j == k && c.kind == Kind::DOMINANT;
            const bool zeroRow = k == 0 && j <= c.n && c.kind == Kind::ZERO_ROW; // with b(0)
            const std::string value = number(random, c.kind);
            text += dominantDiagonal ? std::to_string(20 * c.n)
                    : zeroRow        ? std::string(1, '0')
                                     : value;
            text += j + 1 < columns ? ' ' : '\n';
        }
    }
    return text;
}

// The run ends with its closing line, and with the result and status 0 or with the solver's
// failure and status 100.
void expectAResultOrTheSolversFailure(const RunResult& run)
{
    const std::string closing = "\nReturning with code " + std::to_string(run.status) + "\n";
    ASSERT_GE(run.out.size(), closing.size());
    EXPECT_EQ(run.out.substr(run.out.size() - closing.size()), closing);
    if (run.status == 0)
        EXPECT_EQ(run.err, "");
    else
        EXPECT_EQ(run.status, 100);
    EXPECT_EQ(run.out.find("Result:") != std::string::npos, run.status == 0);
}

std::string nameOf(const testing::TestParamInfo<Generated>& info)
{
    std::ostringstream name;
    PrintTo(info.param, &name);
    return name.str();
}

class GeneratedSystems : public testing::TestWithParam<Generated> {};

TEST_P(GeneratedSystems, EndWithAResultOrTheSolversFailure)
{
    const Generated& c = GetParam();
    const TempFile system(systemText(c));
    const char* precisions[] = {"1e-9", "0", "nan", "-1"};
    const std::string input =
        std::to_string(c.seed % 2) + "\n" + precisions[(c.seed + c.n) % 4] + "\n";
    const RunResult run = runItersolve({system.path()}, input);
    expectAResultOrTheSolversFailure(run);
}

// The words of the plain layout's text, line by line.
std::vector<std::vector<std::string>> wordsOf(const std::string& text)
{
    std::vector<std::vector<std::string>> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        std::istringstream words(line);
        lines.emplace_back();
        for (std::string word; words >> word;)
            lines.back().push_back(word);
    }
    return lines;
}

// The same system as a Matrix Market matrix (every entry but the zeros written "0", or, for odd
// seeds, the whole array), its right side and its guess one number a line.
struct MarketFiles {
    std::string matrix;
    std::string rhs;
    std::string guess;
};

MarketFiles marketFilesOf(const Generated& c)
{
    const std::vector<std::vector<std::string>> rows = wordsOf(systemText(c));
    const bool array = c.seed % 2 == 1;
    std::string entries;
    int count = 0;
    MarketFiles files;
    for (int j = 0; j < c.n; ++j)
        for (int k = 0; k < c.n; ++k)
            if (array)
                entries += rows[k][j] + "\n";
            else if (rows[k][j] != "0" && ++count)
                entries +=
                    std::to_string(k + 1) + " " + std::to_string(j + 1) + " " + rows[k][j] + "\n";
    const std::string n = std::to_string(c.n);
    files.matrix = array ? "%%MatrixMarket matrix array real general\n" + n + " " + n + "\n"
                         : "%%MatrixMarket matrix coordinate real general\n% generated\n" + n +
                               " " + n + " " + std::to_string(count) + "\n";
    files.matrix += entries;
    for (int k = 0; k < c.n; ++k) {
        files.rhs += rows[k][c.n] + "\n";
        files.guess += (c.withGuess ? rows[k][c.n + 1] : "0") + "\n";
    }
    return files;
}

class MarketSystems : public testing::TestWithParam<Generated> {};

// The same systems from Matrix Market files: the same bytes on standard output, but for the plain
// layout's notice of its guess column.
TEST_P(MarketSystems, GiveThePlainLayoutsBytes)
{
    const Generated& c = GetParam();
    const TempFile plain(systemText(c));
    const MarketFiles files = marketFilesOf(c);
    const TempFile matrix(files.matrix, ".mtx");
    const TempFile rhs(files.rhs);
    const TempFile guess(files.guess);
    const char* methods[] = {"jacobi", "gauss-seidel", "sor"};
    const std::vector<std::string> options = {std::string("--method=") + methods[c.seed % 3],
                                              "--omega=1.25", "--precision=1e-9"};
    std::vector<std::string> plainRun = options;
    if (c.seed % 3 != 2)
        plainRun.erase(plainRun.begin() + 1);
    std::vector<std::string> marketRun = plainRun;
    plainRun.push_back(plain.path());
    marketRun.insert(marketRun.end(),
                     {"--rhs=" + rhs.path(), "--guess=" + guess.path(), matrix.path()});
    RunResult expected = runItersolve(plainRun, "");
    const std::string notice = "Optional parameters are being used\n";
    if (c.withGuess && expected.out.starts_with(notice))
        expected.out.erase(0, notice.size());
    const RunResult run = runItersolve(marketRun, "");
    EXPECT_EQ(run.out, expected.out);
    EXPECT_EQ(run.err, expected.err);
    EXPECT_EQ(run.status, expected.status);
    EXPECT_NE(run.status, 2) << run.err;
}

class OverRelaxedSystems : public testing::TestWithParam<Generated> {};

// The same systems by over-relaxation, at factors below, at and above 1, run by the real binary:
// the same ends; with a counterpart build, the same bytes.
TEST_P(OverRelaxedSystems, EndWithAResultOrTheSolversFailure)
{
    const Generated& c = GetParam();
    const TempFile system(systemText(c));
    const char* omegas[] = {"0.5", "1", "1.5", "1.9"};
    const char* precisions[] = {"1e-9", "0", "1e-3", "inf"};
    const RunResult run =
        runItersolve({"--method=sor", std::string("--omega=") + omegas[c.seed % 4],
                      std::string("--precision=") + precisions[(c.seed + c.n) % 4], system.path()},
                     "");
    expectAResultOrTheSolversFailure(run);
}

class KrylovSystems : public testing::TestWithParam<Generated> {};

// The same systems by BiCGStab, plain and preconditioned, every digit written: each run ends with
// a result or the solver's failure (a breakdown where a figure turns out not finite); with a
// counterpart build, the same bytes.
TEST_P(KrylovSystems, EndWithAResultOrTheSolversFailure)
{
    const Generated& c = GetParam();
    const TempFile system(systemText(c));
    const std::vector<std::string> preconditioners[] = {
        {"--precondition=none"},
        {"--precondition=jacobi"},
        {"--precondition=weighted-jacobi", "--weight=0.7"},
        {"--precondition=ssor", "--omega=1.3"}};
    const char* precisions[] = {"1e-9", "0", "1e-3", "inf"};
    std::vector<std::string> words = {"--method=bicgstab", "--digits=17",
                                      std::string("--precision=") + precisions[(c.seed + c.n) % 4]};
    const std::vector<std::string>& preconditioner = preconditioners[c.seed % 4];
    words.insert(words.end(), preconditioner.begin(), preconditioner.end());
    words.push_back(system.path());
    const RunResult run = runItersolve(words, "");
    expectAResultOrTheSolversFailure(run);
}

class AnalysedSystems : public testing::TestWithParam<Generated> {};

// The same systems analysed, every digit written: the analysis always ends with status 0 and
// says every finding; with a counterpart build, the same bytes.
TEST_P(AnalysedSystems, SayEveryFindingWithEveryDigit)
{
    const TempFile system(systemText(GetParam()));
    const RunResult run = runItersolve({"--analyze", "--quiet", "--digits=17", system.path()}, "");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.out.starts_with("Analysis:\nEntries not finite: ")) << run.out;
    EXPECT_EQ(run.err, "");
}

std::vector<Generated> generatedSystems()
{
    std::vector<Generated> systems;
    const int sizes[] = {1, 2, 3, 4, 7, 8, 9, 15, 16, 17, 24, 31, 33, 64, 100};
    const Kind kinds[] = {Kind::DOMINANT, Kind::WEAK, Kind::ZERO_ROW, Kind::SPECIALS};
    for (int n : sizes)
        for (Kind kind : kinds)
            for (int seed = 0; seed < 4; ++seed)
                systems.push_back({n, kind, seed % 3 == 1, seed});
    for (Kind kind : kinds) // the largest systems, in both layouts and with both methods
        for (int seed = 0; seed < 2; ++seed) {
            systems.push_back({501, kind, false, seed});
            systems.push_back({500, kind, true, seed});
        }
    return systems;
}

INSTANTIATE_TEST_SUITE_P(BothLayouts, OverRelaxedSystems, testing::ValuesIn(generatedSystems()),
                         nameOf);

INSTANTIATE_TEST_SUITE_P(BothFormats, MarketSystems, testing::ValuesIn(generatedSystems()), nameOf);

INSTANTIATE_TEST_SUITE_P(BothLayouts, KrylovSystems, testing::ValuesIn(generatedSystems()), nameOf);

// Up to 64 equations, decomposed whole: a few seconds each for the emulated processors.
std::vector<Generated> analysedSystems()
{
    std::vector<Generated> systems;
    for (const Generated& c : generatedSystems())
        if (c.n <= 64)
            systems.push_back(c);
    return systems;
}

INSTANTIATE_TEST_SUITE_P(BothLayouts, AnalysedSystems, testing::ValuesIn(analysedSystems()),
                         nameOf);

INSTANTIATE_TEST_SUITE_P(BothLayoutsAndMethods, GeneratedSystems,
                         testing::ValuesIn(generatedSystems()), [](const auto& info) {
                             std::ostringstream name;
                             PrintTo(info.param, &name);
                             return name.str();
                         });

// printf's "%.16e, " for every value, the text that --digits=17 must write.
std::string seventeenDigits(const Vector& values)
{
    std::string line;
    for (const double value : values.data) {
        char text[40];
        std::snprintf(text, sizeof text, "%.16e, ", value);
        line += text;
    }
    return line + "\n";
}

// The whole standard output of a run with --digits=17, worked out with the plain forms: the
// file read as fscanf reads it, the plain sweeps, one printf per value.
std::string plainRunWithSeventeenDigits(const std::string& path, Method method, double e)
{
    Matrix A;
    Vector b;
    Vector x;
    std::FILE* const quiet = std::fopen("/dev/null", "w");
    const bool loaded = load(path.c_str(), A, b, x, Console{stdin, quiet, quiet});
    std::fclose(quiet);
    EXPECT_TRUE(loaded);
    std::string out = A.n() + 2 == static_cast<int>(A.data[0].size())
                          ? "Optional parameters are being used\n"
                          : "";
    out += "Data successfully loaded\nMatrix A:\n";
    for (const Row& row : A.data)
        out += seventeenDigits(Vector{std::vector<double>(row.begin(), row.begin() + A.n())});
    out += "Vector b:\n" + seventeenDigits(b) + "Vector x:\n" + seventeenDigits(x);
    Vector prev = x;
    double delta = 0;
    int sweeps = 0;
    do {
        Vector cur{std::vector<double>(prev.data.size())};
        if (method == Method::GAUSS_SEIDEL)
            referenceSweepGaussSeidel(A, b, prev, cur);
        else
            referenceSweepJacobi(A, b, prev, cur);
        delta = largestChange(prev, cur);
        out += seventeenDigits(cur);
        prev = std::move(cur);
    } while (++sweeps < MAX_SWEEPS && delta > e);
    bool finite = true;
    for (const double value : prev.data)
        finite = finite && std::isfinite(value);
    const bool result = finite && !(delta > e);
    if (result)
        out += "Result:\n" + seventeenDigits(prev);
    return out + "\nReturning with code " + (result ? "0" : "100") + "\n";
}

class SeventeenDigits : public testing::TestWithParam<Generated> {};

// Every number the program writes with --digits=17 reads back as the very double the plain
// forms compute: the shown system, every iterate and the result.
TEST_P(SeventeenDigits, WriteThePlainFormsDoubles)
{
    const Generated& c = GetParam();
    const TempFile system(systemText(c));
    const Method method = c.seed % 2 ? Method::GAUSS_SEIDEL : Method::JACOBI;
    const RunResult run = runItersolve({"--digits=17", "--method=" + std::to_string(c.seed % 2),
                                        "--precision=1e-9", system.path()},
                                       "");
    EXPECT_EQ(run.out, plainRunWithSeventeenDigits(system.path(), method, 1e-9));
}

std::vector<Generated> largestSystems()
{
    std::vector<Generated> systems;
    for (Kind kind : {Kind::DOMINANT, Kind::SPECIALS})
        for (int seed = 0; seed < 2; ++seed) {
            systems.push_back({501, kind, false, seed});
            systems.push_back({500, kind, true, seed});
        }
    return systems;
}

INSTANTIATE_TEST_SUITE_P(LargestSystems, SeventeenDigits, testing::ValuesIn(largestSystems()),
                         nameOf);

} // namespace
