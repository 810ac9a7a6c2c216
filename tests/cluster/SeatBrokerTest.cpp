// Rooms and seats across nodes, on a redis-server the test starts itself.
#include <thread>

#include <gtest/gtest.h>

#include "RedisServer.h"
#include "services/cluster/NodeRegistry.h"
#include "services/cluster/SeatBroker.h"

namespace sa::cluster {
namespace {

using namespace std::chrono_literals;

// Members are built in declaration order: the server first, then the connection to its port, then
// the registry and broker that share that connection. Nodes a and b are announced before each
// test, since a room only counts while its node is live.
struct ClusterFixture : ::testing::Test {
    test::RedisServer server;
    RedisConnection redis{{"127.0.0.1", server.Port()}};
    NodeRegistry nodes{redis, 3000ms};
    SeatBroker seats{redis, 5000ms};

    void SetUp() override {
        ASSERT_TRUE(server.Ok());
        ASSERT_TRUE(nodes.Announce({"a", "127.0.0.1:6001", "127.0.0.1:6101", 0, 1}));
        ASSERT_TRUE(nodes.Announce({"b", "127.0.0.1:6002", "127.0.0.1:6102", 0, 1}));
    }
    // Publishes a room, or updates it when the name is already listed. The defaults describe an
    // open room of 15 places for version 1.0, so a test spells out only what differs. A failed
    // assertion returns from this helper only, not from the test that called it.
    void Room(const std::string& name, const std::string& node, int players, int max = 15, bool open = true,
              const std::string& version = "1.0") {
        ASSERT_TRUE(seats.Publish({name, version, node, max, players, open, true}));
    }
};

// The first three rooms each miss one condition: 15 of 15 players, closed, another version. Of the
// two that remain, the one published first wins, although the other is emptier.
TEST_F(ClusterFixture, AJoinGetsTheOldestOpenRoomWithSpaceOnAnyNode) {
    Room("full", "a", 15);
    Room("closed", "a", 1, 15, false);
    Room("other-version", "a", 1, 15, true, "2.0");
    Room("second", "b", 3);
    Room("third", "a", 0);
    const auto seat = seats.Reserve("1.0", "u1");
    ASSERT_TRUE(seat);
    EXPECT_EQ(seat->room, "second");
    EXPECT_EQ(seat->node, "b");
    EXPECT_EQ(seat->token.size(), 32u);
    // An update does not move a room in the order: the full one, with a place again, comes first.
    Room("full", "a", 14);
    EXPECT_EQ(seats.Reserve("1.0", "u2")->room, "full");
}

// 13 players and two held seats make 15, so the third request finds no place even though the
// published count is still 13.
TEST_F(ClusterFixture, HeldSeatsCountAgainstTheRoomSoTwoNodesNeverGiveTheLastPlaceTwice) {
    Room("r", "a", 13);
    const auto one = seats.Reserve("1.0", "u1");
    const auto two = seats.Reserve("1.0", "u2");
    ASSERT_TRUE(one && two);
    EXPECT_NE(one->token, two->token);
    EXPECT_FALSE(seats.Reserve("1.0", "u3"));
}

// The order of claims matters: a wrong user or wrong room leaves the token usable, and the granted
// claim uses it up, so the same call repeated gives Unknown. The last token has the right length
// but was never issued.
TEST_F(ClusterFixture, ASeatTokenIsSingleUseBoundToItsUserAndRoom) {
    Room("r", "a", 0);
    const auto seat = seats.Reserve("1.0", "u1");
    ASSERT_TRUE(seat);
    EXPECT_EQ(seats.Claim(seat->token, "u2", "r"), ClaimResult::WrongUser);
    EXPECT_EQ(seats.Claim(seat->token, "u1", "elsewhere"), ClaimResult::WrongRoom);
    EXPECT_EQ(seats.Claim(seat->token, "u1", "r"), ClaimResult::Granted);
    EXPECT_EQ(seats.Claim(seat->token, "u1", "r"), ClaimResult::Unknown);
    EXPECT_EQ(seats.Claim("00112233445566778899aabbccddeeff", "u1", "r"), ClaimResult::Unknown);
}

// With 14 of 15 players there is one place to hold. It is refused to u2 while the 150 ms hold
// lasts, and given to u2 after a 300 ms wait.
TEST_F(ClusterFixture, AnExpiredSeatIsRefusedAndItsPlaceComesBack) {
    SeatBroker quick(redis, 150ms);
    Room("r", "a", 14);
    const auto seat = quick.Reserve("1.0", "u1");
    ASSERT_TRUE(seat);
    EXPECT_FALSE(quick.Reserve("1.0", "u2"));
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(quick.Claim(seat->token, "u1", "r"), ClaimResult::Unknown);
    EXPECT_TRUE(quick.Reserve("1.0", "u2"));
}

TEST_F(ClusterFixture, ANodeThatStopsRenewingIsForgottenWithItsRooms) {
    NodeRegistry shortLived(redis, 200ms);
    ASSERT_TRUE(shortLived.Announce({"gone", "127.0.0.1:6003", "127.0.0.1:6103", 5, 1}));
    // Published before on-a, so it would be picked first if the expired node's rooms still
    // counted.
    Room("on-gone", "gone", 0);
    Room("on-a", "a", 0);
    ASSERT_EQ(nodes.Nodes()->size(), 3u);
    std::this_thread::sleep_for(400ms);
    ASSERT_TRUE(nodes.Announce({"a", "127.0.0.1:6001", "127.0.0.1:6101", 0, 1}));
    const auto live = nodes.Nodes();
    ASSERT_TRUE(live);
    // Nodes a and b remain: their 3000 ms lifetime outlasts the 400 ms sleep, while the 200 ms of
    // the third does not.
    EXPECT_EQ(live->size(), 2u);
    const auto seat = seats.Reserve("1.0", "u1");
    ASSERT_TRUE(seat);
    EXPECT_EQ(seat->room, "on-a");
}

TEST_F(ClusterFixture, NewRoomsGoToTheLeastLoadedNodeAndLoadIsPerShard) {
    ASSERT_TRUE(nodes.Announce({"a", "127.0.0.1:6001", "127.0.0.1:6101", 40, 4}));  // 10 a shard
    // Node b has fewer players in total, but 12 on its one shard is more than the 10 a shard of
    // node a, so a is chosen.
    ASSERT_TRUE(nodes.Announce({"b", "127.0.0.1:6002", "127.0.0.1:6102", 12, 1}));
    EXPECT_EQ(nodes.LeastLoaded()->id, "a");
    ASSERT_TRUE(nodes.Announce({"c", "127.0.0.1:6004", "127.0.0.1:6104", 3, 1}));
    // The sum over all nodes is 40 + 12 + 3 = 55; without node a it is 15.
    EXPECT_EQ(nodes.PlayersInRooms(), 55);
    ASSERT_TRUE(nodes.Withdraw("a"));
    EXPECT_EQ(nodes.LeastLoaded()->id, "c");
    EXPECT_EQ(nodes.PlayersInRooms(), 15);
}

TEST_F(ClusterFixture, AfterARedisRestartNodesAnnounceAgainAndJoinsWork) {
    Room("r", "a", 0);
    ASSERT_TRUE(server.Restart());
    // The first call may find the old connection dead; a node's next renewal brings it back.
    if (!nodes.Announce({"a", "127.0.0.1:6001", "127.0.0.1:6101", 0, 1})) {
        ASSERT_TRUE(nodes.Announce({"a", "127.0.0.1:6001", "127.0.0.1:6101", 0, 1}));
    }
    // Announcing the node brings back the node alone. Its rooms must be published again before a
    // seat can be reserved.
    EXPECT_FALSE(seats.Reserve("1.0", "u1"));  // the listing went with the old server
    Room("r", "a", 0);
    EXPECT_TRUE(seats.Reserve("1.0", "u1"));
}

}  // namespace
}  // namespace sa::cluster
