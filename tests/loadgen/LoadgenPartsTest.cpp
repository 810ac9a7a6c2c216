// The load generator's own arithmetic: percentiles, loss and order accounting, option bounds.
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LatencyHistogram.h"
#include "LoadOptions.h"
#include "Receiver.h"

namespace sa::loadgen {
namespace {

TEST(LatencyHistogram, PercentilesOfKnownSamples) {
    LatencyHistogram h;
    EXPECT_EQ(h.PercentileMs(0.99), 0.0) << "empty";
    // One sample per microsecond value makes rank and value the same number: the 0.50 percentile
    // is the 50th smallest of 100, 50 us, read back as 0.050 ms. Samples go in as microseconds and
    // come out as milliseconds.
    for (int us = 1; us <= 100; ++us) h.Add(us);
    EXPECT_EQ(h.Count(), 100u);
    EXPECT_DOUBLE_EQ(h.PercentileMs(0.50), 0.050);
    EXPECT_DOUBLE_EQ(h.PercentileMs(0.99), 0.099);
    EXPECT_DOUBLE_EQ(h.PercentileMs(1.0), 0.100);
    EXPECT_DOUBLE_EQ(h.MaxMs(), 0.100);
}

TEST(LatencyHistogram, SlowSamplesLandInMillisecondBucketsAndMerge) {
    LatencyHistogram fast, slow;
    for (int i = 0; i < 98; ++i) fast.Add(200);
    slow.Add(250'400);       // 250.4 ms: reported at its bucket's top, 251 ms
    slow.Add(60'000'000);    // a minute: beyond the last bucket, reported as the maximum seen
    fast.Merge(slow);
    EXPECT_EQ(fast.Count(), 100u);
    // 98 of the 100 merged samples are 200 us, so rank 98 is the last fast one. Rank 99 falls on
    // the 250.4 ms sample and rank 100 on the minute, which shows that the merge carried over both
    // the buckets and the maximum.
    EXPECT_DOUBLE_EQ(fast.PercentileMs(0.98), 0.2);
    EXPECT_DOUBLE_EQ(fast.PercentileMs(0.99), 251.0);
    EXPECT_DOUBLE_EQ(fast.PercentileMs(1.0), 60'000.0);
    fast.Add(-5);  // clock rounding never makes a negative bucket
    // The negative sample is still counted, not dropped.
    EXPECT_EQ(fast.Count(), 101u);
}

struct PingCase {
    const char* name;
    std::vector<int32_t> seqs;   // from sender 1, in arrival order
    // Needed to see a lost tail: with 1 and 2 received there is no gap between arrivals, and just
    // the comparison with 5 sent shows that 3 are lost.
    int32_t lastSent;            // what sender 1 sent in all
    // How many senders should have been heard. With 3 expected and one heard, 2 are silent; -1
    // means the number is unknown, and then no silence is counted.
    int expectedPeers;
    // A repeated number counts as out of order and not as lost: 1, 2, 2, 3 gives 0 lost and 1 out
    // of order.
    uint64_t lost, outOfOrder, silent;
};

TEST(Receiver, CountsLostReorderedAndSilent) {
    const std::vector<PingCase> cases{
        {"all in order", {1, 2, 3}, 3, 1, 0, 0, 0},
        {"a gap", {1, 2, 4}, 4, 1, 1, 0, 0},
        {"a repeat", {1, 2, 2, 3}, 3, 1, 0, 1, 0},
        {"the tail never came", {1, 2}, 5, 1, 3, 0, 0},
        {"two roommates never heard", {1}, 1, 3, 0, 0, 2},
        {"echo: peers unknown", {1}, 1, -1, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TrafficStats stats;
        Window window;
        // The end is as late as it can be, so pings stamped with the present time are not cut off
        // by it.
        window.endUs = std::numeric_limits<int64_t>::max();
        Receiver r(/*self=*/0, stats, window);
        // The stamp has 32 bits for the send time, so the cast keeps just the low half of the
        // microsecond clock.
        for (const int32_t seq : c.seqs) r.OnPing(PingArgs(Stamp{1, seq, static_cast<int32_t>(NowUs())}));
        r.OnPing(PingArgs(Stamp{0, 7, 0}));  // its own call, run at once on the sender: not a sample
        // Indexed by sender: slot 0 is the receiver's own count and slot 1 is sender 1's. The 7
        // calls in slot 0 must not show up as losses.
        std::vector<int32_t> last{7, c.lastSent};
        r.Finish(last, c.expectedPeers);
        EXPECT_EQ(stats.rpcsLost, c.lost);
        EXPECT_EQ(stats.rpcsOutOfOrder, c.outOfOrder);
        EXPECT_EQ(stats.silentPeers, c.silent);
        // Repeats are included here, while the receiver's own ping is not.
        EXPECT_EQ(stats.rpcsReceived, c.seqs.size());
    }
}

TEST(Receiver, OnlySendsInsideTheWindowAreMeasuredAndStreamGapsAreNotErrors) {
    TrafficStats stats;
    Window window;
    window.startUs = 1'000;
    window.endUs = 2'000;
    Receiver r(0, stats, window);
    r.OnState(TransformValues(Stamp{2, 1, 500}));    // before the window: tracked, not measured
    // The first of the two measured sends; the other is at 1'900. Numbers 3 and 4 are the ones
    // missing between them, which gives the 2 lost states.
    r.OnState(TransformValues(Stamp{2, 2, 1'500}));
    r.OnState(TransformValues(Stamp{2, 5, 1'900}));  // two ticks lost on the unreliable channel
    r.OnState(TransformValues(Stamp{2, 6, 2'000}));  // the window is half-open
    r.OnState(WireValues{1.0f, 2.0f});              // not ours
    EXPECT_EQ(stats.statesReceived, 2u);
    EXPECT_EQ(stats.stateLatency.Count(), 2u);
    EXPECT_EQ(stats.statesLost, 2u);
    // Lost states have their own counter and stay out of the error total.
    EXPECT_EQ(stats.Errors(), 0u);
}

TEST(LoadOptions, RefusesWhatWouldNotEndOrNotStayLocal) {
    LoadOptions good;
    good.server = "127.0.0.1:5055";
    good.appId = "app";
    EXPECT_EQ(Validate(good), "");
    struct Bad {
        const char* name;
        // A lambda without captures converts to this plain function pointer, so the table needs no
        // std::function.
        void (*change)(LoadOptions&);
    };
    const std::vector<Bad> bad{
        {"remote host", [](LoadOptions& o) { o.server = "10.1.2.3:5055"; }},
        {"no port", [](LoadOptions& o) { o.server = "127.0.0.1"; }},
        {"port zero", [](LoadOptions& o) { o.server = "127.0.0.1:0"; }},
        {"no clients", [](LoadOptions& o) { o.clients = 0; }},
        {"too many clients", [](LoadOptions& o) { o.clients = 5000; }},
        {"endless", [](LoadOptions& o) { o.seconds = 0; }},
        {"too long", [](LoadOptions& o) { o.seconds = 100000; }},
        {"no rate", [](LoadOptions& o) { o.rate = 0; }},
        {"rate beyond the client's", [](LoadOptions& o) { o.rate = 101; }},
        {"no room", [](LoadOptions& o) { o.roomSize = 0; }},
        {"rooms without an app id", [](LoadOptions& o) { o.appId.clear(); }},
        {"both one server and several", [](LoadOptions& o) { o.servers = {"127.0.0.1:5056"}; }},
        {"no server at all", [](LoadOptions& o) { o.server.clear(); }},
        {"one of several remote", [](LoadOptions& o) {
             // The single server has to go first, because naming both one server and several is
             // refused by itself and would hide the reason under test.
             o.server.clear();
             o.servers = {"127.0.0.1:5055", "10.1.2.3:5056"};
         }},
        {"more clients than the servers take", [](LoadOptions& o) {
             o.server.clear();
             o.servers = {"127.0.0.1:5055", "127.0.0.1:5056"};
             o.clients = 8001;
         }},
    };
    for (const auto& b : bad) {
        // Each case starts from a fresh copy of the accepted options, so an earlier change cannot
        // cause a later refusal.
        LoadOptions o = good;
        b.change(o);
        // Validate returns an empty string for options it accepts, so any text at all is a
        // refusal.
        EXPECT_NE(Validate(o), "") << b.name;
    }
    LoadOptions echo = good;
    // The same empty app id is refused above for a rooms run; the echo flag is what makes it
    // acceptable.
    echo.appId.clear();
    echo.echo = true;
    EXPECT_EQ(Validate(echo), "") << "the echo server has no app id";
    LoadOptions named = good;
    named.server = "localhost:5055";
    EXPECT_EQ(Validate(named), "") << "a name that resolves to loopback";
}

TEST(LoadOptions, SeveralServersTakeWholeRoomsInTurn) {
    LoadOptions o;
    o.servers = {"127.0.0.1:1", "127.0.0.1:2", "127.0.0.1:3"};
    o.roomSize = 2;
    o.clients = 8000;
    o.appId = "app";
    EXPECT_EQ(Validate(o), "") << "two servers or more share more clients than one host takes";
    // The client index divided by the room size gives the room, and the room modulo the number of
    // servers gives the server. Client 3 is in room 1 and goes to the second server; client 6 is
    // in room 3, and 3 modulo 3 brings it back to the first. Roommates thus share a server.
    const std::vector<std::string> expected{"127.0.0.1:1", "127.0.0.1:1", "127.0.0.1:2", "127.0.0.1:2",
                                            "127.0.0.1:3", "127.0.0.1:3", "127.0.0.1:1"};
    for (int i = 0; i < static_cast<int>(expected.size()); ++i) EXPECT_EQ(ServerFor(o, i), expected[static_cast<std::size_t>(i)]) << i;
    LoadOptions one;
    one.server = "127.0.0.1:9";
    // With no list of servers, a client index beyond the first room still maps to the single
    // server.
    EXPECT_EQ(ServerFor(one, 5), "127.0.0.1:9");
}

}  // namespace
}  // namespace sa::loadgen
