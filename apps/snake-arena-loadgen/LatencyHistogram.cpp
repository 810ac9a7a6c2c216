#include "LatencyHistogram.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace sa::loadgen {
namespace {
constexpr int64_t kFineLimitUs = 100'000;      // 1 us buckets below this
constexpr int64_t kCoarseStepUs = 1'000;       // then 1 ms buckets
constexpr int64_t kCoarseLimitUs = 10'000'000; // and one bucket for everything slower
constexpr std::size_t kFine = kFineLimitUs;
constexpr std::size_t kCoarse = (kCoarseLimitUs - kFineLimitUs) / kCoarseStepUs;
}  // namespace

LatencyHistogram::LatencyHistogram() : _buckets(kFine + kCoarse + 1, 0) {}

std::size_t LatencyHistogram::Index(int64_t micros) {
    if (micros < kFineLimitUs) return static_cast<std::size_t>(micros);
    if (micros < kCoarseLimitUs) return kFine + static_cast<std::size_t>((micros - kFineLimitUs) / kCoarseStepUs);
    return kFine + kCoarse;
}

int64_t LatencyHistogram::UpperMicros(std::size_t index) {
    if (index < kFine) return static_cast<int64_t>(index);
    if (index < kFine + kCoarse) return kFineLimitUs + static_cast<int64_t>(index - kFine + 1) * kCoarseStepUs;
    return std::numeric_limits<int64_t>::max();  // beyond the last bucket: the slowest sample tells
}

void LatencyHistogram::Add(int64_t micros) {
    // Sender and receiver read one clock, so a negative value can only be rounding at the edge.
    micros = std::max<int64_t>(micros, 0);
    ++_buckets[Index(micros)];
    ++_count;
    _maxMicros = std::max(_maxMicros, micros);
}

void LatencyHistogram::Merge(const LatencyHistogram& other) {
    for (std::size_t i = 0; i < _buckets.size(); ++i) _buckets[i] += other._buckets[i];
    _count += other._count;
    _maxMicros = std::max(_maxMicros, other._maxMicros);
}

double LatencyHistogram::PercentileMs(double q) const {
    if (_count == 0) return 0.0;
    q = std::clamp(q, 0.0, 1.0);
    const auto rank = std::max<uint64_t>(1, static_cast<uint64_t>(std::ceil(q * static_cast<double>(_count))));
    uint64_t seen = 0;
    for (std::size_t i = 0; i < _buckets.size(); ++i) {
        seen += _buckets[i];
        if (seen >= rank) return static_cast<double>(std::min(UpperMicros(i), _maxMicros)) / 1000.0;
    }
    return MaxMs();
}

}  // namespace sa::loadgen
