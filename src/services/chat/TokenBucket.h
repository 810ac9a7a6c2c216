#pragma once
// A per-peer rate limit: `rate` operations a second on average, up to `burst` at once.
#include <cstdint>

namespace sa::chat {

class TokenBucket {
public:
    TokenBucket(double rate, double burst, std::int64_t nowMs);

    // Takes one token if there is one.
    bool Take(std::int64_t nowMs);

private:
    void Refill(std::int64_t nowMs);

    double _rate;
    double _burst;
    double _tokens;
    std::int64_t _lastMs;
};

}  // namespace sa::chat
