#pragma once
// One running animation of a value over time: a delay, a duration (or a speed the duration follows
// from), an ease, loops, and the per-step and completion callbacks. Made and stepped by TweenManager.
#include <functional>
#include <memory>

#include "engine/tween/Ease.h"

namespace sa {

class TweenManager;

enum class LoopType { Restart, Yoyo };

class TweenHandle;

class Tween : public std::enable_shared_from_this<Tween> {
public:
    using Callback = std::function<void()>;

    // What a tween animates. `begin` runs once when the delay is over: it reads the start value and
    // returns the size of the change (used by speed-based tweens). `apply` gets the eased fraction.
    struct Track {
        std::function<float()> begin;
        std::function<void(float)> apply;
    };

    Tween(Track track, float duration);

    Tween& SetEase(Ease ease, float overshoot = kDefaultOvershoot);
    Tween& SetDelay(float seconds);
    // loops < 0 repeats until killed.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    // The duration given at creation becomes a speed: change per second.
    Tween& SetSpeedBased(bool speedBased = true);
    // Steps with real time instead of game time (ignores the time scale).
    Tween& SetUnscaledTime(bool unscaled = true);
    // The tween stops silently (no callbacks) once `alive` answers false, e.g. its object was destroyed.
    Tween& SetLink(std::function<bool()> alive);
    Tween& OnStart(Callback callback);
    Tween& OnUpdate(Callback callback);
    Tween& OnComplete(Callback callback);
    Tween& OnKill(Callback callback);

    void Pause() { _paused = true; }
    void Play() { _paused = false; }
    // Stops the tween; with complete = true it first jumps to the end and calls its completion.
    void Kill(bool complete = false);

    bool IsActive() const { return !_killed; }
    bool IsPlaying() const { return !_killed && !_paused; }
    bool UsesUnscaledTime() const { return _unscaled; }
    float Duration() const { return _duration; }
    // Seconds played since the delay ended (over all loops).
    float Elapsed() const { return static_cast<float>(_elapsed); }
    int CompletedLoops() const { return _completedLoops; }
    // A checked handle for killing or querying the tween later.
    TweenHandle Handle();

    // Advances by dt seconds; answers true once the tween is over (completed, killed or unlinked).
    bool Advance(double dt);

private:
    void Begin();
    void ApplyAt(double loopTime, int loop);
    void Finish();
    void End();

    Track _track;
    float _duration;
    float _delay = 0.0f;
    Ease _ease = Ease::OutQuad;
    float _overshoot = kDefaultOvershoot;
    int _loops = 1;
    LoopType _loopType = LoopType::Restart;
    bool _speedBased = false;
    bool _unscaled = false;
    bool _paused = false;
    bool _started = false;
    bool _killed = false;
    bool _completing = false;
    double _delayElapsed = 0.0;
    double _elapsed = 0.0;
    int _completedLoops = 0;
    std::function<bool()> _alive;
    Callback _onStart, _onUpdate, _onComplete, _onKill;
};

// A checked handle to a tween: counts as none once the tween is over.
class TweenHandle {
public:
    TweenHandle() = default;
    explicit TweenHandle(std::weak_ptr<Tween> tween) : _tween(std::move(tween)) {}

    bool IsActive() const;
    explicit operator bool() const { return IsActive(); }
    // The tween, or nullptr once it is over.
    Tween* Get() const;
    void Kill(bool complete = false) const;

private:
    std::weak_ptr<Tween> _tween;
};

}  // namespace sa
