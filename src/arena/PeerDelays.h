#pragma once
// How long a message takes from each other player to this client, and how far their clock is from
// ours, from the round trips of our pings to them (their answer comes back the way their states do,
// with their clock at the answer). The fastest recent trip counts: the less time a trip spent on the
// way, the less room it leaves for the two halves to differ, so its midpoint places their clock best.
// The clock's place does not move when the link gets slower (only the trips do), so a remote snake
// placed by it stays where it is drawn while the delay changes.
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
    // `actor` answered the ping sent at `sentMs` when its clock read `answeredMs`; now is `nowMs`.
    // Answers to pings we never sent, or sent too long ago, are ignored.
    void Answered(std::int32_t actor, std::int32_t sentMs, std::int32_t answeredMs, std::int32_t nowMs);
    // The one-way delay from `actor`, seconds; none before its first answer.
    std::optional<double> OneWay(std::int32_t actor) const;
    // `actor`'s clock less ours, seconds; none before its first answer.
    std::optional<double> ClockOffset(std::int32_t actor) const;
    void Forget(std::int32_t actor) { _trips.erase(actor); }

private:
    struct Trip {
        std::int32_t atMs;
        double seconds;
        double offsetSeconds;  // their clock at the answer less the midpoint of the trip on ours
    };
    const Trip* Fastest(std::int32_t actor) const;
    std::deque<std::int32_t> _pending;
    std::map<std::int32_t, std::deque<Trip>> _trips;
};

}  // namespace sa
