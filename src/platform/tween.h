#pragma once
// Tweens: values animated over time on the main loop, with Penner eases (out-sine, out-back, in-back,
// out-cubic, ...), delays, loops, speed-based durations and per-step and completion callbacks.
//
//   tween::AnchorPosY(panel, 0.0f, 0.75f).SetEase(Ease::OutBack).OnComplete([this] { ... });
//   tween::To([&] { return shown; }, [&](int v) { shown = v; label.SetText(std::to_string(v)); }, kills, 1.0f)
//       .SetEase(Ease::OutCubic).SetDelay(0.15f);
//   tween::LocalMove(stick, Vec3{0.0f}, 100.0f).SetSpeedBased().SetEase(Ease::OutCubic);
//
// A tween on an object stops silently once the object is destroyed. Keep tween.Handle() to kill one.
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenFrameHook.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenShortcuts.h"
