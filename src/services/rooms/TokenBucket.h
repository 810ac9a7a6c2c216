#pragma once
// A per-peer rate limit: rate tokens a second, at most burst saved up.
#include <algorithm>
#include <cstdint>

namespace sa::rooms {

class TokenBucket {
public:
    bool Take(int64_t nowMs, double rate, double burst) {
        if (!_started) _tokens = burst;
        else _tokens = std::min(burst, _tokens + static_cast<double>(nowMs - _lastMs) * rate / 1000.0);
        _lastMs = nowMs;
        _started = true;
        if (_tokens < 1.0) return false;
        _tokens -= 1.0;
        return true;
    }

private:
    double _tokens = 0;
    bool _started = false;  // a clock may start at 0
    int64_t _lastMs = 0;
};

}  // namespace sa::rooms
