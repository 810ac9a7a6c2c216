#pragma once
// Easing curves: map a tween's normalized time 0..1 to the fraction of the change applied. The
// Penner set; the back eases overshoot by `overshoot` (1.70158 gives the familiar 10%).
namespace sa {

enum class Ease {
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InBack, OutBack, InOutBack,
};

inline constexpr float kDefaultOvershoot = 1.70158f;

// The curve's value at normalized time t (clamped to 0..1); 0 at t = 0 and 1 at t = 1 for every curve.
float EaseValue(Ease ease, float t, float overshoot = kDefaultOvershoot);

}  // namespace sa
