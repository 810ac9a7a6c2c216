#pragma once
// A rate limit for one peer or one address: `rate` units a second on average, at most `burst` saved up.
// A unit is whatever the owner counts: messages, bytes, rooms, joins.
#include <cstdint>

namespace sa::budget {

class TokenBucket {
public:
    TokenBucket() = default;  // no budget at all until given one
    TokenBucket(double rate, double burst, std::int64_t nowMs);

    // Takes `cost` units if they are there; nothing is taken when they are not.
    bool Take(std::int64_t nowMs, double cost = 1.0);
    // The units there are now.
    double Available(std::int64_t nowMs);
    // True when the bucket has refilled completely (nothing spent is still owed).
    bool Full(std::int64_t nowMs);

private:
    void Refill(std::int64_t nowMs);

    double _rate = 0;
    double _burst = 0;
    double _tokens = 0;
    std::int64_t _lastMs = 0;
};

}  // namespace sa::budget
