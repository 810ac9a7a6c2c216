/*
 * Checks the easing curves through EaseValue alone, which turns a curve and a progress into an
 * eased progress. The parameterised suite compares single points, one EaseCase per test instance.
 * The plain tests then cover the ends of the enum range, the peaks of the back curves and their
 * link to the cubics.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/tween/Ease.h"

namespace sa {
namespace {

struct EaseCase {
    Ease ease;
    float t;
    float expected;
};

class EaseValues : public ::testing::TestWithParam<EaseCase> {};

TEST_P(EaseValues, MatchesTheCurveAtKnownPoints) {
    const auto& c = GetParam();
    EXPECT_NEAR(EaseValue(c.ease, c.t), c.expected, 1e-5f);
}

// Values worked out by hand from the closed forms, not from the code under test.
INSTANTIATE_TEST_SUITE_P(
    Penner, EaseValues,
    ::testing::Values(EaseCase{Ease::Linear, 0.3f, 0.3f},
                      EaseCase{Ease::OutSine, 0.5f, 0.70710678f},       // sin(pi/4)
                      EaseCase{Ease::OutSine, 1.0f / 3.0f, 0.5f},       // sin(pi/6)
                      EaseCase{Ease::InSine, 2.0f / 3.0f, 0.5f},        // 1 - cos(pi/3)
                      EaseCase{Ease::OutQuad, 0.5f, 0.75f},
                      EaseCase{Ease::OutCubic, 0.5f, 0.875f},           // 1 - 0.5^3
                      EaseCase{Ease::OutCubic, 0.25f, 0.578125f},       // 1 - 0.75^3
                      EaseCase{Ease::InCubic, 0.5f, 0.125f},
                      EaseCase{Ease::InOutCubic, 0.25f, 0.0625f},
                      EaseCase{Ease::InOutCubic, 0.75f, 0.9375f},
                      EaseCase{Ease::OutBack, 0.5f, 1.0876975f},        // 0.25 * (1.70158 - 1.35079) + 1
                      EaseCase{Ease::InBack, 0.5f, -0.0876975f},
                      EaseCase{Ease::InBack, 0.8f, 0.2941978f},         // 0.64 * (2.70158*0.8 - 1.70158)
                      EaseCase{Ease::InOutBack, 0.5f, 0.5f}));

TEST(Ease, EveryCurveStartsAtZeroAndEndsAtOne) {
    // The walk relies on Linear being the first enumerator and InOutBack the last, with no gaps
    // between them.
    for (int e = static_cast<int>(Ease::Linear); e <= static_cast<int>(Ease::InOutBack); ++e) {
        const auto ease = static_cast<Ease>(e);
        EXPECT_EQ(EaseValue(ease, 0.0f), 0.0f) << e;
        EXPECT_EQ(EaseValue(ease, 1.0f), 1.0f) << e;
        // Progress outside 0 to 1 is clamped: -0.5 gives the start value and 1.5 the end value.
        EXPECT_EQ(EaseValue(ease, -0.5f), 0.0f) << e;
        EXPECT_EQ(EaseValue(ease, 1.5f), 1.0f) << e;
    }
}

TEST(Ease, BackEasesOvershootByTenPercentAtTheirPeak) {
    float peak = 0.0f;
    float dip = 0.0f;
    // Steps of 0.0001 land close to the peak near t = 0.58, where 1 - 2.70158 * 0.42^3 + 1.70158 *
    // 0.42^2 is about 1.1.
    for (int i = 0; i <= 10000; ++i) {
        const float t = static_cast<float>(i) / 10000.0f;
        peak = std::max(peak, EaseValue(Ease::OutBack, t));
        dip = std::min(dip, EaseValue(Ease::InBack, t));
    }
    EXPECT_NEAR(peak, 1.1f, 1e-3f);
    EXPECT_NEAR(dip, -0.1f, 1e-3f);
}

TEST(Ease, OvershootZeroTurnsBackIntoCubic) {
    // The third argument replaces the default overshoot; at 0 the pull-back term vanishes and t^3
    // is left, here 0.064.
    EXPECT_NEAR(EaseValue(Ease::InBack, 0.4f, 0.0f), EaseValue(Ease::InCubic, 0.4f), 1e-6f);
    EXPECT_NEAR(EaseValue(Ease::OutBack, 0.4f, 0.0f), EaseValue(Ease::OutCubic, 0.4f), 1e-6f);
}

}  // namespace
}  // namespace sa
