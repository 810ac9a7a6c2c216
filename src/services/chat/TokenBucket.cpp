/*
 * Tokens accrue lazily: Take first credits the time since the last refill, capped at the burst,
 * then spends one whole token.
 */
#include "services/chat/TokenBucket.h"

#include <algorithm>

namespace sa::chat {

// A burst below 1 is raised to 1, else Take could never succeed.
TokenBucket::TokenBucket(const double rate, const double burst, const std::int64_t nowMs)
    : _rate(rate), _burst(std::max(1.0, burst)), _tokens(_burst), _lastMs(nowMs) {}

bool TokenBucket::Take(const std::int64_t nowMs) {
    Refill(nowMs);
    if (_tokens < 1.0) return false;
    _tokens -= 1.0;
    return true;
}

void TokenBucket::Refill(const std::int64_t nowMs) {
    if (nowMs <= _lastMs) return;  // a clock that steps back gives nothing
    _tokens = std::min(_burst, _tokens + static_cast<double>(nowMs - _lastMs) * _rate / 1000.0);
    _lastMs = nowMs;
}

}  // namespace sa::chat
