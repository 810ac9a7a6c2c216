#include <map>
#include <set>

#include "EngineTest.h"

namespace sa::test {
namespace {

// Journals "<own name> enter/exit <other name>" for every trigger event.
class Toucher : public Component {
public:
    void OnTriggerEnter(Collider& other) override { Note(name() + " enter " + other.name() + " " + other.tag()); }
    void OnTriggerExit(Collider& other) override { Note(name() + " exit " + other.name()); }
    void OnTriggerEnter2D(Collider2D& other) override { Note(name() + " enter2D " + other.name()); }
};

GameObject& Sphere(const std::string& name, Vec3 at, float radius, bool trigger = true) {
    auto& go = GameObject::Create(name);
    go.transform().SetPosition(at);
    auto& c = go.AddComponent<SphereCollider>();
    c.radius = radius;
    c.isTrigger = trigger;
    go.AddComponent<Toucher>();
    return go;
}

TEST_F(EngineTest, OneEnterOnBothObjectsPerContactThenExit) {
    auto& head = Sphere("Head", {0, 0, 0}, 0.5f);
    auto& food = Sphere("Food", {3, 0, 0}, 0.5f, false);
    food.SetTag("Food");
    FrameLoop::RunFrame();
    EXPECT_TRUE(Journal().empty());
    food.transform().SetPosition({0.9f, 0, 0});
    FrameLoop::RunFrames(5);  // staying in contact gives no further enters
    EXPECT_THAT(Journal(), ::testing::UnorderedElementsAre("Head enter Food Food", "Food enter Head Untagged"));
    Journal().clear();
    food.transform().SetPosition({1.1f, 0, 0});
    FrameLoop::RunFrame();
    EXPECT_THAT(Journal(), ::testing::UnorderedElementsAre("Head exit Food", "Food exit Head"));
    (void)head;
}

TEST_F(EngineTest, TwoSolidVolumesDoNotTrigger) {
    Sphere("A", {0, 0, 0}, 1.0f, false);
    Sphere("B", {0.5f, 0, 0}, 1.0f, false);
    FrameLoop::RunFrame();
    EXPECT_TRUE(Journal().empty());
}

TEST_F(EngineTest, InactiveOrDisabledVolumesTakeNoPart) {
    auto& a = Sphere("A", {0, 0, 0}, 1.0f);
    auto& b = Sphere("B", {0.5f, 0, 0}, 1.0f);
    b.SetActive(false);
    a.GetComponent<SphereCollider>()->SetEnabled(true);
    FrameLoop::RunFrame();
    EXPECT_TRUE(Journal().empty());
    b.SetActive(true);
    b.GetComponent<SphereCollider>()->SetEnabled(false);
    FrameLoop::RunFrame();
    EXPECT_TRUE(Journal().empty());
    b.GetComponent<SphereCollider>()->SetEnabled(true);
    FrameLoop::RunFrame();
    EXPECT_EQ(Journal().size(), 2u);
}

TEST_F(EngineTest, DestroyedVolumeEndsItsContactQuietly) {
    Sphere("A", {0, 0, 0}, 1.0f);
    auto& b = Sphere("B", {0.5f, 0, 0}, 1.0f);
    FrameLoop::RunFrame();
    Journal().clear();
    Destroy(&b);
    FrameLoop::RunFrames(2);
    EXPECT_TRUE(Journal().empty());
    EXPECT_EQ(Physics::contactCount(), 0);
}

struct ShapeCase {
    const char* name;
    std::function<void(GameObject&)> a;
    std::function<void(GameObject&)> b;
    bool touch;
};

void AddSphere(GameObject& go, Vec3 at, float r, Vec3 scale = Vec3(1)) {
    go.transform().SetPosition(at);
    go.transform().SetLocalScale(scale);
    auto& c = go.AddComponent<SphereCollider>();
    c.radius = r;
    c.isTrigger = true;
}

void AddBox(GameObject& go, Vec3 at, Vec3 size, float yawDeg = 0.0f) {
    go.transform().SetPosition(at);
    go.transform().SetRotation(math::Euler(0, yawDeg, 0));
    auto& c = go.AddComponent<BoxCollider>();
    c.size = size;
    c.isTrigger = true;
}

TEST_F(EngineTest, ShapePairsTouchWhenTheyReallyOverlap) {
    const std::vector<ShapeCase> cases = {
        {"spheres apart", [](auto& g) { AddSphere(g, {0, 0, 0}, 0.5f); }, [](auto& g) { AddSphere(g, {1.01f, 0, 0}, 0.5f); }, false},
        {"spheres touching", [](auto& g) { AddSphere(g, {0, 0, 0}, 0.5f); }, [](auto& g) { AddSphere(g, {0.99f, 0, 0}, 0.5f); }, true},
        {"scaled sphere reaches", [](auto& g) { AddSphere(g, {0, 0, 0}, 0.5f, Vec3(3)); }, [](auto& g) { AddSphere(g, {1.9f, 0, 0}, 0.5f); }, true},
        {"sphere near box corner", [](auto& g) { AddSphere(g, {0.9f, 0, 0.9f}, 0.5f); }, [](auto& g) { AddBox(g, {0, 0, 0}, Vec3(1)); }, false},
        {"sphere on box face", [](auto& g) { AddSphere(g, {0.9f, 0, 0}, 0.5f); }, [](auto& g) { AddBox(g, {0, 0, 0}, Vec3(1)); }, true},
        {"sphere by rotated box", [](auto& g) { AddSphere(g, {0.9f, 0, 0.9f}, 0.5f); }, [](auto& g) { AddBox(g, {0, 0, 0}, Vec3(1, 1, 3), 45); }, true},
        {"boxes apart", [](auto& g) { AddBox(g, {0, 0, 0}, Vec3(1)); }, [](auto& g) { AddBox(g, {1.05f, 0, 0}, Vec3(1)); }, false},
        {"rotated boxes: aabbs meet, boxes do not",
         [](auto& g) { AddBox(g, {0, 0, 0}, Vec3(1), 45); }, [](auto& g) { AddBox(g, {1.3f, 0, 1.3f}, Vec3(1), 45); }, false},
        {"rotated boxes overlap", [](auto& g) { AddBox(g, {0, 0, 0}, Vec3(1), 45); }, [](auto& g) { AddBox(g, {1.3f, 0, 0}, Vec3(1), 45); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Reset();
        auto& a = GameObject::Create("A");
        c.a(a);
        a.AddComponent<Toucher>();
        auto& b = GameObject::Create("B");
        c.b(b);
        Journal().clear();
        FrameLoop::RunFrame();
        EXPECT_EQ(Physics::contactCount(), c.touch ? 1 : 0);
    }
}

TEST_F(EngineTest, CirclesMeetOnTheXYPlaneOnly) {
    auto circle = [](const std::string& name, Vec3 at) -> GameObject& {
        auto& go = GameObject::Create(name);
        go.transform().SetPosition(at);
        go.AddComponent<CircleCollider2D>().isTrigger = true;
        go.AddComponent<Toucher>();
        return go;
    };
    circle("Needle", {0, 0, 0});
    auto& peg = circle("Peg", {0, 0.9f, 50});  // far away in z: still touching on the plane
    Sphere("Ball", {0, 0, 0}, 1.0f);            // a 3D volume never meets a 2D one
    FrameLoop::RunFrame();
    EXPECT_THAT(Journal(), ::testing::UnorderedElementsAre("Needle enter2D Peg", "Peg enter2D Needle"));
    (void)peg;
}

TEST_F(EngineTest, SpatialHashFindsExactlyThePairsBruteForceFinds) {
    Random::InitState(1234);
    std::vector<SphereCollider*> all;
    for (int i = 0; i < 400; ++i) {
        auto& go = GameObject::Create("s" + std::to_string(i));
        go.transform().SetPosition({Random::Range(0.0f, 20.0f), Random::Range(-0.5f, 0.5f), Random::Range(0.0f, 20.0f)});
        auto& c = go.AddComponent<SphereCollider>();
        c.radius = i % 50 == 0 ? 4.0f : Random::Range(0.1f, 0.8f);  // a few volumes span many cells
        c.isTrigger = true;
        all.push_back(&c);
    }
    Physics::SetCellSize(0.5f);
    FrameLoop::RunFrame();
    int expected = 0;
    for (std::size_t i = 0; i < all.size(); ++i) {
        for (std::size_t j = i + 1; j < all.size(); ++j) {
            const Vec3 d = all[i]->worldCenter() - all[j]->worldCenter();
            const float r = all[i]->worldRadius() + all[j]->worldRadius();
            if (glm::dot(d, d) <= r * r) ++expected;
        }
    }
    EXPECT_GT(expected, 100);
    EXPECT_EQ(Physics::contactCount(), expected);
}

}  // namespace
}  // namespace sa::test
