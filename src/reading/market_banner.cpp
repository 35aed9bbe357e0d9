/*
 * Turns the first line of a Matrix Market file into its layout and symmetry, or reports why the
 * program cannot use it. The whole line is taken in first, as lower-case words, and only then
 * judged: the leading word, then the words refused for a reason of their own, then the rest
 * against the accepted names. That order decides which message a line with several faults gets. A
 * refused line gives no banner.
 */
#include "reading/market_banner.h"

#include "reading/number_scan.h"

#include <array>

namespace itersolve {

namespace {

// Longer words are kept only this far: no word of the banner is longer.
constexpr std::size_t LONGEST_WORD = 32;

std::string lowerCase(std::string word)
{
    // The byte goes to lower as its unsigned value, so that one above 127 does not arrive as a
    // negative number where char is signed.
    for (char& c : word)
        c = static_cast<char>(lower(static_cast<unsigned char>(c)));
    return word;
}

// The banner's words in order, in lower case; every word after the fifth is refused.
struct BannerWords {
    // In the line's order: the leading word, the object, the layout, the field and the symmetry,
    // as in "%%MatrixMarket matrix coordinate real general".
    std::array<std::string, 5> word;
    bool more = false;
};

BannerWords takeBannerWords(MarketLines& lines)
{
    BannerWords words;
    for (std::string& word : words.word)
        word = lowerCase(takeWord(lines, LONGEST_WORD));
    words.more = !atLineEnd(lines);
    skipLine(lines);
    return words;
}

void reportBannerForm(const MarketLines& lines, const Console& console)
{
    // The line is given as 1 because takeBannerWords has already skipped past the banner. The text
    // is a printf format, so "%%%%" prints as the banner's two percent signs.
    reportAtLine(lines, 1, console,
                 "the banner must read \"%%%%MatrixMarket matrix "
                 "FORMAT FIELD SYMMETRY\": coordinate or array, real or integer, "
                 "general, symmetric or skew-symmetric");
}

std::optional<MarketFormat> formatNamed(const std::string& word)
{
    if (word == "coordinate")
        return MarketFormat::COORDINATE;
    if (word == "array")
        return MarketFormat::ARRAY;
    return std::nullopt;
}

std::optional<MarketSymmetry> symmetryNamed(const std::string& word)
{
    if (word == "general")
        return MarketSymmetry::GENERAL;
    if (word == "symmetric")
        return MarketSymmetry::SYMMETRIC;
    if (word == "skew-symmetric")
        return MarketSymmetry::SKEW_SYMMETRIC;
    return std::nullopt;
}

// The words the program knows but cannot solve with, each with its reason.
bool reportUnsupported(const MarketLines& lines, const BannerWords& words, const Console& console)
{
    const std::string& field = words.word[3];
    const std::string& symmetry = words.word[4];
    if (field == "pattern")
        reportAtLine(lines, 1, console,
                     "\"pattern\" files are not supported: a "
                     "system needs the values of its entries");
    else if (field == "complex")
        reportAtLine(lines, 1, console,
                     "\"complex\" values are not supported: the "
                     "methods solve real systems");
    else if (symmetry == "hermitian")
        reportAtLine(lines, 1, console,
                     "\"hermitian\" matrices are not supported: "
                     "the methods solve real systems");
    else if (words.word[1] != "matrix")
        reportAtLine(lines, 1, console, "only \"matrix\" objects are supported");
    else
        return false;
    return true;
}

} // namespace

std::optional<MarketBanner> readBanner(MarketLines& lines, const Console& console)
{
    const BannerWords words = takeBannerWords(lines);
    if (words.word[0] != "%%matrixmarket") {
        // Not a Matrix Market file: the plain layout's own word for a first line without numbers.
        if (lines.text.readError == 0)
            reportError(console, "Unexpected input on line 0\n");
        return std::nullopt;
    }
    // Comes before the check of form, so that a word like "pattern" gets its own reason and not
    // the general message.
    if (reportUnsupported(lines, words, console))
        return std::nullopt;
    const std::optional<MarketFormat> format = formatNamed(words.word[2]);
    const std::optional<MarketSymmetry> symmetry = symmetryNamed(words.word[4]);
    // Real and integer files are read alike, each value as a double, so the field is checked here
    // and not handed on in MarketBanner.
    const bool knownField = words.word[3] == "real" || words.word[3] == "integer";
    if (!format || !symmetry || !knownField || words.more) {
        reportBannerForm(lines, console);
        return std::nullopt;
    }
    return MarketBanner{*format, *symmetry};
}

} // namespace itersolve
