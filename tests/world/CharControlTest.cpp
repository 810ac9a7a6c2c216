// Roaming critters: walking, a series of touches, calming down and dying.
#include "../arena/MatchFixture.h"
#include "world/CharControl.h"

namespace sa::test {
namespace {

// Joining the room is left to each test, because one of them needs a client that is not connected.
// The others must join before they call SpawnCritter.
class CharControlOverWireTest : public MatchOverWireTest {
protected:
    // Sets the direction before the first frame, so the critter does not take a step any other
    // way. A direction of -1 makes it stand still.
    CharControl& SpawnCritter(const std::int32_t direction, const Vec3 at = Vec3{0.0f}) {
        Ref<GameObject> go = Network::InstantiateRoomObject("Chick", at, math::Identity());
        auto& critter = *go->GetComponent<CharControl>();
        critter.direction = direction;
        FrameLoop::RunFrame();
        return critter;
    }
    // Delivers the touches back to back with no frame between them, so they all fall into one
    // series.
    static void TouchTimes(CharControl& c, const int n, GameObject& by) {
        for (int i = 0; i < n; ++i) c.OnTriggerEnter(*by.GetComponent<Collider>());
    }
};

// At 1.5 units per second, two seconds cover 3 units. The tolerance along x allows for a frame
// more or less.
TEST_F(CharControlOverWireTest, DirectionTwoWalksTowardsPlusXAtOneAndAHalfFacingNinety) {
    JoinRoomOverWire();
    CharControl& c = SpawnCritter(2, Vec3{0.0f});
    const Vec3 start = c.transform().position();
    RunSeconds(2.0);
    const Vec3 moved = c.transform().position() - start;
    EXPECT_NEAR(moved.x, 3.0f, 0.05f);
    EXPECT_NEAR(moved.z, 0.0f, 1e-4f);
    EXPECT_NEAR(math::EulerAngles(c.transform().rotation()).y, 90.0f, 0.01f);
}

// The eighth touch does not kill at once: the critter is still there at 0.45 seconds and gone
// shortly after 0.55. Its Ref is what tells, since c must not be used after that.
TEST_F(CharControlOverWireTest, EightQuickTouchesKillItAndTheMasterLeavesOnePiece) {
    JoinRoomOverWire();
    CharControl& c = SpawnCritter(-1, Vec3{4.0f, 0.0f, 4.0f});
    const Ref<CharControl> ref(c);
    // Stands far from the critter, so no contact of its own adds to the touches made by hand.
    GameObject& toucher = MakeTouchable("Untagged", Vec3{40.0f, 0.0f, 40.0f});
    TouchTimes(c, 8, toucher);
    EXPECT_FLOAT_EQ(c.speed, 3.5f);
    c.direction = -1;  // stands still, so the piece's place is known
    RunSeconds(0.45);
    EXPECT_TRUE(ref) << "the touches count half a second later";
    RunSeconds(0.1);
    FrameLoop::RunFrame();
    EXPECT_FALSE(ref);
    const auto food = GameObject::FindGameObjectsWithTag("Food");
    ASSERT_EQ(food.size(), 1u) << "one critter leaves one piece";
    EXPECT_FLOAT_EQ(food[0]->transform().position().y, 0.28f);
    EXPECT_NEAR(food[0]->transform().position().x, 4.0f, 1e-4f);
}

// Fewer than five touches are forgiven. The speed is still 3.5 at 2.9 seconds, and by 3.1 the
// speed, the count and the flag are back to their resting values.
TEST_F(CharControlOverWireTest, FourTouchesThenCalmAgainThreeSecondsAfterTheFirst) {
    JoinRoomOverWire();
    CharControl& c = SpawnCritter(-1);
    GameObject& toucher = MakeTouchable("Untagged", Vec3{40.0f, 0.0f, 40.0f});
    TouchTimes(c, 4, toucher);
    RunSeconds(2.9);
    EXPECT_FLOAT_EQ(c.speed, 3.5f);
    EXPECT_EQ(c.hitNum, 4);
    RunSeconds(0.2);
    EXPECT_FLOAT_EQ(c.speed, 1.5f);
    EXPECT_EQ(c.hitNum, 0);
    EXPECT_FALSE(c.isHitted);
}

// Six touches are too many to calm down from and too few to die from. Five seconds is well past
// both the half-second count and the three-second calming.
TEST_F(CharControlOverWireTest, FiveToSevenTouchesKeepItRunning) {
    JoinRoomOverWire();
    CharControl& c = SpawnCritter(-1);
    GameObject& toucher = MakeTouchable("Untagged", Vec3{40.0f, 0.0f, 40.0f});
    TouchTimes(c, 6, toucher);
    RunSeconds(5.0);
    EXPECT_FLOAT_EQ(c.speed, 3.5f);
    EXPECT_TRUE(c.isHitted);
}

// Without a room there is no master to ask, so the critter makes the piece itself from its food
// template, which must be set by hand here. The piece keeps the critter's x and z and lies at
// 0.28.
TEST_F(CharControlOverWireTest, OfflineADyingCritterLeavesALocalPieceAndGoesAtOnce) {
    // Not connected: a critter placed in the scene by hand.
    GameObject& go = GameObject::Create("Critter");
    go.transform().SetPosition({2.0f, 0.0f, -3.0f});
    go.AddComponent<SphereCollider>().isTrigger = true;
    auto& c = go.AddComponent<CharControl>();
    c.direction = -1;
    c.food = Templates::Load("Apple");
    FrameLoop::RunFrame();
    const Ref<CharControl> ref(c);
    // The state after eight touches is written directly, which skips the touch handler and its
    // half-second wait.
    c.hitNum = 8;
    c.isHitted = true;
    FrameLoop::RunFrame();
    FrameLoop::RunFrame();
    EXPECT_FALSE(ref);
    const auto food = GameObject::FindGameObjectsWithTag("Food");
    ASSERT_EQ(food.size(), 1u);
    EXPECT_EQ(food[0]->transform().position(), (Vec3{2.0f, 0.28f, -3.0f}));
}

// The draw is random, so it is repeated often enough for a value outside 0 to 3 to show up. Fifty
// touches would be deadly, but no frame runs in the loop and the critter stays valid.
TEST_F(CharControlOverWireTest, ATouchAlwaysDrawsADirectionInRange) {
    JoinRoomOverWire();
    CharControl& c = SpawnCritter(0);
    GameObject& toucher = MakeTouchable("Untagged", Vec3{40.0f, 0.0f, 40.0f});
    for (int i = 0; i < 50; ++i) {
        TouchTimes(c, 1, toucher);
        EXPECT_GE(c.direction, 0);
        EXPECT_LE(c.direction, 3);
    }
}

}  // namespace
}  // namespace sa::test
