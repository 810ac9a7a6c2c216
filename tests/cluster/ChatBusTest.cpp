// Chat across nodes through a redis-server the test starts itself: history with ids that count
// across nodes, fan-out to the nodes that listen, private messages to the node a user is on while
// that node is in the directory.
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "RedisServer.h"
#include "services/cluster/ChatBus.h"
#include "services/cluster/NodeRegistry.h"

namespace sa::cluster {
namespace {

using namespace std::chrono_literals;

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

}  // namespace
}  // namespace sa::cluster
