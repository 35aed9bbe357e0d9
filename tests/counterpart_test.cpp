// The rule by which another build's output (another processor's, under its emulator) counts as
// the same as this build's.
#include "support/counterpart.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// Another processor's output may differ from this build's in the sign of a nan, the other way
// round only, and in nothing else.
TEST(Counterpart, AllowsOnlyTheSignOfThisBuildsNan)
{
    const struct {
        std::string ours, theirs;
        Match match;
    } cases[] = {
        {"1.000000e+00, -nan, \n", "1.000000e+00, -nan, \n", Match::SAME},
        {"-nan, -nan, \n", "nan, -nan, \n", Match::NAN_SIGN_ONLY},
        {"-nan, \n", "nan, \n", Match::NAN_SIGN_ONLY},
        {"nan, \n", "-nan, \n", Match::DIFFERENT},
        {"-inf, \n", "inf, \n", Match::DIFFERENT},
        {"-1.0, \n", "1.0, \n", Match::DIFFERENT},
        {"-nan, \n", "nan, \nmore", Match::DIFFERENT},
        {"-nan", "", Match::DIFFERENT},
    };
    for (const auto& c : cases)
        EXPECT_EQ(matchCounterpart(c.ours, c.theirs), c.match) << c.ours << " / " << c.theirs;
}

} // namespace
