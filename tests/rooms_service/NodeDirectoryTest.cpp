// What the shards of one node share: user ids held by one connection, open rooms found on another
// shard, the node-wide players count, and hand-overs that are carried out once.
#include <gtest/gtest.h>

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

TEST(NodeDirectoryTest, AnOpenRoomIsFoundOnAnotherShardOnly) {
    InProcessNodeDirectory node(3);
    for (int i = 0; i < 3; ++i) node.SetPort(i, static_cast<uint16_t>(6000 + i));
    EXPECT_FALSE(node.OpenElsewhere(0, "1.0"));
    node.SetOpen(0, "1.0", true);
    EXPECT_FALSE(node.OpenElsewhere(0, "1.0")) << "a shard's own rooms are its own business";
    EXPECT_EQ(node.OpenElsewhere(1, "1.0"), 6000);
    EXPECT_FALSE(node.OpenElsewhere(1, "2.0")) << "versions never mix";
    node.SetOpen(2, "1.0", true);
    node.SetOpen(0, "1.0", false);
    EXPECT_EQ(node.OpenElsewhere(1, "1.0"), 6002);
    node.SetOpen(2, "1.0", false);
    EXPECT_FALSE(node.OpenElsewhere(1, "1.0"));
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
    node.HandedOver("alex", 1000);
    EXPECT_TRUE(node.TakeHandedOver("alex", 1100));
    EXPECT_FALSE(node.TakeHandedOver("alex", 1200)) << "taken once";
    node.HandedOver("sam", 2000);
    EXPECT_FALSE(node.TakeHandedOver("sam", 2000 + 60000)) << "a client that never came is forgotten";
    node.HandedOver("kim", 3000);
    node.HandedOver("kim", 12000);
    EXPECT_TRUE(node.TakeHandedOver("kim", 14000)) << "the newer hand-over outlives the older one's expiry";
}

}  // namespace
}  // namespace sa::rooms
