#pragma once
// The local wall clock as a tick count: 100-nanosecond units since 0001-01-01 in local time, the
// unit the daily spin is stored in.
#include <cstdint>

namespace sa {

class LocalTicks {
public:
    static constexpr std::int64_t kPerMillisecond = 10'000;
    static constexpr std::int64_t kPerDay = 864'000'000'000;
    // Ticks from 0001-01-01 to 1970-01-01.
    static constexpr std::int64_t kUnixEpoch = 621'355'968'000'000'000;

    // Now, from the engine's wall clock (so a set clock moves the wheel's day too).
    static std::int64_t Now();
    // The local time of a UTC millisecond instant, in ticks.
    static std::int64_t FromUtcMs(std::int64_t utcMs);
};

}  // namespace sa
