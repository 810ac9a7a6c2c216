// Room names across nodes, on a redis-server the test starts itself: a name is one node's while that
// node renews it and lives, only its holder gives it back, and a renewal says which names another node holds.
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "RedisServer.h"
#include "services/cluster/NodeRegistry.h"
#include "services/cluster/RoomNames.h"

namespace sa::cluster {
namespace {

using namespace std::chrono_literals;

struct RoomNamesTest : ::testing::Test {
    test::RedisServer server;
    RedisConnection redis{{"127.0.0.1", server.Port()}};
    NodeRegistry nodes{redis, 3000ms};
    RoomNames names{redis};

    void SetUp() override {
        ASSERT_TRUE(server.Ok());
        ASSERT_TRUE(nodes.Announce({"a", "127.0.0.1:6001", "127.0.0.1:6101", 0, 1}));
        ASSERT_TRUE(nodes.Announce({"b", "127.0.0.1:6002", "127.0.0.1:6102", 0, 1}));
    }
};

TEST_F(RoomNamesTest, ANameIsHeldByOneNodeAndOnlyItsHolderGivesItBack) {
    struct Step {
        const char* what;
        bool claim;  // false: a release
        const char* name;
        const char* node;
        NameClaim expected;  // a claim's answer; for a release, what node c's claim answers after it
    };
    using enum NameClaim;
    const std::vector<Step> steps = {
        {"a free name", true, "friends", "a", Taken},
        {"the same name on another node", true, "friends", "b", HeldElsewhere},
        {"its holder claims it again (a renewal)", true, "friends", "a", Taken},
        {"a release by a node that does not hold it is ignored", false, "friends", "b", HeldElsewhere},
        {"released by its holder", false, "friends", "a", Taken},  // node c, which is not announced, takes it
        {"a holder whose node is not announced holds nothing", true, "friends", "b", Taken},
        {"names are compared whole, whatever bytes they hold", true, "friends\n*", "a", Taken},
        {"... and a prefix is another name", true, "friends\n", "b", Taken},
        {"... as is another case", true, "Friends", "b", Taken},
    };
    for (const Step& step : steps) {
        if (step.claim) {
            EXPECT_EQ(names.Claim(step.name, step.node), step.expected) << step.what;
            continue;
        }
        ASSERT_TRUE(names.Release(step.name, step.node)) << step.what;
        EXPECT_EQ(names.Claim(step.name, "c"), step.expected) << step.what;
    }
}

TEST_F(RoomNamesTest, TheNamesOfANodeThatStopsRenewingGoWithinItsTimeToLive) {
    NodeRegistry shortLived(redis, 200ms);
    ASSERT_TRUE(shortLived.Announce({"gone", "127.0.0.1:6003", "127.0.0.1:6103", 0, 1}));
    ASSERT_EQ(names.Claim("friends", "gone"), NameClaim::Taken);
    EXPECT_EQ(names.Claim("friends", "a"), NameClaim::HeldElsewhere);
    std::this_thread::sleep_for(400ms);
    EXPECT_EQ(names.Claim("friends", "a"), NameClaim::Taken) << "its node key expired: the claim with it";

    // A live node whose claim is no longer renewed loses it when the claim's own time runs out.
    RoomNames brief(redis, 200ms);
    ASSERT_EQ(brief.Claim("rivals", "a"), NameClaim::Taken);
    for (int i = 0; i < 3; ++i) {
        std::this_thread::sleep_for(120ms);
        ASSERT_TRUE(brief.Renew({"rivals"}, "a"));
    }
    EXPECT_EQ(names.Claim("rivals", "b"), NameClaim::HeldElsewhere) << "renewed past its first time to live";
    std::this_thread::sleep_for(400ms);
    EXPECT_EQ(names.Claim("rivals", "b"), NameClaim::Taken);
}

TEST_F(RoomNamesTest, ARenewalClaimsWhatIsFreeAndTellsWhatAnotherNodeHolds) {
    ASSERT_EQ(names.Claim("one", "a"), NameClaim::Taken);
    ASSERT_EQ(names.Claim("three", "b"), NameClaim::Taken);
    std::vector<std::string> many{"one", "three", "four"};
    for (int i = 0; i < 1200; ++i) many.push_back("bulk-" + std::to_string(i));  // more than one script call
    ASSERT_EQ(names.Claim("bulk-1100", "b"), NameClaim::Taken);
    const auto refused = names.Renew(many, "a");
    ASSERT_TRUE(refused);
    EXPECT_EQ(*refused, (std::vector<std::string>{"three", "bulk-1100"}));
    EXPECT_EQ(names.Claim("four", "b"), NameClaim::HeldElsewhere) << "a free name is claimed by the renewal";
    EXPECT_EQ(names.Claim("bulk-999", "b"), NameClaim::HeldElsewhere);
    EXPECT_EQ(names.Claim("three", "b"), NameClaim::Taken) << "and another node's is left to it";
}

TEST_F(RoomNamesTest, WithRedisGoneEveryCallSaysSo) {
    server.Stop();
    EXPECT_EQ(names.Claim("friends", "a"), NameClaim::Unreachable);
    EXPECT_FALSE(names.Release("friends", "a"));
    EXPECT_FALSE(names.Renew({"friends"}, "a"));
}

}  // namespace
}  // namespace sa::cluster
