/*
 * Turns normalized time into an eased fraction. The public function clamps the time and answers
 * both end points itself, so the formulas only run strictly between 0 and 1, in double precision.
 */
#include "engine/tween/Ease.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sa {
namespace {

constexpr double kHalfPi = std::numbers::pi / 2.0;
// The in-out back ease scales its overshoot so the peak matches the one-sided curves.
constexpr double kInOutBackScale = 1.525;

// Dips below zero first: s = 1.70158 and t = 0.5 give 0.25 * (1.35079 - 1.70158), about -0.088.
double InBack(double t, double s) { return t * t * ((s + 1.0) * t - s); }
// The mirror image of InBack, 1 - InBack(1 - t), so it overshoots above 1 before settling.
double OutBack(double t, double s) {
    const double u = t - 1.0;
    return u * u * ((s + 1.0) * u + s) + 1.0;
}

double Evaluate(Ease ease, double t, double s) {
    switch (ease) {
    case Ease::Linear: return t;
    case Ease::InSine: return 1.0 - std::cos(t * kHalfPi);
    case Ease::OutSine: return std::sin(t * kHalfPi);
    case Ease::InOutSine: return -(std::cos(std::numbers::pi * t) - 1.0) / 2.0;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return t * (2.0 - t);
    case Ease::InOutQuad: return t < 0.5 ? 2.0 * t * t : 1.0 - 2.0 * (1.0 - t) * (1.0 - t);
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: {
        const double u = t - 1.0;
        return u * u * u + 1.0;
    }
    case Ease::InOutCubic: {
        if (t < 0.5) return 4.0 * t * t * t;
        // The second half maps onto u = -1..0: t = 0.75 gives u = -0.5 and a result of 0.9375.
        const double u = 2.0 * t - 2.0;
        return 0.5 * u * u * u + 1.0;
    }
    case Ease::InBack: return InBack(t, s);
    case Ease::OutBack: return OutBack(t, s);
    case Ease::InOutBack: {
        const double k = s * kInOutBackScale;
        // Each half plays a whole one-sided curve at half height; the two meet at 0.5.
        if (t < 0.5) return 0.5 * InBack(2.0 * t, k);
        return 0.5 * OutBack(2.0 * t - 1.0, k) + 0.5;
    }
    }
    // Reached only by a value outside the enumerators, which then eases linearly.
    return t;
}

}  // namespace

float EaseValue(const Ease ease, const float t, const float overshoot) {
    const double clamped = std::clamp(static_cast<double>(t), 0.0, 1.0);
    // The end points are exact whatever rounding the formula picks up on the way.
    if (clamped <= 0.0) return 0.0f;
    if (clamped >= 1.0) return 1.0f;
    return static_cast<float>(Evaluate(ease, clamped, overshoot));
}

}  // namespace sa
