// A large system's rows read by a team against the line-by-line reader: the same records, the
// same diagnostics and the same notices, for files whose lines are all usual and for files
// where the first unusual line comes at the first row, amid the blocks or at the last row.
#include "platform/engine.h"
#include "reading/system_file.h"
#include "support/case_names.h"
#include "support/streams.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace itersolve;

namespace {

// A value in one of the shapes a file holds: "%.16e", a short decimal, an integer, a negative
// zero, now and then one of the special words or a hexadecimal number, which no usual line has.
std::string valueText(std::mt19937_64& random, bool specials)
{
    const std::uint64_t pick = random() % 100;
    char text[64];
    const double value = std::uniform_real_distribution<double>(-1e3, 1e3)(random);
    if (specials && pick == 0)
        return random() % 2 ? "nan" : "-inf";
    if (specials && pick == 1)
        return "0x1.8p3";
    if (pick < 60)
        std::snprintf(text, sizeof text, "%.16e", value);
    else if (pick < 80)
        std::snprintf(text, sizeof text, "%.3f", value);
    else if (pick < 95)
        std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
    else
        return "-0";
    return text;
}

// Rows of `width` values each, one line a row.
std::vector<std::string> rowsOf(int rows, int width, bool specials, std::uint64_t seed)
{
    std::mt19937_64 random(seed);
    std::vector<std::string> lines;
    for (int i = 0; i < rows; ++i) {
        std::string line;
        for (int j = 0; j < width; ++j)
            line += (j == 0 ? "" : " ") + valueText(random, specials);
        lines.push_back(line);
    }
    return lines;
}

std::string joined(const std::vector<std::string>& lines, const std::string& feed = "\n")
{
    std::string text;
    for (const std::string& line : lines)
        text += line + feed;
    return text;
}

// A file's text is made when its test runs, not when the tests are listed: listing them must
// stay quick under an emulator.
struct SharedRowsCase {
    std::string name;
    std::function<std::string()> text;
};

void PrintTo(const SharedRowsCase& c, std::ostream* os) { *os << c.name; }

// The system of n equations with b, and what one of its lines becomes in each case.
std::vector<SharedRowsCase> sharedRowsCases()
{
    std::vector<SharedRowsCase> cases;
    const auto add = [&](std::string name, std::function<std::string()> text) {
        cases.push_back({std::move(name), std::move(text)});
    };
    for (const int n : {255, 256, 300, 501})
        add("Usual" + std::to_string(n), [n] { return joined(rowsOf(n, n + 1, false, n)); });
    add("SpecialWordsAndHexadecimal", [] { return joined(rowsOf(400, 401, true, 7)); });
    add("InitialGuessLayout", [] { return joined(rowsOf(300, 302, false, 8)); });
    add("TrailingLinesAfterTheSystem",
        [] { return joined(rowsOf(300, 301, false, 9)) + "1 2 3\nwords\n"; });
    add("NoFinalLineFeed", [] {
        std::string text = joined(rowsOf(300, 301, false, 10));
        text.pop_back();
        return text;
    });
    add("CarriageReturns", [] { return joined(rowsOf(300, 301, false, 11), "\r\n"); });
    add("AllSeventeenDigits", [] {
        std::mt19937_64 random(12);
        std::vector<std::string> lines;
        for (int i = 0; i < 501; ++i) {
            std::string line;
            for (int j = 0; j < 502; ++j) {
                char text[32];
                std::snprintf(text, sizeof text, "%.16e",
                              std::uniform_real_distribution<double>(-1, 1)(random));
                line += (j == 0 ? "" : " ") + std::string(text);
            }
            lines.push_back(line);
        }
        return joined(lines);
    });
    // Each change at the first row the team reads, at one amid its blocks, and at the last.
    const struct {
        const char* name;
        std::string (*change)(const std::string& line);
    } changes[] = {
        {"TwoBlanks", [](const std::string& line) { return "1  " + line.substr(2); }},
        {"ATab", [](const std::string& line) { return "7\t" + line; }},
        {"Commas",
         [](const std::string& line) { return "1,2," + line.substr(line.find(' ') + 1); }},
        {"ShortLine", [](const std::string& line) { return line.substr(0, line.rfind(' ')); }},
        {"LongLine", [](const std::string& line) { return line + " 4"; }},
        {"NoNumber", [](const std::string& line) { return "x " + line; }},
        {"BlankLine", [](const std::string&) { return std::string(); }},
        {"TrailingBlank", [](const std::string& line) { return line + " "; }},
        {"LongerThanABlockCarries",
         [](const std::string& line) { return std::string(70000, '0') + line; }},
        {"LongerThanABlock",
         [](const std::string& line) { return std::string(200000, '0') + line; }},
    };
    for (const auto& change : changes)
        for (const int row : {1, 137, 299})
            add(std::string(change.name) + "AtRow" + std::to_string(row), [row,
                                                                           change = change.change] {
                std::vector<std::string> lines = rowsOf(300, 301, false, 13 + row);
                lines[static_cast<std::size_t>(row)] = change(lines[static_cast<std::size_t>(row)]);
                return joined(lines);
            });
    return cases;
}

struct Loaded {
    bool ok;
    Matrix A;
    Vector b;
    Vector x;
    std::string out;
    std::string err;
};

Loaded loadedFrom(const std::string& path, Engine* threads)
{
    const std::unique_ptr<std::FILE, decltype(&std::fclose)> file(std::fopen(path.c_str(), "r"),
                                                                  &std::fclose);
    FileText text{file.get()};
    CapturedConsole captured;
    Loaded loaded{};
    loaded.ok =
        loadFrom(text, "system.txt", loaded.A, loaded.b, loaded.x, captured.console(), threads);
    loaded.out = captured.out.text();
    loaded.err = captured.err.text();
    return loaded;
}

bool sameBits(const std::vector<double>& a, const std::vector<double>& b)
{
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

class SharedRows : public testing::TestWithParam<SharedRowsCase> {};

TEST_P(SharedRows, SameRecordsAndWordsAsLineByLine)
{
    const TempFile file(GetParam().text());
    const Loaded alone = loadedFrom(file.path(), nullptr);
    Engine threads(3);
    const Loaded shared = loadedFrom(file.path(), &threads);
    ASSERT_EQ(shared.ok, alone.ok);
    EXPECT_EQ(shared.out, alone.out);
    EXPECT_EQ(shared.err, alone.err);
    ASSERT_EQ(shared.A.data.size(), alone.A.data.size());
    for (std::size_t i = 0; i < alone.A.data.size(); ++i)
        ASSERT_TRUE(sameBits({shared.A.data[i].begin(), shared.A.data[i].end()},
                             {alone.A.data[i].begin(), alone.A.data[i].end()}))
            << "row " << i;
    EXPECT_TRUE(sameBits(shared.b.data, alone.b.data));
    EXPECT_TRUE(sameBits(shared.x.data, alone.x.data));
}

INSTANTIATE_TEST_SUITE_P(Files, SharedRows, testing::ValuesIn(sharedRowsCases()),
                         case_names::byName);

} // namespace
