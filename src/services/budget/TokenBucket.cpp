/*
 * Nothing runs in the background: each query first adds the units earned since the last one, so
 * the caller must pass milliseconds from one clock throughout.
 */
#include "services/budget/TokenBucket.h"

#include <algorithm>

namespace sa::budget {

TokenBucket::TokenBucket(const double rate, const double burst, const std::int64_t nowMs)
    : _rate(std::max(0.0, rate)), _burst(std::max(1.0, burst)), _tokens(_burst), _lastMs(nowMs) {}

bool TokenBucket::Take(const std::int64_t nowMs, const double cost) {
    Refill(nowMs);
    if (_tokens < cost) return false;
    _tokens -= cost;
    return true;
}

double TokenBucket::Available(const std::int64_t nowMs) {
    Refill(nowMs);
    return _tokens;
}

bool TokenBucket::Full(const std::int64_t nowMs) { return Available(nowMs) >= _burst; }

void TokenBucket::Refill(const std::int64_t nowMs) {
    if (nowMs <= _lastMs) return;  // a clock that steps back gives nothing
    // With rate 10 and burst 20, 5 tokens after 500 ms become 5 + 500 * 10 / 1000 = 10.
    _tokens = std::min(_burst, _tokens + static_cast<double>(nowMs - _lastMs) * _rate / 1000.0);
    _lastMs = nowMs;
}

}  // namespace sa::budget
