#include "progression/LocalTicks.h"

#include <ctime>

#include "platform/engine_time.h"

namespace sa {

namespace {

// The zone's offset from UTC at that instant, in seconds (daylight saving included).
std::int64_t LocalOffsetSeconds(const std::int64_t utcMs) {
    const std::time_t seconds = static_cast<std::time_t>(utcMs / 1000);
    std::tm local{};
    if (!localtime_r(&seconds, &local)) return 0;
    return static_cast<std::int64_t>(local.tm_gmtoff);
}

}  // namespace

std::int64_t LocalTicks::FromUtcMs(const std::int64_t utcMs) {
    return kUnixEpoch + (utcMs + LocalOffsetSeconds(utcMs) * 1000) * kPerMillisecond;
}

std::int64_t LocalTicks::Now() { return FromUtcMs(WallClock::UtcNowMs()); }

}  // namespace sa
