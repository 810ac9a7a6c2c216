// The delay to each other player and the place of their clock, from the round trips of our pings:
// the fastest recent trip counts, and answers that no ping of ours asked for change nothing.
#include <gtest/gtest.h>

#include "arena/PeerDelays.h"

namespace sa::test {
namespace {

TEST(PeerDelays, TheFastestRecentTripHalvedIsTheDelayOfEachPlayer) {
    PeerDelays d;
    EXPECT_FALSE(d.OneWay(2).has_value());
    struct Trip {
        std::int32_t actor, sentMs, nowMs;
    };
    for (const Trip t : {Trip{2, 1000, 1240}, Trip{2, 2000, 2200}, Trip{3, 2000, 2060}, Trip{2, 3000, 3260}}) {
        d.Sent(t.sentMs);
        d.Answered(t.actor, t.sentMs, t.sentMs, t.nowMs);
    }
    EXPECT_DOUBLE_EQ(*d.OneWay(2), 0.100);
    EXPECT_DOUBLE_EQ(*d.OneWay(3), 0.030);
    // Trips older than the window are forgotten once a newer one comes.
    const std::int32_t later = 3000 + static_cast<std::int32_t>(PeerDelays::kWindowSeconds * 1000) + 500;
    d.Sent(later);
    d.Answered(2, later, later, later + 300);
    EXPECT_DOUBLE_EQ(*d.OneWay(2), 0.150);
}

TEST(PeerDelays, TheOtherClockIsPlacedByTheMidpointOfTheFastestTrip) {
    // Their clock runs 5 s behind ours. Each trip: sent on ours, answered on theirs after the trip
    // out, back on ours after the trip home.
    struct Trip {
        std::int32_t sentMs, outMs, homeMs;
    };
    constexpr std::int32_t kBehindMs = 5000;
    PeerDelays d;
    EXPECT_FALSE(d.ClockOffset(2).has_value());
    for (const Trip t : {Trip{10'000, 160, 200}, Trip{11'000, 100, 100}, Trip{12'000, 220, 180}}) {
        d.Sent(t.sentMs);
        d.Answered(2, t.sentMs, t.sentMs + t.outMs - kBehindMs, t.sentMs + t.outMs + t.homeMs);
    }
    EXPECT_DOUBLE_EQ(*d.ClockOffset(2), -5.0) << "the even 100 + 100 ms trip places it exactly";
    // The link gets slower (and uneven): the place of the clock stays where the fast trip put it.
    for (std::int32_t i = 0; i < 4; ++i) {
        const std::int32_t sent = 13'000 + i * 1000;
        d.Sent(sent);
        d.Answered(2, sent, sent + 300 - kBehindMs, sent + 300 + 340);
    }
    EXPECT_DOUBLE_EQ(*d.ClockOffset(2), -5.0);
    EXPECT_DOUBLE_EQ(*d.OneWay(2), 0.100);
}

TEST(PeerDelays, AnswersToNoPingOfOursOrFromTooLongAgoAreIgnored) {
    struct Case {
        const char* what;
        std::int32_t echoed, nowMs;
    };
    for (const Case c : {Case{"a ping never sent", 999, 1010}, Case{"from the future", 1000, 990},
                         Case{"longer than any link", 1000, 1000 + 1000 * static_cast<std::int32_t>(PeerDelays::kMaxTripSeconds) + 1}}) {
        PeerDelays d;
        d.Sent(1000);
        d.Answered(2, c.echoed, c.echoed, c.nowMs);
        EXPECT_FALSE(d.OneWay(2).has_value()) << c.what;
    }
    // Only the last few pings await an answer: a flood of our own pings forgets the oldest.
    PeerDelays d;
    d.Sent(1);
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(PeerDelays::kMaxPending); ++i) d.Sent(100 + i);
    d.Answered(2, 1, 1, 50);
    EXPECT_FALSE(d.OneWay(2).has_value());
}

}  // namespace
}  // namespace sa::test
