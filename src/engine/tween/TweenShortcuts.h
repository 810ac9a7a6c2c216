#pragma once
// Tweens on engine objects. Each one stops silently when its object is destroyed, reads its start
// value when its delay ends, and is stepped by the main tween manager.
#include <functional>

#include "engine/tween/TweenManager.h"
#include "platform/engine_math.h"

namespace sa {

class Transform;
class RectTransform;
class CanvasGroup;
class Graphic;
class Image;

namespace tween {

// World position to `end`.
Tween& Move(Transform& target, const Vec3& end, float duration);
// Local position to `end` (with SetSpeedBased the duration is a speed in units per second).
Tween& LocalMove(Transform& target, const Vec3& end, float duration);
// Local scale to `end`.
Tween& Scale(Transform& target, const Vec3& end, float duration);
// Anchored position to `end`, or only its y.
Tween& AnchorPos(RectTransform& target, const Vec2& end, float duration);
Tween& AnchorPosY(RectTransform& target, float endY, float duration);
// Alpha of a canvas group, or of a graphic's colour (image, label).
Tween& Fade(CanvasGroup& target, float endAlpha, float duration);
Tween& Fade(Graphic& target, float endAlpha, float duration);
// Fill amount of an image.
Tween& FillAmount(Image& target, float endAmount, float duration);
// Swings the local scale out by `punch` and back to where it was, `vibrato` swings in all, each
// swing back past the start by `elasticity` (0..1) of the swing out.
Tween& PunchScale(Transform& target, const Vec3& punch, float duration, int vibrato = 10, float elasticity = 1.0f);
// An integer through a getter and setter, rounded at every step.
Tween& To(std::function<int()> getter, std::function<void(int)> setter, int end, float duration);
// A float through a getter and setter.
Tween& To(std::function<float()> getter, std::function<void(float)> setter, float end, float duration);
// Calls `callback` after `seconds` of game time.
Tween& DelayedCall(float seconds, std::function<void()> callback);

// The offset of a punch at normalized time t (0..1): zero at both ends.
float PunchOffset(float t, int vibrato, float elasticity);

// Kills every tween of the main manager (scene changes and tests).
void KillAll(bool complete = false);

}  // namespace tween
}  // namespace sa
