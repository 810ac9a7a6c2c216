/*
 * Builds and reads the values of both message kinds and supplies the clock for their stamps. The
 * stamp takes the first three places in both, so ReadStamp serves either kind.
 */
#include "Traffic.h"

#include <chrono>
#include <cmath>

namespace sa::loadgen {
namespace {
const auto kEpoch = std::chrono::steady_clock::now();
}  // namespace

int64_t NowUs() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - kEpoch).count();
}

WireValues TransformValues(const Stamp& stamp) {
    // Each player circles its own spot, so the values change every tick as a real snake's would.
    const float t = static_cast<float>(stamp.seq) * 0.05f;
    // A quaternion holds the sine and cosine of half the angle, so the turn about y is t itself.
    const float yaw = t * 0.5f;
    const float cx = static_cast<float>(stamp.sender % 64) * 10.0f;
    const float cz = static_cast<float>(stamp.sender / 64) * 10.0f;
    return WireValues{stamp.sender, stamp.seq, stamp.sentUs,
                      cx + std::cos(t), 0.0f, cz + std::sin(t),
                      0.0f, std::sin(yaw), 0.0f, std::cos(yaw),
                      1.0f, 1.0f, 1.0f};
}

WireValues PingArgs(const Stamp& stamp) { return WireValues{stamp.sender, stamp.seq, stamp.sentUs}; }

std::optional<Stamp> ReadStamp(const WireValues& values) {
    // Longer lists pass, since the transform follows the stamp.
    if (values.size() < 3) return std::nullopt;
    // get_if gives null for another type, so foreign values end in nullopt, not an exception.
    const auto* sender = std::get_if<int32_t>(&values[0]);
    const auto* seq = std::get_if<int32_t>(&values[1]);
    const auto* sent = std::get_if<int32_t>(&values[2]);
    if (sender == nullptr || seq == nullptr || sent == nullptr) return std::nullopt;
    return Stamp{*sender, *seq, *sent};
}

}  // namespace sa::loadgen
