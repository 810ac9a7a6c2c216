#pragma once
// How long a message takes from each other player to this client, from the round trips of our pings
// to them (their answer comes back the way their states do). The fastest recent trip counts: a remote
// snake's clock is placed by its fastest state, so the delay that goes with it is the least one too.
#include <cstdint>
#include <deque>
#include <map>
#include <optional>

namespace sa {

class PeerDelays {
public:
    static constexpr double kWindowSeconds = 8.0;  // trips older than this are forgotten
    static constexpr double kMaxTripSeconds = 2.0;  // a longer trip is no measure of the link
    static constexpr std::size_t kMaxPending = 8;    // pings awaiting an answer

    // A ping sent at `sentMs` (our clock, milliseconds).
    void Sent(std::int32_t sentMs);
    // `actor` answered the ping sent at `sentMs`; now is `nowMs`. Answers to pings we never sent,
    // or sent too long ago, are ignored.
    void Answered(std::int32_t actor, std::int32_t sentMs, std::int32_t nowMs);
    // The one-way delay from `actor`, seconds; none before its first answer.
    std::optional<double> OneWay(std::int32_t actor) const;
    void Forget(std::int32_t actor) { _trips.erase(actor); }

private:
    struct Trip {
        std::int32_t atMs;
        double seconds;
    };
    std::deque<std::int32_t> _pending;
    std::map<std::int32_t, std::deque<Trip>> _trips;
};

}  // namespace sa
