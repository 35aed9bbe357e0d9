// A mutation that keeps a Matrix Market file's form (its banner, comments, size line and entries,
// the count of entries kept to the size line), and a dominant diagonal for a coordinate file.
// Mutations of single bytes mostly break the size line or the count and stop at the reader's
// first diagnostic; these keep the file loading, so that the solver, the analysis and the
// large systems' paths are reached as often as the reader's.
#pragma once

#include "system_shape.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace market_shape {

using Words = std::vector<std::string>;

struct Market {
    Words banner;   // %%MatrixMarket matrix coordinate real general
    Words comments; // whole lines, each beginning with '%'
    Words size;     // rows, columns and, for a coordinate file, the count of entries
    std::vector<Words> entries;
};

inline bool isMarket(const std::string& text) { return text.starts_with("%%MatrixMarket"); }

inline Words wordsOf(const std::string& line)
{
    Words words;
    std::istringstream in(line);
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

inline Market parsed(const std::string& text)
{
    Market market;
    std::istringstream lines(text);
    std::string line;
    std::getline(lines, line);
    market.banner = wordsOf(line);
    while (std::getline(lines, line)) {
        if (line.starts_with("%") && market.size.empty())
            market.comments.push_back(line);
        else if (const Words words = wordsOf(line); words.empty())
            continue;
        else if (market.size.empty())
            market.size = words;
        else
            market.entries.push_back(words);
    }
    return market;
}

inline std::string lineOf(const Words& words)
{
    std::string line;
    for (const std::string& word : words)
        line += (line.empty() ? "" : " ") + word;
    return line + "\n";
}

inline std::string textOf(const Market& market)
{
    std::string text = lineOf(market.banner);
    for (const std::string& comment : market.comments)
        text += comment + "\n";
    if (!market.size.empty())
        text += lineOf(market.size);
    for (const Words& entry : market.entries)
        text += lineOf(entry);
    return text;
}

inline bool isCoordinate(const Market& market)
{
    return market.banner.size() >= 3 && market.banner[2] == "coordinate" && market.size.size() == 3;
}

// The count of rows, 0 where the size line holds none.
inline long rowsOf(const Market& market)
{
    return market.size.empty() ? 0 : std::strtol(market.size[0].c_str(), nullptr, 10);
}

inline void countEntries(Market& market)
{
    if (isCoordinate(market))
        market.size[2] = std::to_string(market.entries.size());
}

inline std::string indexText(std::mt19937_64& random, long n)
{
    if (random() % 16 == 0) // out of range, or not a whole number
        return std::vector<std::string>{"0", std::to_string(n + 1), "-1", "1.5", "x"}[random() % 5];
    return std::to_string(
        1 + static_cast<long>(random() % static_cast<std::uint64_t>(std::max(n, 1L))));
}

// Replaces a banner word by another that the reader knows, or by one it does not.
inline void changeBanner(Market& market, std::mt19937_64& random)
{
    static const std::vector<Words> choices = {
        {"%%MatrixMarket", "%%matrixmarket", "%%MatrixMarket!"},
        {"matrix", "vector", "MATRIX"},
        {"coordinate", "array", "Coordinate"},
        {"real", "integer", "pattern", "complex", "double"},
        {"general", "symmetric", "skew-symmetric", "hermitian", "Symmetric"}};
    market.banner.resize(choices.size(), "general");
    const std::size_t at = random() % choices.size();
    market.banner[at] = choices[at][random() % choices[at].size()];
}

// Twice the equations: the entries again, below and to the right of the first ones.
inline void doubled(Market& market)
{
    const long n = rowsOf(market);
    if (!isCoordinate(market) || n < 1 || n > 2000)
        return;
    const std::size_t count = market.entries.size();
    for (std::size_t e = 0; e < count; ++e) {
        Words entry = market.entries[e];
        for (std::size_t i = 0; i < 2 && i < entry.size(); ++i) {
            // An index past a long's range (strtol's LONG_MAX) stays as the file wrote it.
            const long index = std::strtol(entry[i].c_str(), nullptr, 10);
            if (index <= std::numeric_limits<long>::max() - n)
                entry[i] = std::to_string(index + n);
        }
        market.entries.push_back(entry);
    }
    market.size[0] = market.size[1] = std::to_string(2 * n);
    countEntries(market);
}

inline std::string mutated(const std::string& text, unsigned seed)
{
    std::mt19937_64 random(seed);
    Market market = parsed(text);
    const long n = rowsOf(market);
    const unsigned action = random() % 16;
    if (action < 6 && !market.entries.empty()) { // a value
        Words& entry = market.entries[random() % market.entries.size()];
        entry.back() = system_shape::numberText(random);
    } else if (action < 8 && !market.entries.empty()) { // an index
        Words& entry = market.entries[random() % market.entries.size()];
        entry[random() % std::min<std::size_t>(2, entry.size())] = indexText(random, n);
    } else if (action < 10) { // one entry more
        market.entries.push_back(
            {indexText(random, n), indexText(random, n), system_shape::numberText(random)});
        countEntries(market);
    } else if (action < 11 && !market.entries.empty()) { // one entry fewer
        market.entries.erase(market.entries.begin() +
                             static_cast<std::ptrdiff_t>(random() % market.entries.size()));
        countEntries(market);
    } else if (action < 12) {
        changeBanner(market, random);
    } else if (action < 13 && !market.size.empty()) { // a size that the entries do not fit
        market.size[random() % market.size.size()] =
            std::vector<std::string>{"0",
                                     "-1",
                                     "1",
                                     "99999999999",
                                     "4294967296",
                                     "1e3",
                                     std::to_string(n + 1)}[random() % 7];
    } else if (action < 14) { // one equation more, on the diagonal
        if (isCoordinate(market) && n >= 0) {
            market.size[0] = market.size[1] = std::to_string(n + 1);
            market.entries.push_back(
                {std::to_string(n + 1), std::to_string(n + 1), system_shape::numberText(random)});
            countEntries(market);
        }
    } else if (action < 15) {
        doubled(market);
    } else if (!market.comments.empty() || random() % 2 == 0) { // a comment line, or none
        if (market.comments.empty())
            market.comments.push_back("% a comment");
        else
            market.comments.pop_back();
    }
    return textOf(market);
}

// Whether `word` is a whole number from 1 to n.
inline long indexOf(const std::string& word, long n)
{
    char* end = nullptr;
    const long index = std::strtol(word.c_str(), &end, 10);
    return *end == '\0' && index >= 1 && index <= n ? index : 0;
}

// A coordinate file of real or integer values, general or symmetric, with every value that is
// not finite or nearly overflows replaced by 1 and each row's diagonal value one larger than
// twice the rest of its row: Jacobi and Gauss-Seidel then converge. Any other text stays.
inline std::string dominant(const std::string& text)
{
    Market market = parsed(text);
    const long n = rowsOf(market);
    if (!isCoordinate(market) || market.banner.size() < 5 || n < 1 || n > 100000 ||
        market.size[1] != market.size[0] ||
        (market.banner[3] != "real" && market.banner[3] != "integer") ||
        (market.banner[4] != "general" && market.banner[4] != "symmetric"))
        return text;
    const bool symmetric = market.banner[4] == "symmetric";
    std::vector<double> sums(static_cast<std::size_t>(n), 1);
    std::vector<Words> offDiagonal;
    for (Words& entry : market.entries) {
        if (entry.size() != 3)
            return text;
        const long row = indexOf(entry[0], n);
        const long column = indexOf(entry[1], n);
        if (row == 0 || column == 0)
            return text;
        if (row == column)
            continue;
        double value = std::strtod(entry[2].c_str(), nullptr);
        if (!(std::fabs(value) < 1e100)) {
            entry[2] = "1";
            value = 1;
        }
        sums[static_cast<std::size_t>(row - 1)] += std::fabs(value);
        if (symmetric)
            sums[static_cast<std::size_t>(column - 1)] += std::fabs(value);
        offDiagonal.push_back(entry);
    }
    market.entries = offDiagonal;
    for (long k = 1; k <= n; ++k) {
        // Whole numbers, so that an integer file stays one.
        const double diagonal = std::ceil(2 * sums[static_cast<std::size_t>(k - 1)]);
        if (!std::isfinite(diagonal))
            return text;
        char value[64];
        std::snprintf(value, sizeof value, "%.17g", diagonal);
        market.entries.push_back({std::to_string(k), std::to_string(k), value});
    }
    countEntries(market);
    return textOf(market);
}

} // namespace market_shape
