#include "arena/PeerDelays.h"

#include <algorithm>

namespace sa {

void PeerDelays::Sent(const std::int32_t sentMs) {
    _pending.push_back(sentMs);
    while (_pending.size() > kMaxPending) _pending.pop_front();
}

void PeerDelays::Answered(const std::int32_t actor, const std::int32_t sentMs, const std::int32_t nowMs) {
    if (std::find(_pending.begin(), _pending.end(), sentMs) == _pending.end()) return;
    const double seconds = (static_cast<double>(nowMs) - sentMs) / 1000.0;
    if (seconds < 0.0 || seconds > kMaxTripSeconds) return;
    std::deque<Trip>& trips = _trips[actor];
    trips.push_back({nowMs, seconds});
    const double windowMs = kWindowSeconds * 1000.0;
    while (!trips.empty() && static_cast<double>(nowMs) - trips.front().atMs > windowMs) trips.pop_front();
}

std::optional<double> PeerDelays::OneWay(const std::int32_t actor) const {
    const auto it = _trips.find(actor);
    if (it == _trips.end() || it->second.empty()) return std::nullopt;
    double least = it->second.front().seconds;
    for (const Trip& t : it->second) least = std::min(least, t.seconds);
    return least / 2.0;
}

}  // namespace sa
