// The run identifier tells runs apart by what their records hold, and nothing else: not by the
// sign a processor gives its nans.
#include "run/run_identifier.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace itersolve;

namespace {

RunRecord recordOf(std::vector<double> last)
{
    RunRecord run{Iteration{Method::JACOBI}, StopRule{1e-6}, 2, 1, StopReason::CHANGE_MET};
    run.iterates = {{0, Vector{{0, 0}}}, {1, Vector{std::move(last)}}};
    run.changes = {{1, 0.5, LogPoint::Kind::VALUE}};
    return run;
}

TEST(RunIdentifier, SixteenHexadecimalDigitsThatFollowEveryValue)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::string plain = runIdentifier(recordOf({0.25, nan}));
    EXPECT_EQ(plain.size(), 16U);
    EXPECT_EQ(plain.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(runIdentifier(recordOf({0.25, -nan})), plain);
    for (const std::vector<double>& other : {std::vector<double>{-0.25, nan},
                                             {0.25, 0.0},
                                             {std::nextafter(0.25, 1.0), nan},
                                             {nan, 0.25}})
        EXPECT_NE(runIdentifier(recordOf(other)), plain);
    RunRecord otherPrecision = recordOf({0.25, nan});
    otherPrecision.stop.precision = 1e-7;
    EXPECT_NE(runIdentifier(otherPrecision), plain);
    // A record that keeps only the last iterate lists none: its report is another.
    RunRecord onlyTheLast = recordOf({0.25, nan});
    onlyTheLast.listed = IterateKeeping{0};
    EXPECT_NE(runIdentifier(onlyTheLast), plain);
    RunRecord zeroChange = recordOf({0.25, nan});
    zeroChange.changes.front().kind = LogPoint::Kind::ZERO;
    EXPECT_NE(runIdentifier(zeroChange), plain);
}

} // namespace
