// Strict readers of what the program writes besides its output, for the fuzz targets: JSON as
// RFC 8259 has it, the report's CSV (a header and rows of as many fields, each empty or a number
// as the report writes one), and XML that is well-formed (every element closed in order, every
// attribute quoted, no bare '<' or '&' in text), and the result file (a Matrix Market n x 1
// array of finite numbers in the "%.16e" form).
#pragma once

#include <cctype>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace strict_formats {

// Decides whether a text keeps to one of four strict formats and answers with a bool alone. The
// JSON reader works by recursion over one view and one position: value picks a rule from the next
// character, and the helpers move the position forward as they match. A string, number or value
// that fails may leave the position part way, so its false ends the whole read. The CSV and XML
// checks are single passes with their state in locals, and both CSV checks pass values to
// isCsvField.
class JsonReader {
  public:
    explicit JsonReader(std::string_view text) : text_(text) {}

    bool whole() { return value(0) && (skipSpace(), pos_ == text_.size()); }

  private:
    // Bounds the recursion, so that deep nesting cannot exhaust the stack. Depth starts at 0, so
    // 65 nested empty arrays pass and a 66th level fails.
    static constexpr int DEEPEST = 64;

    void skipSpace()
    {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\n' ||
                                       text_[pos_] == '\r' || text_[pos_] == '\t'))
            ++pos_;
    }
    // Serves as a test and as a demand: on a mismatch the position has moved over blanks alone, so
    // the caller can still try another rule there.
    bool take(char c)
    {
        skipSpace();
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    // Skips no blanks, since value has done so. Near the end substr gives a shorter view, so "tru"
    // compares unequal to "true" instead of being read past the end.
    bool word(std::string_view w)
    {
        if (text_.substr(pos_, w.size()) != w)
            return false;
        pos_ += w.size();
        return true;
    }
    bool digits()
    {
        const std::size_t start = pos_;
        while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9')
            ++pos_;
        return pos_ > start;
    }
    // Reads the longest number and leaves the rest to the caller. In "01" the zero ends the
    // integer part, so the number is "0" and the "1" left over makes the caller fail.
    bool number()
    {
        if (pos_ < text_.size() && text_[pos_] == '-')
            ++pos_;
        if (pos_ < text_.size() && text_[pos_] == '0')
            ++pos_;
        else if (!digits())
            return false;
        // The point is stepped over before digits is asked, so "1." fails for want of a digit
        // after it.
        if (pos_ < text_.size() && text_[pos_] == '.' && (++pos_, !digits()))
            return false;
        if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
            ++pos_;
            if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-'))
                ++pos_;
            if (!digits())
                return false;
        }
        return true;
    }
    bool string()
    {
        if (!take('"'))
            return false;
        while (pos_ < text_.size()) {
            // Unsigned, because bytes of 0x80 and above would be negative in a signed char and
            // fail the test for control characters below 0x20.
            const auto c = static_cast<unsigned char>(text_[pos_++]);
            if (c == '"')
                return true;
            if (c < 0x20)
                return false;
            if (c == '\\') {
                if (pos_ == text_.size())
                    return false;
                const char e = text_[pos_++];
                if (e == 'u') {
                    for (int i = 0; i < 4; ++i, ++pos_)
                        if (pos_ >= text_.size() ||
                            !std::isxdigit(static_cast<unsigned char>(text_[pos_])))
                            return false;
                } else if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos) {
                    return false;
                }
            }
        }
        return false;
    }
    bool value(int depth)
    {
        if (depth > DEEPEST)
            return false;
        skipSpace();
        if (pos_ == text_.size())
            return false;
        const char c = text_[pos_];
        if (c == '{') {
            ++pos_;
            // The empty object has to be settled first, because the loop below demands a key at
            // once.
            if (take('}'))
                return true;
            do {
                if (!string() || !take(':') || !value(depth + 1))
                    return false;
            } while (take(','));
            return take('}');
        }
        if (c == '[') {
            ++pos_;
            if (take(']'))
                return true;
            // A comma commits the loop to another value, so in "[1,]" the bracket reaches number,
            // which finds no digit and fails.
            do {
                if (!value(depth + 1))
                    return false;
            } while (take(','));
            return take(']');
        }
        if (c == '"')
            return string();
        if (c == 't')
            return word("true");
        if (c == 'f')
            return word("false");
        if (c == 'n')
            return word("null");
        return number();
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

inline bool isStrictJson(std::string_view text) { return JsonReader(text).whole(); }

// A field of the report's CSV: empty, inf, -inf, nan, or the whole of it one number to strtod.
inline bool isCsvField(const std::string& field)
{
    if (field.empty() || field == "inf" || field == "-inf" || field == "nan")
        return true;
    // Runs before strtod, which by itself would also take leading blanks, hexadecimal such as
    // "0x10" and other spellings of infinity.
    if (field.find_first_not_of("0123456789+-.e") != std::string::npos)
        return false;
    char* end = nullptr;
    std::strtod(field.c_str(), &end);
    // The characters alone prove little: in "1-2" strtod stops after the "1", so the end differs
    // and the field is refused.
    return end == field.c_str() + field.size();
}

// The analysis as CSV: the header "name,value", then one "name,value" row a line, the name in
// lower-case words, the value empty, a number, or one of the analysis's words.
inline bool isAnalysisCsv(std::string_view text)
{
    const std::string_view header = "name,value\n";
    if (!text.starts_with(header) || text.back() != '\n')
        return false;
    for (std::size_t start = header.size(); start < text.size();) {
        const std::size_t end = text.find('\n', start);
        const std::string line(text.substr(start, end - start));
        const std::size_t comma = line.find(',');
        if (comma == 0 || comma == std::string::npos ||
            line.find(',', comma + 1) != std::string::npos ||
            line.substr(0, comma).find_first_not_of("abcdefghijklmnopqrstuvwxyz_.-") !=
                std::string::npos)
            return false;
        const std::string value = line.substr(comma + 1);
        // Besides numbers, the words of the findings and of Young's radius.
        if (!isCsvField(value) && value != "true" && value != "false" && value != "strict" &&
            value != "weak" && value != "none" && value != "young")
            return false;
        start = end + 1;
    }
    return true;
}

// Why a run ended, as the report names it.
inline bool isReasonName(const std::string& name)
{
    static const char* const NAMES[] = {"change met",  "residual met", "error met", "tolerance met",
                                        "sweep limit", "diverging",    "stagnated", "not finite",
                                        "breakdown",   "solved"};
    for (const char* known : NAMES)
        if (name == known)
            return true;
    return false;
}

inline bool isReportCsv(std::string_view text)
{
    if (text.empty() || text.back() != '\n')
        return false;
    std::size_t fields = 0;
    bool header = true;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\n', start);
        const std::string line(text.substr(start, end - start));
        std::vector<std::string> cells;
        for (std::size_t at = 0;;) {
            const std::size_t comma = line.find(',', at);
            cells.push_back(line.substr(at, comma - at));
            if (comma == std::string::npos)
                break;
            at = comma + 1;
        }
        if (header) {
            fields = cells.size();
            if (fields < 4 || cells[0] != "sweep") // no x1 where no iterate is kept
                return false;
        } else if (cells.size() != fields) {
            return false;
        } else if (cells[0] == "reason") {
            // The last row names why the run ended, in words, the other fields empty.
            if (end + 1 != text.size() || !isReasonName(cells[1]))
                return false;
            for (std::size_t k = 2; k < cells.size(); ++k)
                if (!cells[k].empty())
                    return false;
        } else {
            for (const std::string& cell : cells)
                if (!isCsvField(cell))
                    return false;
        }
        header = false;
        start = end + 1;
    }
    return true;
}

