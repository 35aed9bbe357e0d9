// A mutation that keeps a system file's shape: as many rows as the layout needs for the values
// per row, every row as long as the first. Most mutations of single bytes break that shape and
// stop at the reader's first diagnostic; these keep the file loading, so that the sweeps and the
// dialogue after the load are reached as often as the reader's error paths.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace system_shape {

using Rows = std::vector<std::vector<std::string>>;

// The rows of numbers in `text`, split at blanks, tabs, commas and line ends; none unless every
// row is as long as the first and their count fits one of the two layouts.
inline Rows rowsOf(const std::string& text)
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
// own in every row, and a row); answers the new text, or nothing when `text` has no such shape.
inline std::string mutated(const std::string& text, unsigned seed)
{
    Rows rows = rowsOf(text);
    if (rows.empty())
        return "";
    std::mt19937_64 random(seed);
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
