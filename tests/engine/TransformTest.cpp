/*
 * Checks the transform arithmetic: converting between world and local poses along a parent chain,
 * reparenting, child lookup and order, and the rotation helpers beneath them. The tests build
 * small hierarchies with round numbers that can be worked out by hand, and no frame is run, so
 * each result must be right as soon as the setter returns. ExpectNear absorbs float rounding in
 * the vector comparisons.
 */
#include <glm/geometric.hpp>

#include "EngineTest.h"

namespace sa::test {
namespace {

void ExpectNear(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST_F(EngineTest, WorldAndLocalPoseThroughAParentChain) {
    auto& root = GameObject::Create("root");
    root.transform().SetPosition({10, 0, 0});
    root.transform().SetRotation(math::Euler(0, 90, 0));
    root.transform().SetLocalScale({2, 2, 2});
    auto& child = GameObject::Create("child", root.transform());
    child.transform().SetLocalPosition({0, 0, 1});
    // Yaw 90 turns +Z towards +X; scale 2 doubles the offset.
    ExpectNear(child.transform().position(), {12, 0, 0});
    ExpectNear(child.transform().forward(), {1, 0, 0});
    // The reverse direction: the offset from the root is (0, 0, -4). Yaw 90 turns local +X towards
    // world -Z, so undoing it gives (4, 0, 0), and dividing by scale 2 gives (2, 0, 0).
    child.transform().SetPosition({10, 0, -4});
    ExpectNear(child.transform().localPosition(), {2, 0, 0});
    ExpectNear(child.transform().lossyScale(), {2, 2, 2});
}

TEST_F(EngineTest, ReparentingKeepsWorldPoseOrLocalPose) {
    auto& a = GameObject::Create("a");
    a.transform().SetPosition({5, 0, 5});
    auto& b = GameObject::Create("b");
    b.transform().SetPosition({1, 0, 0});
    b.transform().SetParent(&a.transform(), true);
    ExpectNear(b.transform().position(), {1, 0, 0});
    // The world position is held, so the local one becomes the difference: 1 - 5 = -4 and 0 - 5 =
    // -5.
    ExpectNear(b.transform().localPosition(), {-4, 0, -5});
    auto& c = GameObject::Create("c");
    c.transform().SetLocalPosition({1, 0, 0});
    // With false the local (1, 0, 0) is held instead, and the world position jumps to 5 + 1 = 6.
    c.transform().SetParent(&a.transform(), false);
    ExpectNear(c.transform().position(), {6, 0, 5});
    // Without a second argument the world pose is kept, so c stays at (6, 0, 5) when it leaves a.
    c.transform().SetParent(nullptr);
    ExpectNear(c.transform().position(), {6, 0, 5});
    EXPECT_EQ(a.transform().childCount(), 1);
}

TEST_F(EngineTest, ForwardUpAndFacingAStickDirection) {
    // A stick pushed straight up (h=0, v=1) faces world +Z; right (1, 0) faces +X.
    struct Case {
        Vec3 dir;
        Vec3 forward;
    };
    // The diagonal input has length √2 while forward is a unit vector, so the expected value is
    // normalised.
    for (const auto& c : {Case{{0, 0, 1}, {0, 0, 1}}, Case{{1, 0, 0}, {1, 0, 0}}, Case{{-1, 0, -1}, glm::normalize(Vec3(-1, 0, -1))}}) {
        auto& go = GameObject::Create("head");
        go.transform().SetRotation(math::LookRotation(c.dir, math::Up()));
        ExpectNear(go.transform().forward(), c.forward);
        ExpectNear(go.transform().up(), {0, 1, 0});
    }
    auto& mover = GameObject::Create("mover");
    mover.transform().SetRotation(math::LookRotation({1, 0, 0}));
    // The offset is already a world direction, hence true. Read as a local offset it would be
    // turned by the yaw a second time and end at (0, 0, -2).
    mover.transform().Translate(mover.transform().forward() * 2.0f, true);
    ExpectNear(mover.transform().position(), {2, 0, 0});
}

TEST_F(EngineTest, ChildrenByIndexNameAndPathAndSiblingOrder) {
    auto& root = GameObject::Create("root");
    auto& a = GameObject::Create("A", root.transform());
    auto& b = GameObject::Create("B", root.transform());
    auto& c = GameObject::Create("C", b.transform());
    EXPECT_EQ(root.transform().GetChild(1), &b.transform());
    // An index past the last child gives null and does not fail.
    EXPECT_EQ(root.transform().GetChild(2), nullptr);
    EXPECT_EQ(root.transform().Find("B/C"), &c.transform());
    EXPECT_EQ(root.transform().Find("A"), &a.transform());
    EXPECT_EQ(root.transform().Find("C"), nullptr) << "names are direct children unless a path is given";
    b.transform().SetAsFirstSibling();
    EXPECT_EQ(b.transform().GetSiblingIndex(), 0);
    EXPECT_EQ(a.transform().GetSiblingIndex(), 1);
    // C sits below B, which sits below root, so this would close a loop. The call must leave root
    // without a parent.
    root.transform().SetParent(&c.transform());
    EXPECT_EQ(root.transform().parent(), nullptr) << "a cycle is refused";
}

TEST_F(EngineTest, EulerAnglesRoundTrip) {
    for (const Vec3 e : {Vec3(0, 180, 0), Vec3(30, 45, 10), Vec3(0, 270, 0), Vec3(350, 10, 0)}) {
        // One rotation has several sets of angles, for example 350 and -10 degrees, so the
        // rotations are compared and not the numbers.
        const Vec3 back = math::EulerAngles(math::Euler(e));
        const Quat q1 = math::Euler(e), q2 = math::Euler(back);
        EXPECT_LT(math::Angle(q1, q2), 0.1f);  // float acos near 1 resolves ~0.04 degrees
    }
}

TEST_F(EngineTest, VectorSlerpTurnsDirectionAndBlendsLength) {
    // The lengths 2 and 4 blend to 3 at the midpoint, while the direction turns halfway from +X to
    // +Z.
    const Vec3 half = math::Slerp(Vec3(2, 0, 0), Vec3(0, 0, 4), 0.5f);
    EXPECT_NEAR(glm::length(half), 3.0f, 1e-4f);
    ExpectNear(glm::normalize(half), glm::normalize(Vec3(1, 0, 1)));
    ExpectNear(math::Slerp(Vec3(1, 0, 0), Vec3(0, 1, 0), 2.0f), {0, 1, 0});   // clamped
    ExpectNear(math::Slerp(Vec3(1, 0, 0), Vec3(0, 1, 0), -1.0f), {1, 0, 0});
    // A zero vector has no direction to turn from; the result takes the other's direction with the
    // blended length (0 + 2) / 2 = 1.
    ExpectNear(math::Slerp(Vec3(0, 0, 0), Vec3(2, 0, 0), 0.5f), {1, 0, 0});
    const Quat q = math::Slerp(math::Identity(), math::Euler(0, 90, 0), 0.5f);
    EXPECT_NEAR(math::Angle(q, math::Euler(0, 45, 0)), 0.0f, 0.01f);
}

}  // namespace
}  // namespace sa::test