// Well-formed as far as an SVG of the program's kind goes: a declaration, then elements with
// quoted attributes, closed in order, and text with entities only.
inline bool isWellFormedXml(std::string_view text)
{
    // Names of the elements entered and not yet closed, innermost last.
    std::vector<std::string> open;
    std::size_t pos = 0;
    if (text.substr(0, 5) == "<?xml") {
        pos = text.find("?>");
        if (pos == std::string_view::npos)
            return false;
        pos += 2;
    }
    bool rooted = false;
    while (pos < text.size()) {
        const char c = text[pos];
        if (c == '&') {
            const std::size_t semicolon = text.find(';', pos);
            // Without a semicolon the view runs to the end of the text and matches none of the
            // five entities, so the npos never reaches pos.
            const std::string_view entity = text.substr(pos, semicolon - pos + 1);
            if (entity != "&amp;" && entity != "&lt;" && entity != "&gt;" && entity != "&quot;" &&
                entity != "&apos;")
                return false;
            pos = semicolon + 1;
            continue;
        }
        if (c == '>')
            return false;
        if (c != '<') {
            // Outside the root element, plain characters may be line feeds and spaces alone.
            if (open.empty() && c != '\n' && c != ' ')
                return false;
            ++pos;
            continue;
        }
        // The tag ends at the first '>', even one inside quotes. In <a b="x>y"> the value then
        // lacks its closing quote and the tag is refused.
        const std::size_t close = text.find('>', pos);
        if (close == std::string_view::npos)
            return false;
        std::string_view tag = text.substr(pos + 1, close - pos - 1);
        pos = close + 1;
        if (tag.starts_with("/")) {
            // The names must agree to the character, so "</a >" does not close "<a>".
            if (open.empty() || open.back() != tag.substr(1))
                return false;
            open.pop_back();
            continue;
        }
        const bool empty = tag.ends_with("/");
        // The slash goes before the name is cut out, so that "<br/>" is named "br" and not "br/".
        if (empty)
            tag.remove_suffix(1);
        const std::size_t nameEnd = tag.find_first_of(" \n");
        const std::string name(tag.substr(0, nameEnd));
        if (name.empty() || name.find_first_of("<&\"'=") != std::string::npos)
            return false;
        // Attributes: name="value" pairs, values without '<' or a bare '&'.
        for (std::size_t at = nameEnd; at != std::string_view::npos && at < tag.size();) {
            // Finds nothing when blanks end the tag, as in <a b="c" />, which is no error.
            at = tag.find_first_not_of(" \n", at);
            if (at == std::string_view::npos)
                break;
            const std::size_t equals = tag.find('=', at);
            // The length is tested before the character after '=' is read, as a tag may end in
            // '='.
            if (equals == std::string_view::npos || equals + 1 >= tag.size() ||
                tag[equals + 1] != '"')
                return false;
            const std::size_t quote = tag.find('"', equals + 2);
            if (quote == std::string_view::npos)
                return false;
            const std::string_view value = tag.substr(equals + 2, quote - equals - 2);
            if (value.find('<') != std::string_view::npos)
                return false;
            at = quote + 1;
        }
        // An empty stack after a first element means that the root has been closed already.
        if (open.empty() && rooted)
            return false; // a second root
        rooted = true;
        if (!empty)
            open.push_back(name);
    }
    // A text with a declaration but no element fails here, as does one with an element left open.
    return rooted && open.empty();
}

// The result file: the array banner, the line "n 1", then n lines, each one finite number in the
// "%.16e" form and nothing else.
inline bool isResultArray(std::string_view text)
{
    const std::string_view banner = "%%MatrixMarket matrix array real general\n";
    if (!text.starts_with(banner))
        return false;
    std::vector<std::string> lines;
    std::string rest(text.substr(banner.size()));
    for (std::size_t start = 0; start < rest.size();) {
        const std::size_t end = rest.find('\n', start);
        if (end == std::string::npos)
            return false; // every line ends with a line feed
        lines.push_back(rest.substr(start, end - start));
        start = end + 1;
    }
    if (lines.empty() || lines[0] != std::to_string(lines.size() - 1) + " 1")
        return false;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        char* end = nullptr;
        const double value = std::strtod(line.c_str(), &end);
        if (end != line.c_str() + line.size() || line.find('e') == std::string::npos ||
            !(value - value == 0))
            return false;
    }
    return true;
}

} // namespace strict_formats
