/*
 * Builds tweens on transforms, UI components and plain getter/setter pairs, and hands them to the
 * main tween manager. The object shortcuts funnel into two templates, one for vectors and one for
 * floats, which bind an accessor pair to the target and link the tween to the target's life. The
 * punch is built separately, because it ends on the value it started from. The accessors hold
 * plain references to the target, so that link is what keeps them from being called on a destroyed
 * object.
 */
#include "engine/tween/TweenShortcuts.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include <glm/geometric.hpp>

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "platform/engine_gameobject.h"

namespace sa::tween {
namespace {

// A Vec-valued tween: reads the start through `get`, writes through `set`, stops with `owner`.
template <class V, class Owner>
Tween& VectorTween(Owner& owner, std::function<V()> get, std::function<void(const V&)> set, const V end,
                   const float duration) {
    // Shared by both callbacks: the first fills it when the tween starts, the second reads it on
    // each step. Plain captures by value would give the step its own copy, still unset.
    auto start = std::make_shared<V>();
    // The link tests this reference rather than `owner`, which can't tell whether the object still
    // exists.
    const Ref<Owner> ref(owner);
    return TweenManager::Main()
        .Add({[get = std::move(get), start, end] {
                  *start = get();
                  // The distance left from the value just read; a speed in units per second can be
                  // turned into a time only with it.
                  return glm::length(end - *start);
              },
              [set = std::move(set), start, end](const float e) { set(*start + (end - *start) * e); }},
             duration)
        .SetLink([ref] { return static_cast<bool>(ref); });
}

// Same link as the vector version, but reading the start and interpolating are left to the
// manager's own float tween.
template <class Owner>
Tween& FloatTween(Owner& owner, std::function<float()> get, std::function<void(float)> set, const float end,
                  const float duration) {
    const Ref<Owner> ref(owner);
    return TweenManager::Main().To(std::move(get), std::move(set), end, duration).SetLink([ref] {
        return static_cast<bool>(ref);
    });
}

}  // namespace

Tween& Move(Transform& target, const Vec3& end, const float duration) {
    return VectorTween<Vec3>(target, [&target] { return target.position(); },
                             [&target](const Vec3& p) { target.SetPosition(p); }, end, duration);
}

Tween& LocalMove(Transform& target, const Vec3& end, const float duration) {
    return VectorTween<Vec3>(target, [&target] { return target.localPosition(); },
                             [&target](const Vec3& p) { target.SetLocalPosition(p); }, end, duration);
}

Tween& Scale(Transform& target, const Vec3& end, const float duration) {
    return VectorTween<Vec3>(target, [&target] { return target.localScale(); },
                             [&target](const Vec3& s) { target.SetLocalScale(s); }, end, duration);
}

Tween& AnchorPos(RectTransform& target, const Vec2& end, const float duration) {
    return VectorTween<Vec2>(target, [&target] { return target.anchoredPosition(); },
                             [&target](const Vec2& p) { target.SetAnchoredPosition(p); }, end, duration);
}

Tween& AnchorPosY(RectTransform& target, const float endY, const float duration) {
    return FloatTween(target, [&target] { return target.anchoredPosition().y; },
                      [&target](const float y) { target.SetAnchoredPositionY(y); }, endY, duration);
}

Tween& Fade(CanvasGroup& target, const float endAlpha, const float duration) {
    return FloatTween(target, [&target] { return target.alpha; },
                      [&target](const float a) { target.alpha = a; }, endAlpha, duration);
}

Tween& Fade(Graphic& target, const float endAlpha, const float duration) {
    return FloatTween(target, [&target] { return target.color.a; },
                      [&target](const float a) { target.color.a = a; }, endAlpha, duration);
}

// The end is clamped before the tween is made, so asking for 1.4 heads for 1 over the full
// duration instead of for a value past full.
Tween& FillAmount(Image& target, const float endAmount, const float duration) {
    return FloatTween(target, [&target] { return target.fillAmount(); },
                      [&target](const float f) { target.SetFillAmount(f); }, std::clamp(endAmount, 0.0f, 1.0f),
                      duration);
}

// A sine of `vibrato` half waves under a falling envelope. With vibrato 10 and elasticity 0.5, t =
// 0.05 is the top of the first swing: 0.95 × 1 = 0.95. At t = 0.15 the wave is -1, giving 0.85 ×
// -0.5 = -0.425.
float PunchOffset(const float t, const int vibrato, const float elasticity) {
    // Returns exact zeros at and beyond the ends, where the sine would leave a rounding error.
    if (t <= 0.0f || t >= 1.0f) return 0.0f;
    // With zero or negative vibrato there would be no positive half wave, so one swing out is the
    // least.
    const int swings = std::max(1, vibrato);
    // Each half wave is one swing; the envelope decays linearly so the end lands exactly at rest.
    const float wave = std::sin(t * static_cast<float>(swings) * std::numbers::pi_v<float>);
    const float envelope = 1.0f - t;
    const float back = std::clamp(elasticity, 0.0f, 1.0f);
    return envelope * (wave >= 0.0f ? wave : wave * back);
}

// Adds a scaled offset to the starting scale instead of moving towards an end value. The offset is
// zero at 1, so the last step writes the starting scale back.
Tween& PunchScale(Transform& target, const Vec3& punch, const float duration, const int vibrato,
                  const float elasticity) {
    auto start = std::make_shared<Vec3>();
    const Ref<Transform> ref(target);
    return TweenManager::Main()
        .Add({[&target, start] {
                  *start = target.localScale();
                  // No net distance is covered, so there is none to report.
                  return 0.0f;
              },
              [&target, start, punch, vibrato, elasticity](const float e) {
                  target.SetLocalScale(*start + punch * PunchOffset(e, vibrato, elasticity));
              }},
             duration)
        .SetEase(Ease::Linear)
        .SetLink([ref] { return static_cast<bool>(ref); });
}

Tween& To(std::function<int()> getter, std::function<void(int)> setter, const int end, const float duration) {
    return TweenManager::Main().To(std::move(getter), std::move(setter), end, duration);
}

Tween& To(std::function<float()> getter, std::function<void(float)> setter, const float end, const float duration) {
    return TweenManager::Main().To(std::move(getter), std::move(setter), end, duration);
}

Tween& DelayedCall(const float seconds, std::function<void()> callback) {
    return TweenManager::Main().DelayedCall(seconds, std::move(callback));
}

void KillAll(const bool complete) { TweenManager::Main().KillAll(complete); }

}  // namespace sa::tween
