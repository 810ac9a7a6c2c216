// Chat across nodes through a redis-server the test starts itself: history with ids that count
// across nodes, fan-out to the nodes that listen, private messages to the node a user is on while
// that node is in the directory, and channel memberships a dead node leaves for one other to take.
#include <functional>
#include <future>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "RedisServer.h"
#include "services/cluster/ChatBus.h"
#include "services/cluster/NodeRegistry.h"

namespace sa::cluster {
namespace {

using namespace std::chrono_literals;
using chat::BridgeMember;

// Polls until `want` messages arrived (or two seconds passed).
std::vector<BusMessage> Collect(ChatBus& bus, std::size_t want) {
    std::vector<BusMessage> got;
    const auto end = std::chrono::steady_clock::now() + 2s;
    while (got.size() < want && std::chrono::steady_clock::now() < end) {
        for (auto& m : bus.Poll()) got.push_back(std::move(m));
        std::this_thread::sleep_for(5ms);
    }
    return got;
}

bool WaitListening(const ChatBus& bus) {
    const auto end = std::chrono::steady_clock::now() + 3s;
    while (!bus.Listening() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(5ms);
    return bus.Listening();
}

bool WaitListening(ChatBus& bus, const std::string& channel) {
    const auto end = std::chrono::steady_clock::now() + 3s;
    while (!bus.IsListening(channel) && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(5ms);
    return bus.IsListening(channel);
}

// Both nodes are in the directory for the whole test unless a test says otherwise.
struct TwoNodes : ::testing::Test {
    test::RedisServer server;
    RedisEndpoint endpoint{"127.0.0.1", server.Port()};
    RedisConnection directory{endpoint};
    ChatBus a{endpoint, "a", 100};
    ChatBus b{endpoint, "b", 100};
    void SetUp() override {
        ASSERT_TRUE(server.Ok());
        ASSERT_TRUE(Announce("a", 60s) && Announce("b", 60s));
        ASSERT_TRUE(WaitListening(a) && WaitListening(b));
    }
    bool Announce(const std::string& id, const std::chrono::milliseconds ttl) {
        return NodeRegistry(directory, ttl).Announce({id, "127.0.0.1:1", "127.0.0.1:2", 0, 1});
    }
    bool NodeKeyGone(const std::string& id) {
        const auto end = std::chrono::steady_clock::now() + 3s;
        while (std::chrono::steady_clock::now() < end) {
            const auto r = directory.Command({"EXISTS", NodeKey(id)});
            if (r && r->Integer() && *r->Integer() == 0) return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }
};

TEST_F(TwoNodes, APublishReachesTheOtherNodesListenersButNotItsOwn) {
    b.Listen("room 1");
    ASSERT_TRUE(WaitListening(b, "room 1"));
    const std::string payload = std::string("hi\nthere\0binary", 15);
    const auto id = a.Publish("room 1", payload);
    ASSERT_TRUE(id);
    EXPECT_EQ(*id, 1);
    const auto got = Collect(b, 1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].kind, BusMessage::Kind::Channel);
    EXPECT_EQ(got[0].target, "room 1");
    EXPECT_EQ(got[0].id, 1);
    EXPECT_EQ(got[0].payload, payload);
    EXPECT_TRUE(a.Poll().empty());
    // Another channel, not listened to, does not arrive.
    ASSERT_TRUE(a.Publish("room 2", "x"));
    EXPECT_TRUE(Collect(b, 1).empty());
}

TEST_F(TwoNodes, HistoryKeepsTheLastMessagesWithIdsCountedAcrossNodes) {
    for (int i = 1; i <= 105; ++i) ASSERT_TRUE((i % 2 ? a : b).Publish("lobby", "m" + std::to_string(i)));
    const auto all = b.History("lobby", -1);
    ASSERT_TRUE(all);
    ASSERT_EQ(all->size(), 100u);
    EXPECT_EQ(all->front().id, 6);
    EXPECT_EQ(all->front().payload, "m6");
    EXPECT_EQ(all->back().id, 105);
    const auto last3 = a.History("lobby", 3);
    ASSERT_EQ(last3->size(), 3u);
    EXPECT_EQ(last3->front().payload, "m103");
    EXPECT_TRUE(a.History("empty", 10)->empty());
}

TEST_F(TwoNodes, APrivateMessageGoesToTheNodeWhereItsUserIs) {
    ASSERT_TRUE(b.SetPresent("u-7", 2s));
    EXPECT_EQ(a.SendToUser("u-7", "psst"), true);
    const auto got = Collect(b, 1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].kind, BusMessage::Kind::User);
    EXPECT_EQ(got[0].target, "u-7");
    EXPECT_EQ(got[0].payload, "psst");
    EXPECT_EQ(a.SendToUser("nobody", "psst"), false);
    // Only the node the user is on can take its presence away.
    ASSERT_TRUE(a.SetAbsent("u-7"));
    EXPECT_EQ(a.SendToUser("u-7", "still there"), true);
    ASSERT_TRUE(b.SetAbsent("u-7"));
    EXPECT_EQ(a.SendToUser("u-7", "gone"), false);
}

// A presence that names a node gone from the directory is no presence, however long it has left.
TEST_F(TwoNodes, AUserWhoseNodeLeftTheDirectoryIsNowhere) {
    ASSERT_TRUE(b.SetPresent("u-8", 60s));
    const struct {
        const char* what;
        std::function<bool()> change;
        bool taken;
    } steps[] = {
        {"node in the directory", [] { return true; }, true},
        {"node withdrawn", [&] { return NodeRegistry(directory).Withdraw("b"); }, false},
        {"node back", [&] { return Announce("b", 60s); }, true},
        {"node stopped renewing", [&] { return Announce("b", 100ms) && NodeKeyGone("b"); }, false},
        {"node announced again", [&] { return Announce("b", 60s); }, true},
    };
    for (const auto& step : steps) {
        ASSERT_TRUE(step.change()) << step.what;
        EXPECT_EQ(a.SendToUser("u-8", step.what), step.taken) << step.what;
        if (!step.taken) continue;
        // Only this step's message: none refused before it was sent after all.
        const auto got = Collect(b, 1);
        ASSERT_EQ(got.size(), 1u) << step.what;
        EXPECT_EQ(got[0].payload, step.what);
    }
    // A node that never announced itself holds nobody either.
    ChatBus ghost{endpoint, "ghost", 100};
    ASSERT_TRUE(ghost.SetPresent("u-9", 60s));
    EXPECT_EQ(a.SendToUser("u-9", "hello"), false);
}

TEST_F(TwoNodes, ListeningComesBackAfterRedisRestarts) {
    b.Listen("room");
    ASSERT_TRUE(WaitListening(b, "room"));
    ASSERT_TRUE(server.Restart());
    ASSERT_TRUE(WaitListening(b, "room"));
    if (!a.Publish("room", "after")) {  // the first may find a dead link
        ASSERT_TRUE(a.Publish("room", "after"));
    }
    const auto got = Collect(b, 1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].payload, "after");
}

// Takes until nothing is left; every member taken, in order.
std::vector<BridgeMember> TakeAll(ChatBus& bus) {
    std::vector<BridgeMember> all;
    for (int call = 0; call < 100; ++call) {
        const auto taken = bus.TakeDeparted();
        if (!taken || taken->empty()) break;
        all.insert(all.end(), taken->begin(), taken->end());
    }
    return all;
}

std::vector<std::string> Payloads(const std::vector<BusMessage>& messages) {
    std::vector<std::string> out;
    for (const auto& m : messages) out.push_back(m.payload);
    return out;
}

// The memberships of a node that left the directory go to exactly one of the nodes that look for
// them, however many look at once; a leave on the dead node afterwards tells nobody a second time,
// and the node back in the directory learns which of its memberships the others had taken as gone.
TEST_F(TwoNodes, TheMembershipsOfANodeThatLeftGoToOneTakerOnce) {
    ChatBus c{endpoint, "c", 100};
    ASSERT_TRUE(Announce("c", 60s));
    std::vector<BridgeMember> members;
    for (int i = 0; i < 300; ++i) {  // more than one call's batch
        members.push_back({"room", "u" + std::to_string(i)});
        members.push_back({"lobby", "u" + std::to_string(i)});
    }
    const auto written = b.RenewMembers(members);
    ASSERT_TRUE(written && written->recorded);
    EXPECT_TRUE(written->restored.empty() && written->stale.empty());
    EXPECT_TRUE(TakeAll(a).empty()) << "node b is in the directory";

    ASSERT_TRUE(Announce("b", 100ms) && NodeKeyGone("b"));
    auto fromC = std::async(std::launch::async, [&] { return TakeAll(c); });
    const auto fromA = TakeAll(a);
    const auto fromCTaken = fromC.get();
    std::set<std::pair<std::string, std::string>> seen;
    for (const auto* taken : {&fromA, &fromCTaken}) {
        for (const auto& m : *taken) EXPECT_TRUE(seen.insert({m.channel, m.user}).second) << m.channel << " " << m.user;
    }
    EXPECT_EQ(seen.size(), members.size());
    EXPECT_TRUE(TakeAll(a).empty());

    // Out of the directory a node records nothing (the others would take it as gone at once).
    EXPECT_EQ(b.Join({"room", "late"}, "joined"), false);
    a.Listen("room");
    ASSERT_TRUE(WaitListening(a, "room"));
    ASSERT_TRUE(b.Leave({"room", "u0"}, "u0 left"));
    EXPECT_TRUE(Collect(a, 1).empty()) << "the taker told the channel already";

    // Back in the directory: what is still there is written again, and what had been taken is named.
    ASSERT_TRUE(Announce("b", 60s));
    const std::vector<BridgeMember> still{{"room", "u1"}, {"lobby", "u1"}, {"room", "late"}};
    const auto back = b.RenewMembers(still);
    ASSERT_TRUE(back && back->recorded);
    EXPECT_EQ(back->restored, (std::vector<BridgeMember>{{"room", "u1"}, {"lobby", "u1"}}));
    EXPECT_TRUE(back->stale.empty());
    // And is the node's again: taken once more when it leaves.
    ASSERT_TRUE(Announce("b", 100ms) && NodeKeyGone("b"));
    EXPECT_EQ(TakeAll(a).size(), still.size());
}

// A leave tells the channel once and leaves nothing for a taker; a membership the node lost without
// a leave (Redis could not be reached then) is named stale by its next renewal, once.
TEST_F(TwoNodes, ALeaveTellsOnceAndARenewalFindsWhatLeftUntold) {
    a.Listen("room");
    ASSERT_TRUE(WaitListening(a, "room"));
    ASSERT_EQ(b.Join({"room", "ann"}, "ann joined"), true);
    ASSERT_EQ(b.Join({"room", "bob"}, "bob joined"), true);
    ASSERT_EQ(b.Join({"room", "cat"}, "cat joined"), true);
    EXPECT_EQ(Payloads(Collect(a, 3)), (std::vector<std::string>{"ann joined", "bob joined", "cat joined"}));

    ASSERT_TRUE(b.Leave({"room", "ann"}, "ann left"));
    EXPECT_EQ(Payloads(Collect(a, 1)), (std::vector<std::string>{"ann left"}));

    const auto renewal = b.RenewMembers({{"room", "cat"}});  // bob went without a word
    ASSERT_TRUE(renewal && renewal->recorded);
    EXPECT_EQ(renewal->stale, (std::vector<BridgeMember>{{"room", "bob"}}));
    EXPECT_TRUE(renewal->restored.empty());
    const auto again = b.RenewMembers({{"room", "cat"}});
    ASSERT_TRUE(again && again->stale.empty());

    ASSERT_TRUE(Announce("b", 100ms) && NodeKeyGone("b"));
    EXPECT_EQ(TakeAll(a), (std::vector<BridgeMember>{{"room", "cat"}}));
    const auto outside = b.RenewMembers({{"room", "cat"}});
    ASSERT_TRUE(outside);
    EXPECT_FALSE(outside->recorded) << "nothing is written for a node out of the directory";
}

// A user who moved to another node and joined the channel there is not taken as gone with the node
// that held them before.
TEST_F(TwoNodes, AMembershipAnotherNodeHoldsNowIsNotTaken) {
    ASSERT_EQ(b.Join({"room", "ann"}, "joined on b"), true);
    ASSERT_EQ(a.Join({"room", "ann"}, "joined on a"), true);
    ChatBus c{endpoint, "c", 100};
    ASSERT_TRUE(Announce("c", 60s));
    ASSERT_TRUE(Announce("b", 100ms) && NodeKeyGone("b"));
    EXPECT_TRUE(TakeAll(c).empty());
    ASSERT_TRUE(Announce("a", 100ms) && NodeKeyGone("a"));
    EXPECT_EQ(TakeAll(c), (std::vector<BridgeMember>{{"room", "ann"}}));
}

}  // namespace
}  // namespace sa::cluster
