// The steering package: repeatable under a seed, kept on the floor, away from obstacles, stopped
// when it stays stuck.
#include "../arena/MatchFixture.h"
#include "platform/steering.h"

namespace sa::test {
namespace {

// Builds steering units on a fixed 40 by 40 floor centred on the origin, so the edges in the tests
// below lie at plus and minus 20 on x and z.
class SteeringTest : public MatchOverWireTest {
protected:
    Steering& MakeUnit(const std::uint32_t seed, const Vec3 at = Vec3{0.0f}) {
        GameObject& go = GameObject::Create("Unit");
        go.transform().SetPosition(at);
        auto& s = go.AddComponent<Steering>();
        s.seed = seed;
        s.floorMin = {-20.0f, -20.0f};
        s.floorMax = {20.0f, 20.0f};
        return s;
    }
    std::vector<Vec3> Path(const std::uint32_t seed) {
        // The reset and the fixed step come before the unit is made, so two calls differ only in
        // their seed. References to objects from before the call must not be used after it.
        Engine::Reset();
        Time::UseFixedStep(1.0 / 60.0);
        Steering& s = MakeUnit(seed);
        std::vector<Vec3> path;
        for (int i = 0; i < 600; ++i) {
            FrameLoop::RunFrame();
            // Samples frames 0, 60 and so on up to 540, which gives ten positions per path.
            if (i % 60 == 0) path.push_back(s.transform().position());
        }
        return path;
    }
};

TEST_F(SteeringTest, TheSameSeedGivesTheSamePath) {
    const auto a = Path(11), b = Path(11), c = Path(12);
    // Positions are compared exactly, without a tolerance, so even a tiny drift between equal
    // seeds fails.
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

TEST_F(SteeringTest, AWandererStaysOnTheFloorForAMinute) {
    Steering& s = MakeUnit(3);
    for (int i = 0; i < 3600; ++i) {
        FrameLoop::RunFrame();
        const Vec3 p = s.transform().position();
        ASSERT_LE(std::abs(p.x), 20.0f);
        ASSERT_LE(std::abs(p.z), 20.0f);
    }
    EXPECT_FALSE(s.IsStopped());
}

TEST_F(SteeringTest, ItTurnsAwayFromAnObstacleAhead) {
    GameObject& rock = MakeTouchable("Obstacle", Vec3{0.0f, 0.0f, 4.0f});
    rock.GetComponent<SphereCollider>()->radius = 1.0f;
    int hits = 0;
    for (std::uint32_t seed = 1; seed <= 10; ++seed) {
        Steering& s = MakeUnit(seed, Vec3{0.0f, 0.0f, 0.0f});
        s.foodChance = 0.0f;
        FrameLoop::RunFrame();
        // Set after one frame has run, so nothing the component does in its first frame can
        // overwrite this heading.
        s.transform().SetRotation(math::Identity());  // heading straight at the rock
        for (int i = 0; i < 180; ++i) {
            FrameLoop::RunFrame();
            const Vec3 p = s.transform().position();
            if (glm::distance(Vec2{p.x, p.z}, Vec2{0.0f, 4.0f}) < 1.0f) {
                ++hits;
                // Leaving at the first contact makes hits count seeds rather than frames.
                break;
            }
        }
        // Removed before the next seed, so the units do not meet each other.
        DestroyImmediate(&s.gameObject());
    }
    EXPECT_EQ(hits, 0);
}

TEST_F(SteeringTest, PinnedAgainstTheEdgeItReportsStopped) {
    Steering& s = MakeUnit(5, Vec3{19.5f, 0.0f, 0.0f});
    s.turnRate = 0.0f;  // cannot turn back
    FrameLoop::RunFrame();
    s.transform().SetRotation(math::LookRotation(Vec3{1.0f, 0.0f, 0.0f}));
    RunSeconds(2.0);
    // Still moving after two seconds but stopped after four, so the patience limit has to fall
    // between these checks.
    EXPECT_FALSE(s.IsStopped());
    RunSeconds(2.0);
    EXPECT_TRUE(s.IsStopped());
    const Vec3 at = s.transform().position();
    RunSeconds(1.0);
    EXPECT_EQ(s.transform().position(), at);
}

TEST_F(SteeringTest, SometimesItHeadsForFoodNearby) {
    Steering& s = MakeUnit(9, Vec3{0.0f});
    s.foodChance = 1.0f;
    s.lookInterval = 0.2f;
    MakeTouchable("Food", Vec3{3.0f, 0.0f, 0.0f});
    float closest = 100.0f;
    for (int i = 0; i < 240; ++i) {
        FrameLoop::RunFrame();
        const Vec3 p = s.transform().position();
        // Keeps the nearest approach, because the unit may pass the food and be elsewhere by the
        // last frame.
        closest = std::min(closest, glm::distance(Vec2{p.x, p.z}, Vec2{3.0f, 0.0f}));
    }
    EXPECT_LT(closest, 0.5f);
}

}  // namespace
}  // namespace sa::test
