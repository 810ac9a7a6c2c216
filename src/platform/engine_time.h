#pragma once
// The clock the game reads: frame time, smoothed frame time, game and real time, time scale, fixed
// step; and the wall clock (UTC) the game dates things by.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace sa {

// Where frame durations come from. The engine asks once per frame.
class FrameClock {
public:
    virtual ~FrameClock() = default;
    // Seconds since the previous call (the first call: since creation).
    virtual double NextFrameSeconds() = 0;
    virtual bool isFixedStep() const = 0;
};

class Time {
public:
    // Scaled seconds of the current frame; inside FixedUpdate and trigger contacts: fixedDeltaTime.
    static float deltaTime();
    static float unscaledDeltaTime();
    // Running average of the last frames' deltaTime (kSmoothFrames of them).
    static float smoothDeltaTime();
    static constexpr int kSmoothFrames = 10;
    static double time();          // game time (scaled) at the start of this frame
    static double unscaledTime();  // unscaled time at the start of this frame
    static double realtimeSinceStartup();  // the clock's time; under a fixed step: unscaledTime
    static double fixedTime();
    static float timeScale();
    static void SetTimeScale(float scale);  // clamped to >= 0
    static float fixedDeltaTime();          // 0.02 by default
    static void SetFixedDeltaTime(double seconds);
    static float maximumDeltaTime();        // longest frame the loop accepts (1/3 s); longer ones are cut
    static std::int64_t frameCount();       // frames started so far

    // Every frame lasts exactly `seconds` (tests, headless runs): runs repeat exactly.
    static void UseFixedStep(double seconds);
    // Frames last what the monotonic clock says.
    static void UseRealClock();
    static void UseClock(std::unique_ptr<FrameClock> clock);
    static bool isFixedStep();
};

// Wall clock in UTC milliseconds. Follows the system clock until Set; then runs on from the set
// instant with the engine's unscaled time (so a fixed-step run sees a repeatable date).
class WallClock {
public:
    static std::int64_t UtcNowMs();
    static void Set(std::int64_t utcMs);
    static void Follow();  // back to the system clock
    static bool isSet();
    // "2026-12-23T10:00:00.000Z" (also without milliseconds, or with a +hh:mm offset).
    static std::optional<std::int64_t> ParseIso(std::string_view text);
    static std::string FormatIso(std::int64_t utcMs);
};

}  // namespace sa
