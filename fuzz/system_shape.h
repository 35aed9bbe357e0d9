// A mutation that keeps a system file's shape: as many rows as the layout needs for the values
// per row, every row as long as the first. Most mutations of single bytes break that shape and
// stop at the reader's first diagnostic; these keep the file loading, so that the sweeps and the
// dialogue after the load are reached as often as the reader's error paths.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace system_shape {

using Rows = std::vector<std::vector<std::string>>;

// The values of every line of `text` that has any, split at blanks, tabs, commas and line ends.
inline Rows valuesOf(const std::string& text)
{
    Rows rows;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> values;
        std::string value;
        for (const char c : line + " ") {
            if (c == ' ' || c == '\t' || c == ',' || c == '\r') {
                if (!value.empty())
                    values.push_back(value);
                value.clear();
            } else {
                value.push_back(c);
            }
        }
        if (!values.empty())
            rows.push_back(values);
    }
    return rows;
}

// The rows of numbers in `text`; none unless every row is as long as the first and their count
// fits one of the two layouts.
inline Rows rowsOf(const std::string& text)
{
    const Rows rows = valuesOf(text);
    if (rows.empty())
        return {};
    for (const auto& row : rows)
        if (row.size() != rows[0].size())
            return {};
    const std::size_t columns = rows[0].size();
    if (rows.size() + 1 != columns && rows.size() + 2 != columns)
        return {};
    return rows;
}

// A number in one of the forms the reader takes, now and then one that is not finite or lies at
// the edge of the range.
inline std::string numberText(std::mt19937_64& random)
{
    static const char* const specials[] = {
        "inf",       "-inf",   "nan",      "-nan",     "0",
        "-0",        "1e308",  "-1e308",   "4.9e-324", "2.2250738585072014e-308",
        "0x1p-1074", "1e-320", "infinity", "1."};
    const double value = std::uniform_real_distribution<double>(-100.0, 100.0)(random);
    char text[64];
    switch (random() % 8) {
    case 0:
        return specials[random() % std::size(specials)];
    case 1:
        std::snprintf(text, sizeof text, "%a", value);
        break;
    case 2:
        std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
        break;
    case 3:
        std::snprintf(text, sizeof text, "%.3f", value);
        break;
    case 4:
        std::snprintf(text, sizeof text, "%.16e", value);
        break;
    default:
        std::snprintf(text, sizeof text, "%.17g", value * 10);
    }
    return text;
}

// Whether the whole of `value` is one number to strtod, as the reader would take it.
inline bool isNumber(const std::string& value)
{
    char* end = nullptr;
    std::strtod(value.c_str(), &end);
    return !value.empty() && end == value.c_str() + value.size();
}

// `text` made into a system of the plain layout that loads: as many rows as its first line's
// values call for (at most 100), each as long as the first, every value that is not a number
// replaced by one.
inline Rows repaired(const std::string& text, std::mt19937_64& random)
{
    Rows rows = valuesOf(text);
    const std::size_t columns =
        std::clamp<std::size_t>(rows.empty() ? 2 + random() % 8 : rows[0].size(), 2, 101);
    rows.resize(columns - 1);
    for (auto& row : rows) {
        row.resize(columns);
        for (std::string& value : row)
            if (!isNumber(value))
                value = numberText(random);
    }
    return rows;
}

inline std::string textOf(const Rows& rows)
{
    std::string text;
    for (const auto& row : rows) {
        for (std::size_t j = 0; j < row.size(); ++j)
            text += (j == 0 ? "" : " ") + row[j];
        text += "\n";
    }
    return text;
}

// Replaces a value, or grows or shrinks the system by one equation (a column at a place of its
// own in every row, and a row); a text without a system's shape is mended into one first.
inline std::string mutated(const std::string& text, unsigned seed)
{
    std::mt19937_64 random(seed);
    Rows rows = rowsOf(text);
    if (rows.empty()) // a shape that a mutation of bytes broke, mended
        return textOf(repaired(text, random));
    const std::size_t columns = rows[0].size();
    const unsigned action = random() % 8;
    if (action == 0 && rows.size() < 600) { // one equation more
        const std::size_t at = random() % columns;
        for (auto& row : rows)
            row.insert(row.begin() + static_cast<std::ptrdiff_t>(at), numberText(random));
        std::vector<std::string> row;
        for (std::size_t j = 0; j <= columns; ++j)
            row.push_back(numberText(random));
        rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(random() % (rows.size() + 1)), row);
    } else if (action == 1 && rows.size() > 1) { // one equation fewer
        const std::size_t at = random() % (columns - 1);
        for (auto& row : rows)
            row.erase(row.begin() + static_cast<std::ptrdiff_t>(at));
        rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(random() % rows.size()));
    } else {
        for (unsigned changes = 1 + random() % 4; changes > 0; --changes)
            rows[random() % rows.size()][random() % columns] = numberText(random);
    }
    return textOf(rows);
}

} // namespace system_shape
