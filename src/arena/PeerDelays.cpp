/*
 * Turns ping round trips into a delay and a clock offset per player. Sent remembers a stamp,
 * Answered checks it and stores a trip, and both queries read the fastest trip kept.
 */
#include "arena/PeerDelays.h"

#include <algorithm>

namespace sa {

void PeerDelays::Sent(const std::int32_t sentMs) {
    _pending.push_back(sentMs);
    while (_pending.size() > kMaxPending) _pending.pop_front();
}

void PeerDelays::Answered(const std::int32_t actor, const std::int32_t sentMs, const std::int32_t answeredMs,
                          const std::int32_t nowMs) {
    // The stamp stays pending after a match, because one ping can be answered by several players.
    if (std::find(_pending.begin(), _pending.end(), sentMs) == _pending.end()) return;
    const double seconds = (static_cast<double>(nowMs) - sentMs) / 1000.0;
    if (seconds < 0.0 || seconds > kMaxTripSeconds) return;
    const double midpointMs = (static_cast<double>(sentMs) + static_cast<double>(nowMs)) / 2.0;
    std::deque<Trip>& trips = _trips[actor];
    // Sent at 1000, answered at 6100 on their clock, back at 1200: the trip is 0.2 s, its midpoint
    // 1100, the offset 5.0 s, and OneWay gives 0.1 s.
    trips.push_back({nowMs, seconds, (static_cast<double>(answeredMs) - midpointMs) / 1000.0});
    const double windowMs = kWindowSeconds * 1000.0;
    while (!trips.empty() && static_cast<double>(nowMs) - trips.front().atMs > windowMs) trips.pop_front();
}

// The pointer goes into the stored trips, so use it before the next Answered or Forget.
const PeerDelays::Trip* PeerDelays::Fastest(const std::int32_t actor) const {
    const auto it = _trips.find(actor);
    if (it == _trips.end() || it->second.empty()) return nullptr;
    const Trip* fastest = &it->second.front();
    for (const Trip& t : it->second)
        if (t.seconds < fastest->seconds) fastest = &t;
    return fastest;
}

std::optional<double> PeerDelays::OneWay(const std::int32_t actor) const {
    const Trip* t = Fastest(actor);
    return t ? std::optional<double>(t->seconds / 2.0) : std::nullopt;
}

std::optional<double> PeerDelays::ClockOffset(const std::int32_t actor) const {
    const Trip* t = Fastest(actor);
    return t ? std::optional<double>(t->offsetSeconds) : std::nullopt;
}

}  // namespace sa
