#pragma once
// Counts one-way latencies in fixed buckets (1 us up to 100 ms, then 1 ms up to 10 s), so millions of
// samples cost a constant amount of memory and percentiles are exact to the bucket.
#include <cstdint>
#include <vector>

namespace sa::loadgen {

class LatencyHistogram {
public:
    LatencyHistogram();

    void Add(int64_t micros);
    void Merge(const LatencyHistogram& other);
    uint64_t Count() const { return _count; }
    // The latency in milliseconds below which a fraction q (0..1] of the samples lie; 0 when empty.
    double PercentileMs(double q) const;
    double MaxMs() const { return static_cast<double>(_maxMicros) / 1000.0; }

private:
    static std::size_t Index(int64_t micros);
    static int64_t UpperMicros(std::size_t index);

    std::vector<uint64_t> _buckets;
    uint64_t _count = 0;
    int64_t _maxMicros = 0;
};

}  // namespace sa::loadgen
