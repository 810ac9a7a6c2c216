// The server program with several room shards: players connected to different shards of one node
// meet in one room and play (RPCs, streams, a late joiner's replay), the players-in-rooms count is
// the node's, and the game side sees one join however many shards it was handed through.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/rooms_service/RoomsTestHarness.h"
#include "tests/server/MetricsScrape.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/ScratchFolder.h"

namespace sa {
namespace {

using namespace std::chrono_literals;
using testing::TestClient;

constexpr const char* kAppId = "shards-test";

class ShardsTest : public ::testing::Test {
protected:
    void SetUp() override {
        _server = std::make_unique<test::LoopbackServer>(test::LoopbackServerOptions{
            .program = SA_SERVER_BINARY, .folder = test::ScratchFolder("shards-test"),
            .settings = std::string("rooms.app_id = \"") + kAppId + "\"\n", .metrics = true, .extra = {"--workers", "3"}});
        ASSERT_TRUE(_server->Started());
        _shards = _server->shardPorts;
        ASSERT_EQ(_shards.size(), 3u);
        EXPECT_EQ(_shards[0], _server->roomsPort) << "the node's rooms port is its first shard";
    }

    TestClient& Connect(const int shard, const std::string& userId) {
        return _clients.Connect(fmt::format("127.0.0.1:{}", _shards[static_cast<std::size_t>(shard)]), kAppId, userId, 5s);
    }

    bool PumpUntil(const std::function<bool()>& done, const std::chrono::milliseconds patience = 5s) {
        return _clients.PumpUntil(done, patience);
    }

    // A figure from /metrics (labels included in the name), or -1.
    long Metric(const std::string& name) const { return test::ScrapeMetric(_server->metricsPort, name); }

