/*
 * Walks both texts with an index each; the expected text's index alone steps past a sign that the
 * other lacks.
 */
#include "counterpart.h"

#include <string_view>

Match matchCounterpart(const std::string& expected, const std::string& other)
{
    Match match = Match::SAME;
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < expected.size() && j < other.size()) {
        const std::string_view here(expected.data() + i, expected.size() - i);
        const std::string_view there(other.data() + j, other.size() - j);
        if (here.starts_with("-nan") && there.starts_with("nan")) {
            match = Match::NAN_SIGN_ONLY;
            ++i; // the sign that the other processor's nan lacks
            continue;
        }
        if (expected[i] != other[j])
            return Match::DIFFERENT;
        ++i;
        ++j;
    }
    // Text left over on either side is a difference: "nan" against "nan," gives DIFFERENT.
    return i == expected.size() && j == other.size() ? match : Match::DIFFERENT;
}
