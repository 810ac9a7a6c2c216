// What the shards of one node share: user ids held by one connection, room names held by one room,
// open rooms found on another shard, the node-wide players count, and hand-overs that are carried out once.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "services/rooms/NodeDirectory.h"

namespace sa::rooms {
namespace {

TEST(NodeDirectoryTest, AUserIdIsHeldByOneConnectionAndOnlyItsOwnerGivesItBack) {
    InProcessNodeDirectory node(2);
    EXPECT_TRUE(node.ClaimUser("alex", 1));
    EXPECT_FALSE(node.ClaimUser("alex", 2)) << "another connection, maybe on another shard";
    node.ReleaseUser("alex", 2);
    EXPECT_FALSE(node.ClaimUser("alex", 3)) << "a stranger's release is ignored";
    node.ReleaseUser("alex", 1);
    EXPECT_TRUE(node.ClaimUser("alex", 3));
}

// A room's name is one room's over every shard: the claims and releases of one node, in order.
TEST(NodeDirectoryTest, ARoomNameIsHeldByOneShardAndOnlyThatShardGivesItBack) {
    struct Step {
        const char* what;
        bool claim;  // false: a release
        const char* name;
        int shard;
        bool expected;  // a claim's answer; for a release, whether the name is free after it
    };
    const std::vector<Step> steps = {
        {"a free name", true, "friends", 0, true},
        {"the same name on another shard", true, "friends", 1, false},
        {"the same name on its own shard again", true, "friends", 0, false},
        {"another name there", true, "rivals", 1, true},
        {"a release by a shard that does not hold it is ignored", false, "friends", 1, false},
        {"a release of a name nobody holds changes nothing", false, "strangers", 2, true},
        {"released by its holder", false, "friends", 0, true},
        {"free again for any shard", true, "friends", 2, true},
        {"names differ by case", true, "Friends", 0, true},
        {"the other name is still held", true, "rivals", 0, false},
    };
    InProcessNodeDirectory node(4);
    constexpr int kProbe = 3;  // a shard that never holds a name of the table
    for (const Step& step : steps) {
        if (step.claim) {
            EXPECT_EQ(node.ClaimRoomName(step.name, step.shard), step.expected) << step.what;
            continue;
        }
        node.ReleaseRoomName(step.name, step.shard);
        // Free means a claim by some shard succeeds; it is given back at once so the table goes on.
        const bool free = node.ClaimRoomName(step.name, kProbe);
        if (free) node.ReleaseRoomName(step.name, kProbe);
        EXPECT_EQ(free, step.expected) << step.what;
    }
}

// Shards that create rooms of one name at the same moment: exactly one of them gets it each time.
TEST(NodeDirectoryTest, ShardsRacingForOneRoomNameGetItOnce) {
    constexpr int kShards = 6;
    constexpr int kRounds = 300;
    InProcessNodeDirectory node(kShards);
    std::vector<int> won(kShards, 0);
    std::vector<std::thread> shards;
    for (int shard = 0; shard < kShards; ++shard) {
        shards.emplace_back([&node, &won, shard] {
            for (int round = 0; round < kRounds; ++round)
                if (node.ClaimRoomName("room-" + std::to_string(round), shard)) ++won[static_cast<std::size_t>(shard)];
        });
    }
    for (auto& t : shards) t.join();
    int total = 0;
    for (const int w : won) total += w;
    EXPECT_EQ(total, kRounds);
}

TEST(NodeDirectoryTest, AnOpenRoomIsFoundOnAnotherShardOnly) {
    InProcessNodeDirectory node(3);
    for (int i = 0; i < 3; ++i) node.SetPort(i, static_cast<uint16_t>(6000 + i));
    EXPECT_FALSE(node.OpenElsewhere(0, "1.0"));
    node.SetOpen(0, "1.0", 3);
    EXPECT_FALSE(node.OpenElsewhere(0, "1.0")) << "a shard's own rooms are its own business";
    EXPECT_EQ(node.OpenElsewhere(1, "1.0"), 6000);
    EXPECT_FALSE(node.OpenElsewhere(1, "2.0")) << "versions never mix";
    node.SetOpen(2, "1.0", 1);
    node.SetOpen(0, "1.0", 0);
    EXPECT_EQ(node.OpenElsewhere(1, "1.0"), 6002);
    node.SetOpen(2, "1.0", 0);
    EXPECT_FALSE(node.OpenElsewhere(1, "1.0"));
}

// A join goes to another shard's open room only while that shard is not much busier than the one the
// join landed on (else the shards that hand joins over would never start rooms and the load would pile
// onto the others); of several, the least busy one.
TEST(NodeDirectoryTest, AJoinIsHandedOnlyToAnOpenRoomOnAShardNotMuchBusier) {
    const int slack = 8;
    struct Case {
        const char* what;
        std::vector<int> players;  // per shard; the join lands on shard 0
        std::vector<int> open;     // shards with an open room
        std::optional<uint16_t> expected;
    };
    const std::vector<Case> cases = {
        {"both empty: the room fills", {0, 0, 0}, {1}, 6001},
        {"a few more players there still fills it", {0, slack, 0}, {1}, 6001},
        {"much busier there: a room starts here", {0, slack + 1, 0}, {1}, std::nullopt},
        {"the least busy open shard", {10, 9, 4}, {1, 2}, 6002},
        {"busier here: sent on", {100, 90, 0}, {1}, 6001},
        {"only the busy one is open", {0, 40, 0}, {1}, std::nullopt},
    };
    for (const Case& c : cases) {
        InProcessNodeDirectory node(static_cast<int>(c.players.size()));
        for (std::size_t i = 0; i < c.players.size(); ++i) {
            node.SetPort(static_cast<int>(i), static_cast<uint16_t>(6000 + i));
            node.SetPlayers(static_cast<int>(i), c.players[i]);
        }
        for (const int shard : c.open) node.SetOpen(shard, "1.0", 3);
        EXPECT_EQ(node.OpenElsewhere(0, "1.0"), c.expected) << c.what;
    }
}

// In a rush of joins none has arrived when the next is placed: without counting those on their way, the
// shard whose room was open first would be sent every join of the rush (seen: 1,580 against 520 players
// over six shards), and its room overfilled would make it start the next rooms itself.
TEST(NodeDirectoryTest, JoinsOnTheirWayTakeTheSeatsAndCountAsPlayersWhereTheyGo) {
    InProcessNodeDirectory node(3);
    for (int i = 0; i < 3; ++i) node.SetPort(i, static_cast<uint16_t>(6000 + i));
    node.SetOpen(1, "1.0", 3);
    for (int n = 0; n < 3; ++n) {
        ASSERT_EQ(node.OpenElsewhere(0, "1.0"), 6001) << "seat " << n;
        node.HandedOver("player-" + std::to_string(n), 6001, 1000);
    }
    EXPECT_FALSE(node.OpenElsewhere(0, "1.0")) << "every seat of the open room is on its way: a room starts here";
    EXPECT_TRUE(node.TakeHandedOver("player-0", 1010));
    node.SetOpen(1, "1.0", 2);
    EXPECT_FALSE(node.OpenElsewhere(0, "1.0")) << "the one who arrived took a seat; two are still on their way";

    // On their way, they make the shard busier: past the slack, the next open room there is passed over.
    node.SetOpen(1, "1.0", 4);
    for (int n = 0; n < 9; ++n) node.HandedOver("rush-" + std::to_string(n), 6002, 2000);
    node.SetOpen(2, "1.0", 20);
    EXPECT_EQ(node.OpenElsewhere(0, "1.0"), 6001) << "shard 2 holds nobody yet, but nine are on their way there";
    node.SetOpen(1, "1.0", 0);
    EXPECT_FALSE(node.OpenElsewhere(0, "1.0"));
    EXPECT_FALSE(node.TakeHandedOver("rush-0", 2000 + 60000)) << "a hand-over not followed is forgotten ...";
    EXPECT_EQ(node.OpenElsewhere(0, "1.0"), 6002) << "... and its seat with it";
}

TEST(NodeDirectoryTest, PlayersInRoomsIsTheSumOfWhatEveryShardLastSaid) {
    InProcessNodeDirectory node(4);
    std::vector<std::thread> shards;
    for (int i = 0; i < 4; ++i) {
        shards.emplace_back([&node, i] {
            for (int n = 0; n <= 1000; ++n) node.SetPlayers(i, n * (i + 1));
        });
    }
    for (auto& t : shards) t.join();
    EXPECT_EQ(node.PlayersInRooms(), 1000 + 2000 + 3000 + 4000);
    node.SetPlayers(3, 0);
    EXPECT_EQ(node.PlayersInRooms(), 6000);
}

TEST(NodeDirectoryTest, AHandOverIsTakenOnceAndForgottenWhenNotFollowed) {
    InProcessNodeDirectory node(2);
    node.HandedOver("alex", 0, 1000);
    EXPECT_TRUE(node.TakeHandedOver("alex", 1100));
    EXPECT_FALSE(node.TakeHandedOver("alex", 1200)) << "taken once";
    node.HandedOver("sam", 0, 2000);
    EXPECT_FALSE(node.TakeHandedOver("sam", 2000 + 60000)) << "a client that never came is forgotten";
    node.HandedOver("kim", 0, 3000);
    node.HandedOver("kim", 0, 12000);
    EXPECT_TRUE(node.TakeHandedOver("kim", 14000)) << "the newer hand-over outlives the older one's expiry";
}

}  // namespace
}  // namespace sa::rooms