    std::unique_ptr<test::LoopbackServer> _server;
    std::vector<int> _shards;
    testing::TestClients _clients;
};

TEST_F(ShardsTest, PlayersOnDifferentShardsMeetInOneRoomAndPlay) {
    RoomOptions options;
    options.maxPlayers = 4;
    TestClient& first = Connect(1, "first");
    first.client.JoinRandomOrCreateRoom(options);
    ASSERT_TRUE(PumpUntil([&] { return first.client.InRoom(); }));
    const uint32_t view = first.client.Instantiate("Shards/Player", {}, {}, {});
    ASSERT_NE(view, 0u);

    TestClient& second = Connect(2, "second");
    second.client.JoinRandomOrCreateRoom(options);
    ASSERT_TRUE(PumpUntil([&] { return second.client.InRoom() && first.client.PlayerList().size() == 2; }));
    EXPECT_EQ(second.client.CurrentRoom()->name, first.client.CurrentRoom()->name);
    // The hand-over is the client library's own business: one connect and one join, nothing else.
    EXPECT_EQ(second.seen.Count("connected"), 1u);
    EXPECT_EQ(second.seen.Count("joined"), 1u);
    EXPECT_EQ(second.seen.Count("disconnected"), 0u);
    EXPECT_EQ(second.seen.Count("spawn:Shards/Player"), 1u) << "the joiner hears of the object made before it came";

    // RPCs both ways and a state stream.
    first.client.Rpc(view, "Ping", RpcTarget::Others, {int32_t{1}});
    const uint32_t reply = second.client.Instantiate("Shards/Player", {}, {}, {});
    ASSERT_NE(reply, 0u);
    second.client.Rpc(reply, "Pong", RpcTarget::All, {int32_t{2}});
    for (int i = 0; i < 5; ++i) first.client.SendState(view, {int32_t{i}});
    EXPECT_TRUE(PumpUntil([&] {
        return second.seen.Count("rpc:Ping") == 1 && first.seen.Count("rpc:Pong") == 1 && !second.seen.states.empty();
    }));

    // A late joiner on the node's public port lands in the same room and is replayed both objects.
    TestClient& late = Connect(0, "late");
    late.client.JoinRandomOrCreateRoom(options);
    ASSERT_TRUE(PumpUntil([&] { return late.client.InRoom() && first.client.PlayerList().size() == 3; }));
    EXPECT_EQ(late.client.CurrentRoom()->name, first.client.CurrentRoom()->name);
    EXPECT_EQ(late.seen.Count("spawn:Shards/Player"), 2u);
    EXPECT_EQ(late.seen.Count("connected"), 1u);
    EXPECT_FALSE(late.seen.disconnected);

    EXPECT_GE(Metric("snake_arena_rooms_handed_over_total"), 2);
    EXPECT_EQ(Metric("snake_arena_rooms_rooms"), 1) << "one room in the whole node";
    EXPECT_EQ(Metric("snake_arena_shard_players_in_rooms{shard=\"1\"}"), 3) << "the room lives on the first player's shard";
}

// A rush of joins spread evenly over the shards stays even: a join handed to another shard takes a seat
// there while on its way, so the shard whose room was open first does not collect the whole rush.
TEST_F(ShardsTest, ARushOfJoinsOverTheShardsFillsThemEvenly) {
    constexpr int kPlayers = 120;
    RoomOptions four;
    four.maxPlayers = 4;
    std::vector<TestClient*> rush;
    for (int i = 0; i < kPlayers; ++i) rush.push_back(&Connect((i / 4) % 3, fmt::format("rush-{}", i)));
    for (TestClient* c : rush) c->client.JoinRandomOrCreateRoom(four);
    ASSERT_TRUE(PumpUntil([&] {
        return std::all_of(rush.begin(), rush.end(), [](const TestClient* c) { return c->client.InRoom(); });
    }, 15s));
    ASSERT_TRUE(PumpUntil([&] { return Metric("snake_arena_rooms_players_in_rooms") == kPlayers; }));
    std::vector<long> held;
    for (int shard = 0; shard < 3; ++shard) held.push_back(Metric(fmt::format("snake_arena_shard_players_in_rooms{{shard=\"{}\"}}", shard)));
    const auto [fewest, most] = std::minmax_element(held.begin(), held.end());
    EXPECT_LE(*most - *fewest, 8 + 4) << "players per shard: " << held[0] << ", " << held[1] << ", " << held[2]
                                      << " (the hand-over slack and one room apart at most)";
    EXPECT_LE(Metric("snake_arena_rooms_handed_over_total"), kPlayers / 2) << "most joins stay where they landed";
}

// A room's name is one room's over the whole node, whichever shard a create lands on: a name a player
// chose, and one the node generated (a player may choose a name of that form), until that room ends.
TEST_F(ShardsTest, ARoomNameIsOneRoomsOverEveryShardUntilThatRoomEnds) {
    struct Case {
        const char* what;
        const char* chosen;  // empty: the name the node gives the first room
        int ownerShard, rivalShard;
    };
    const std::vector<Case> cases{
        {"a chosen name", "friends", 0, 1},
        {"a generated name", "", 2, 0},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        RoomOptions options;
        options.name = c.chosen;
        options.maxPlayers = 4;
        TestClient& owner = Connect(c.ownerShard, fmt::format("owner-{}", i));
        owner.client.CreateRoom(options);
        ASSERT_TRUE(PumpUntil([&] { return owner.client.InRoom(); })) << c.what;
        const std::string name = owner.client.CurrentRoom()->name;

        RoomOptions same = options;
        same.name = name;
        TestClient& rival = Connect(c.rivalShard, fmt::format("rival-{}", i));
        rival.client.CreateRoom(same);
        ASSERT_TRUE(PumpUntil([&] { return rival.seen.Count("createFailed:") == 1; })) << c.what;
        EXPECT_TRUE(rival.seen.Has("createFailed:a room of that name exists")) << c.what;
        EXPECT_FALSE(rival.client.InRoom()) << c.what;

        // The room ends with its last player; then its name is free on every shard.
        owner.client.LeaveRoom();
        const std::string ownerRooms = fmt::format("snake_arena_shard_rooms{{shard=\"{}\"}}", c.ownerShard);
        ASSERT_TRUE(PumpUntil([&] { return Metric(ownerRooms) == 0; })) << c.what;
        rival.client.CreateRoom(same);
        ASSERT_TRUE(PumpUntil([&] { return rival.client.InRoom(); })) << c.what << ": " << rival.seen.events.back();
        EXPECT_EQ(rival.client.CurrentRoom()->name, name) << c.what;
        rival.client.LeaveRoom();
    }
}

TEST_F(ShardsTest, PlayersInRoomsIsTheSumOverShardsAndUserIdsAreNodeWide) {
    RoomOptions solo;
    solo.maxPlayers = 1;  // full at once: nobody is handed to it
    for (int shard = 0; shard < 3; ++shard) {
        TestClient& c = Connect(shard, fmt::format("player-{}", shard));
        c.client.CreateRoom(solo);
        ASSERT_TRUE(PumpUntil([&] { return c.client.InRoom(); }));
    }
    EXPECT_TRUE(PumpUntil([&] { return Metric("snake_arena_rooms_players_in_rooms") == 3; }));
    for (int shard = 0; shard < 3; ++shard) EXPECT_EQ(Metric(fmt::format("snake_arena_shard_rooms{{shard=\"{}\"}}", shard)), 1);
    // A newcomer on any shard hears the node's count.
    TestClient& watcher = Connect(2, "watcher");
    EXPECT_EQ(watcher.client.CountOfPlayersInRooms(), 3);

    // One live connection per user id over the whole node.
    TestClient& twin = _clients.Add();
    ASSERT_TRUE(twin.client.Connect(RoomsSettings{fmt::format("127.0.0.1:{}", _shards[1]), kAppId, "1.0", "player-0", "twin"}));
    EXPECT_TRUE(PumpUntil([&] { return twin.seen.disconnected; }));
    EXPECT_EQ(twin.seen.cause, DisconnectCause::Refused);
}

}  // namespace
}  // namespace sa
