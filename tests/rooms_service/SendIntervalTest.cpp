// A shard that reads and sends once per interval: every receiver still gets each sender's RPCs and
// states in the order sent, and a paced shard puts what one receiver is sent over an interval into
// shared datagrams instead of one per message.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "RoomsTestHarness.h"

namespace sa::testing {
namespace {

constexpr int kSends = 120;

class SendInterval : public RoomsFixture, public ::testing::WithParamInterface<int64_t> {
protected:
    void Customise(rooms::RoomsServerOptions& options) override { options.sendIntervalUs = GetParam(); }
};

// The sequence numbers each sender's RPCs carried, in arrival order ("rpc:Seq(7) from a").
std::map<std::string, std::vector<int>> RpcsBySender(const Recorder& seen) {
    std::map<std::string, std::vector<int>> out;
    for (const std::string& e : seen.events) {
        if (e.rfind("rpc:Seq(", 0) != 0) continue;
        const auto close = e.find(')');
        const auto from = e.find(" from ");
        out[e.substr(from + 6)].push_back(std::stoi(e.substr(8, close - 8)));
    }
    return out;
}

TEST_P(SendInterval, EachSendersOrderIsKeptAndPacedSendsShareDatagrams) {
    TestClient& a = InRoom("a");
    TestClient& b = InRoom("b");
    TestClient& c = InRoom("c");
    ASSERT_TRUE(PumpUntil([&] { return c.client.PlayerList().size() == 3; }));
    const uint32_t viewA = a.client.Instantiate("Player", {}, {}, {});
    const uint32_t viewB = b.client.Instantiate("Player", {}, {}, {});
    ASSERT_TRUE(PumpUntil([&] { return c.client.Exists(viewA) && c.client.Exists(viewB); }));

    const rooms::RoomsServerMetrics before = server.Metrics();
    // One message at a time, about a millisecond apart: unpaced, each would leave on its own.
    for (int i = 0; i < kSends; ++i) {
        a.client.Rpc(viewA, "Seq", RpcTarget::Others, {int32_t{i}});
        b.client.Rpc(viewB, "Seq", RpcTarget::Others, {int32_t{i}});
        a.client.SendState(viewA, {int32_t{0}, int32_t{i}});
        b.client.SendState(viewB, {int32_t{1}, int32_t{i}});
        Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(PumpUntil([&] {
        const auto rpcs = RpcsBySender(c.seen);
        return rpcs.count("a") != 0 && rpcs.at("a").size() == kSends && rpcs.count("b") != 0 && rpcs.at("b").size() == kSends;
    }, 5000));
    const rooms::RoomsServerMetrics after = server.Metrics();

    for (const auto& [sender, seqs] : RpcsBySender(c.seen)) {
        for (int i = 0; i < kSends; ++i) ASSERT_EQ(seqs[static_cast<std::size_t>(i)], i) << "from " << sender;
    }
    // States are unreliable: some may be dropped, but never reordered.
    std::map<int32_t, int32_t> lastState{{0, -1}, {1, -1}};
    std::map<int32_t, int> states;
    for (const auto& values : c.seen.states) {
        ASSERT_EQ(values.size(), 2u);
        const int32_t sender = std::get<int32_t>(values[0]);
        const int32_t seq = std::get<int32_t>(values[1]);
        EXPECT_GT(seq, lastState[sender]) << "from sender " << sender;
        lastState[sender] = seq;
        ++states[sender];
    }
    EXPECT_GT(states[0], kSends / 2);
    EXPECT_GT(states[1], kSends / 2);

    const auto messages = static_cast<double>(after.messagesOut - before.messagesOut);
    const auto datagrams = static_cast<double>(after.datagramsOut - before.datagramsOut);
    ASSERT_GT(datagrams, 0);
    if (GetParam() >= 10000) {
        // Some ten messages reach each receiver per interval; acknowledgements share the datagrams too.
        EXPECT_GE(messages / datagrams, 2.0) << messages << " messages in " << datagrams << " datagrams";
    }
}

INSTANTIATE_TEST_SUITE_P(Pacing, SendInterval, ::testing::Values(int64_t{0}, int64_t{1000}, int64_t{20000}),
                         [](const auto& p) { return "every_" + std::to_string(p.param) + "_us"; });

}  // namespace
}  // namespace sa::testing
