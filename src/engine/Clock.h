#pragma once
// The engine's own frame clocks: a fixed step for tests and headless runs, the monotonic clock otherwise.
#include <chrono>

#include "platform/engine_time.h"

namespace sa::detail {

class FixedStepClock final : public FrameClock {
public:
    explicit FixedStepClock(double step) : _step(step) {}
    double NextFrameSeconds() override { return _step; }
    bool isFixedStep() const override { return true; }

private:
    double _step;
};

class RealClock final : public FrameClock {
public:
    RealClock() : _last(std::chrono::steady_clock::now()) {}
    double NextFrameSeconds() override {
        const auto now = std::chrono::steady_clock::now();
        const double s = std::chrono::duration<double>(now - _last).count();
        _last = now;
        return s;
    }
    bool isFixedStep() const override { return false; }

private:
    std::chrono::steady_clock::time_point _last;
};

// Frame timing state the loop advances; read through Time.
struct TimeState {
    std::unique_ptr<FrameClock> clock = std::make_unique<FixedStepClock>(0.02);
    double time = 0.0, unscaledTime = 0.0, fixedTime = 0.0, realtime = 0.0;
    float deltaTime = 0.0f, unscaledDeltaTime = 0.0f, smoothDeltaTime = 0.0f;
    float recent[Time::kSmoothFrames] = {};
    int recentCount = 0, recentNext = 0;
    std::int64_t frameCount = 0;
    float timeScale = 1.0f;
    double fixedDeltaTime = 0.02;
    bool inFixedStep = false;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();

    static TimeState& Get();
    // Starts a frame: reads the clock, advances the times and the smoothing window.
    void BeginFrame();
    // True while another fixed step is due; advances fixedTime when it is.
    bool NextFixedStep();
    void Reset();
};

}  // namespace sa::detail
