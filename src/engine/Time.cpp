/*
 * Keeps the game's clocks. BeginFrame asks the current FrameClock for the frame length and
 * advances scaled and unscaled time; NextFixedStep then lets fixed time catch up with scaled time
 * in equal steps. The Time functions read and adjust this one shared TimeState.
 */
#include <algorithm>
#include <cmath>
#include <ctime>

#include "engine/Clock.h"

namespace sa {

using detail::TimeState;

namespace {
constexpr double kMaximumDeltaTime = 1.0 / 3.0;
constexpr double kStepEpsilon = 1e-7;
}  // namespace

namespace detail {

TimeState& TimeState::Get() {
    static TimeState state;
    return state;
}

void TimeState::BeginFrame() {
    double raw = clock->NextFrameSeconds();
    // Written as a negated test so that NaN, which fails every comparison, becomes 0 along with
    // negative values.
    if (!(raw >= 0.0)) raw = 0.0;
    // Caps a long stall: a 0.5 s frame counts as a third of a second, and at time scale 0.5
    // deltaTime is about 0.167.
    raw = std::min(raw, kMaximumDeltaTime);
    ++frameCount;
    unscaledDeltaTime = static_cast<float>(raw);
    const double scaled = raw * timeScale;
    deltaTime = static_cast<float>(scaled);
    time += scaled;
    unscaledTime += raw;
    realtime = clock->isFixedStep() ? unscaledTime
                                    : std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    recent[recentNext] = deltaTime;
    recentNext = (recentNext + 1) % Time::kSmoothFrames;
    // Until the ring is full, only the filled slots are averaged; the count is at least 1 here, so
    // the division holds.
    recentCount = std::min(recentCount + 1, Time::kSmoothFrames);
    double sum = 0.0;
    for (int i = 0; i < recentCount; ++i) sum += recent[i];
    smoothDeltaTime = static_cast<float>(sum / recentCount);
}

// Call it until it returns false. With steps of 0.02 and time at 0.05 it grants 0.02 and 0.04, and
// the remaining 0.01 carries over. The epsilon keeps rounding from delaying a step that is due.
bool TimeState::NextFixedStep() {
    if (fixedDeltaTime <= 0.0 || fixedTime + fixedDeltaTime > time + kStepEpsilon) return false;
    fixedTime += fixedDeltaTime;
    return true;
}

void TimeState::Reset() {
    auto fresh = TimeState();
    *this = std::move(fresh);
}

}  // namespace detail

float Time::deltaTime() {
    const auto& t = TimeState::Get();
    // During a fixed step callers see the fixed length, and Time::time likewise gives fixed time,
    // so the same code works in both phases.
    return t.inFixedStep ? static_cast<float>(t.fixedDeltaTime) : t.deltaTime;
}
float Time::unscaledDeltaTime() { return TimeState::Get().unscaledDeltaTime; }
float Time::smoothDeltaTime() { return TimeState::Get().smoothDeltaTime; }
double Time::time() {
    const auto& t = TimeState::Get();
    return t.inFixedStep ? t.fixedTime : t.time;
}
double Time::unscaledTime() { return TimeState::Get().unscaledTime; }
double Time::realtimeSinceStartup() {
    const auto& t = TimeState::Get();
    // With a fixed-step clock, real time follows the simulated frames, which keeps runs
    // repeatable.
    if (t.clock->isFixedStep()) return t.unscaledTime;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t.start).count();
}
double Time::fixedTime() { return TimeState::Get().fixedTime; }
float Time::timeScale() { return TimeState::Get().timeScale; }
// Negative scales become 0, which halts scaled time while unscaled time goes on; NaN and infinity
// become 1.
void Time::SetTimeScale(float scale) { TimeState::Get().timeScale = std::max(0.0f, std::isfinite(scale) ? scale : 1.0f); }
float Time::fixedDeltaTime() { return static_cast<float>(TimeState::Get().fixedDeltaTime); }
void Time::SetFixedDeltaTime(double seconds) {
    if (seconds > 0.0 && std::isfinite(seconds)) TimeState::Get().fixedDeltaTime = seconds;
}
float Time::maximumDeltaTime() { return static_cast<float>(kMaximumDeltaTime); }
std::int64_t Time::frameCount() { return TimeState::Get().frameCount; }

void Time::UseFixedStep(double seconds) {
    if (seconds > 0.0 && std::isfinite(seconds)) TimeState::Get().clock = std::make_unique<detail::FixedStepClock>(seconds);
}
void Time::UseRealClock() { TimeState::Get().clock = std::make_unique<detail::RealClock>(); }
void Time::UseClock(std::unique_ptr<FrameClock> clock) {
    // Null is ignored because BeginFrame uses the clock without a check.
    if (clock) TimeState::Get().clock = std::move(clock);
}
bool Time::isFixedStep() { return TimeState::Get().clock->isFixedStep(); }

}  // namespace sa
