/*
 * Checks contact detection between trigger volumes and the enter and exit events that follow from
 * it. The pattern throughout is to place volumes, run a frame, then compare what listening
 * components recorded with the expected contacts, and often Physics::contactCount as well. Small
 * scenes write readable lines to the shared journal through Toucher; large random crowds use
 * LedgerKeeper, which rebuilds the set of touching pairs from events alone so that it can be
 * matched against a brute-force search. A pair counts as a contact only if at least one side is a
 * trigger and at least one side's object listens.
 */
#include <map>
#include <set>
#include <string>
#include <utility>

#include "EngineTest.h"

namespace sa::test {
namespace {

// Journals "<own name> enter/exit <other name>" for every trigger event.
class Toucher : public Component {
public:
    // The other object's tag is part of the enter line, so an object that never had one set reads
    // "Untagged".
    void OnTriggerEnter(Collider& other) override { Note(name() + " enter " + other.name() + " " + other.tag()); }
    void OnTriggerExit(Collider& other) override { Note(name() + " exit " + other.name()); }
    void OnTriggerEnter2D(Collider2D& other) override { Note(name() + " enter2D " + other.name()); }
};

// Every volume made here also listens through a Toucher, including solid ones, so a touching pair
// with one trigger writes two lines.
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
    // The radii add up to 1.0, so a gap of 0.9 touches and the later 1.1 does not.
    food.transform().SetPosition({0.9f, 0, 0});
    FrameLoop::RunFrames(5);  // staying in contact gives no further enters
    // Food is solid, yet it hears the contact too: one trigger in the pair is enough for both
    // sides.
    EXPECT_THAT(Journal(), ::testing::UnorderedElementsAre("Head enter Food Food", "Food enter Head Untagged"));
    Journal().clear();
    food.transform().SetPosition({1.1f, 0, 0});
    FrameLoop::RunFrame();
    EXPECT_THAT(Journal(), ::testing::UnorderedElementsAre("Head exit Food", "Food exit Head"));
    (void)head;
}

TEST_F(EngineTest, TwoSolidVolumesDoNotTrigger) {
    Sphere("A", {0, 0, 0}, 1.0f, false);
    // The centres are 0.5 apart against a reach of 2, so the missing trigger is the only thing
    // that prevents a contact.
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
    // The object is active again by now, so this isolates the collider's own switch. Contact needs
    // both.
    b.GetComponent<SphereCollider>()->SetEnabled(false);
    FrameLoop::RunFrame();
    EXPECT_TRUE(Journal().empty());
    b.GetComponent<SphereCollider>()->SetEnabled(true);
    FrameLoop::RunFrame();
    // The first contact gives one enter on each side, hence two lines.
    EXPECT_EQ(Journal().size(), 2u);
}

TEST_F(EngineTest, DestroyedVolumeEndsItsContactQuietly) {
    Sphere("A", {0, 0, 0}, 1.0f);
    auto& b = Sphere("B", {0.5f, 0, 0}, 1.0f);
    FrameLoop::RunFrame();
    Journal().clear();
    Destroy(&b);
    // Neither the destroyed side nor the survivor gets an exit. A second frame is run to catch one
    // that arrives late.
    FrameLoop::RunFrames(2);
    EXPECT_TRUE(Journal().empty());
    EXPECT_EQ(Physics::contactCount(), 0);
}

// Each of the two functions sets the pose of an empty object and adds one collider to it, so a
// table row can pair any shapes.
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
    // The harder rows by numbers: the scaled sphere reaches 0.5 * 3 + 0.5 = 2.0 over a gap of 1.9.
    // The 45 degree boxes offset by (1.3, 1.3) have bounds reaching 0.71 each, which overlap, but
    // along the diagonal they are 1.84 apart and reach only 0.5 each. Offset by 1.3 on one axis
    // they are 0.92 apart along each box axis, less than 1.0, so they overlap.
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
        // All rows share one test, so the previous row's objects have to go or they would add to
        // the contact count.
        Engine::Reset();
        auto& a = GameObject::Create("A");
        c.a(a);
        // A single listener is enough for the pair to be counted, so B gets none.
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
        // The radius keeps its default, and two of them must span the 0.9 between Needle and Peg.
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
    // A fixed seed gives the same layout on each run, so a failure can be repeated.
    Random::InitState(1234);
    std::vector<SphereCollider*> all;
    for (int i = 0; i < 400; ++i) {
        auto& go = GameObject::Create("s" + std::to_string(i));
        go.transform().SetPosition({Random::Range(0.0f, 20.0f), Random::Range(-0.5f, 0.5f), Random::Range(0.0f, 20.0f)});
        auto& c = go.AddComponent<SphereCollider>();
        // Eight of the 400 volumes get radius 4. With the 0.5 cell size set below, each is 8 / 0.5
        // = 16 cells wide, whereas the small ones span only a few.
        c.radius = i % 50 == 0 ? 4.0f : Random::Range(0.1f, 0.8f);  // a few volumes span many cells
        c.isTrigger = true;
        if (i % 2 == 0) go.AddComponent<Toucher>();  // a pair counts when one of the two hears it
        all.push_back(&c);
    }
    Physics::SetCellSize(0.5f);
    FrameLoop::RunFrame();
    int expected = 0;
    for (std::size_t i = 0; i < all.size(); ++i) {
        for (std::size_t j = i + 1; j < all.size(); ++j) {
            // Toucher sits on even indices only, so a pair of two odd ones has no listener and is
            // not counted.
            if (i % 2 != 0 && j % 2 != 0) continue;
            const Vec3 d = all[i]->worldCenter() - all[j]->worldCenter();
            const float r = all[i]->worldRadius() + all[j]->worldRadius();
            // Squared values avoid the square root. Volumes that exactly touch count as being in
            // contact.
            if (glm::dot(d, d) <= r * r) ++expected;
        }
    }
    // Guards against a layout so sparse that the comparison would prove little.
    EXPECT_GT(expected, 100);
    EXPECT_EQ(Physics::contactCount(), expected);
}

}  // namespace
}  // namespace sa::test

namespace sa::test {
namespace {

// Keeps the set of (self, other) names in contact from the events alone, and counts events that
// contradict it (an enter for a pair already in contact, an exit for one that was not).
struct ContactLedger {
    // Pairs are ordered as (listener, other), so a contact heard on both sides has two entries.
    // Names serve as keys and must be unique within a scene.
    std::set<std::pair<std::string, std::string>> touching;
    int doubleEnters = 0;
    int strayExits = 0;
};

ContactLedger& Ledger() {
    // One ledger is shared by all keepers and lives for the whole program, so a test has to assign
    // an empty one before each scene or old pairs would carry over.
    static ContactLedger l;
    return l;
}

class LedgerKeeper : public Component {
public:
    void OnTriggerEnter(Collider& o) override { Enter(o.name()); }
    void OnTriggerExit(Collider& o) override { Exit(o.name()); }
    void OnTriggerEnter2D(Collider2D& o) override { Enter(o.name()); }
    void OnTriggerExit2D(Collider2D& o) override { Exit(o.name()); }

private:
    void Enter(const std::string& other) {
        // insert reports false when the pair was already there, which means a second enter came
        // without an exit between them.
        if (!Ledger().touching.insert({name(), other}).second) ++Ledger().doubleEnters;
    }
    void Exit(const std::string& other) {
        // erase returns how many entries it removed; zero means an exit for a pair that had not
        // entered.
        if (Ledger().touching.erase({name(), other}) == 0) ++Ledger().strayExits;
    }
};

struct CrowdCase {
    const char* name;
    int count;
    float spread;        // volumes start in [0, spread) on the grid plane
    // With 1 every volume is a trigger, because i % 1 is always 0. It is used as a divisor, so it
    // must not be 0.
    int triggerEvery;    // every n-th volume is a trigger
    bool circles;        // 2D circles instead of spheres
    float cellSize;
    float farCluster;    // > 0: a third of the crowd sits this far away (a sparse grid)
    int largeEvery;      // every n-th volume spans many cells (0: none)
    // Rows that leave this out get 100, and since the remainder in Heard is at most 99, every
    // volume then listens.
    int heardPercent = 100;  // share of the volumes whose object hears its contacts

    // 37 and 100 share no factor, so any 100 consecutive indices give each remainder once: the
    // share is exact per hundred but scattered. With 67, indices 1, 2 and 3 give 37, 74 and 11, so
    // the second is deaf and the others hear.
    bool Heard(int i) const { return i * 37 % 100 < heardPercent; }
};

// Brute force over every pair: who must hear of touching whom after this step.
std::set<std::pair<std::string, std::string>> ExpectedContacts(const std::vector<Component*>& all, bool circles,
                                                               const std::vector<bool>& heard) {
    std::set<std::pair<std::string, std::string>> out;
    auto centre = [&](Component* c) {
        // The casts are unchecked, so circles must match the real type of every entry in the list.
        // Depth is set to 0 for circles because they meet on the XY plane whatever their z.
        return circles ? Vec3(static_cast<CircleCollider2D*>(c)->worldCenter(), 0.0f) : static_cast<SphereCollider*>(c)->worldCenter();
    };
    auto radius = [&](Component* c) {
        return circles ? static_cast<CircleCollider2D*>(c)->worldRadius() : static_cast<SphereCollider*>(c)->worldRadius();
    };
    auto trigger = [&](Component* c) {
        return circles ? static_cast<CircleCollider2D*>(c)->isTrigger : static_cast<SphereCollider*>(c)->isTrigger;
    };
    for (std::size_t i = 0; i < all.size(); ++i) {
        for (std::size_t j = i + 1; j < all.size(); ++j) {
            // A pair with no trigger never makes a contact, however deep the overlap.
            if (!trigger(all[i]) && !trigger(all[j])) continue;
            const Vec3 d = centre(all[i]) - centre(all[j]);
            const float r = radius(all[i]) + radius(all[j]);
            if (glm::dot(d, d) > r * r) continue;
            // Each side is added only if its own object listens, so one contact yields zero, one
            // or two entries. The heard list must run parallel to the volume list.
            if (heard[i]) out.insert({all[i]->name(), all[j]->name()});
            if (heard[j]) out.insert({all[j]->name(), all[i]->name()});
        }
    }
    return out;
}

TEST_F(EngineTest, MovingCrowdsGetExactlyTheEventsBruteForceExpects) {
    // Each row builds a crowd, then alternates between running a frame and disturbing it for six
    // steps. Events are only sent on changes, so a single missed or extra one leaves the ledger
    // wrong.
    const std::vector<CrowdCase> cases = {
        {"few triggers", 600, 30.0f, 5, false, 1.0f, 0.0f, 0},
        {"all triggers", 400, 20.0f, 1, false, 1.0f, 0.0f, 0},
        {"circles, few triggers", 500, 25.0f, 4, true, 1.0f, 0.0f, 0},
        {"clusters far apart", 450, 10.0f, 3, false, 1.0f, 40000.0f, 0},
        {"wide volumes among small ones", 400, 20.0f, 2, false, 0.5f, 0.0f, 37},
        {"all triggers, two thirds heard", 400, 20.0f, 1, false, 1.0f, 0.0f, 0, 67},
        {"few heard among many triggers", 600, 15.0f, 2, false, 1.0f, 0.0f, 0, 10},
        {"circles, half heard", 500, 25.0f, 1, true, 1.0f, 0.0f, 0, 50},
        {"few triggers, most heard", 600, 30.0f, 5, false, 1.0f, 0.0f, 0, 80},
        {"wide volumes, a third heard", 400, 20.0f, 2, false, 0.5f, 0.0f, 37, 33},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Reset();
        Time::UseFixedStep(0.02);
        // Engine::Reset cannot reach this file's static ledger, so it is emptied separately.
        Ledger() = {};
        Physics::SetCellSize(c.cellSize);
        Random::InitState(99);
        std::vector<Component*> all;
        std::vector<Transform*> moved;
        std::vector<bool> heard;
        for (int i = 0; i < c.count; ++i) {
            auto& go = GameObject::Create("v" + std::to_string(i));
            // Every third volume is shifted, and the parity of i picks the side: i = 3 goes to
            // +40000, i = 6 to -40000. This gives two distant groups with the rest near the
            // origin.
            const float off = c.farCluster > 0.0f && i % 3 == 0 ? c.farCluster * (i % 2 ? 1.0f : -1.0f) : 0.0f;
            const float x = Random::Range(0.0f, c.spread) + off, z = Random::Range(0.0f, c.spread);
            // With largeEvery at 37 and 400 volumes, indices 0, 37 and so on up to 370 get radius
            // 4, eleven in all. The test for 0 comes first because it also guards the remainder.
            const float r = c.largeEvery && i % c.largeEvery == 0 ? 4.0f : Random::Range(0.1f, 0.6f);
            const bool trigger = i % c.triggerEvery == 0;
            if (c.circles) {
                // The second random coordinate goes into y here because circles use the XY plane.
                // The random depth must have no influence on the result.
                go.transform().SetPosition({x, z, Random::Range(-5.0f, 5.0f)});
                auto& col = go.AddComponent<CircleCollider2D>();
                col.radius = r, col.isTrigger = trigger;
                all.push_back(&col);
            } else {
                go.transform().SetPosition({x, Random::Range(-0.5f, 0.5f), z});
                auto& col = go.AddComponent<SphereCollider>();
                col.radius = r, col.isTrigger = trigger;
                all.push_back(&col);
            }
            if (c.Heard(i)) go.AddComponent<LedgerKeeper>();
            heard.push_back(c.Heard(i));
            moved.push_back(&go.transform());
        }
        for (int step = 0; step < 6; ++step) {
            FrameLoop::RunFrame();
            const auto expected = ExpectedContacts(all, c.circles, heard);
            if (step == 0) {
                // Checked on the untouched starting layout only.
                EXPECT_GT(expected.size(), 50u);  // crowded enough to mean something
            }
            EXPECT_EQ(Ledger().touching, expected) << "after step " << step;
            EXPECT_EQ(Ledger().doubleEnters, 0);
            EXPECT_EQ(Ledger().strayExits, 0);
            std::set<std::pair<std::string, std::string>> pairs;
            // minmax puts the two names in a fixed order, so (a, b) and (b, a) become one entry.
            // That matches contactCount, which counts a pair once however many sides hear it.
            for (const auto& [self, other] : expected) pairs.insert(std::minmax(self, other));
            EXPECT_EQ(Physics::contactCount(), static_cast<int>(pairs.size()));
            // Nudge a third, throw one across the arena, grow one: cached shapes must follow all three.
            for (std::size_t i = static_cast<std::size_t>(step) % 3; i < moved.size(); i += 3) {
                // The start index rotates with the step: 0, 3, 6 first, then 1, 4, 7. So in each
                // step about two thirds get no nudge, and their contacts must survive or end
                // correctly when only the neighbour moves.
                moved[i]->Translate({Random::Range(-0.7f, 0.7f), 0.0f, Random::Range(-0.7f, 0.7f)}, true);
            }
            const std::size_t from = static_cast<std::size_t>(step) * 7 % moved.size();
            // Placing it exactly on another volume makes a new overlap certain if the pair
            // qualifies. In step 1, for example, volume 7 lands on volume 207.
            moved[from]->SetPosition(moved[(from + 200) % moved.size()]->position());
            if (c.circles) {
                // The radius is written straight to the field, with no setter or transform change
                // to announce it, so the next frame has to notice it by itself. Volumes 1 to 6
                // grow once each.
                static_cast<CircleCollider2D*>(all[static_cast<std::size_t>(step) + 1])->radius += 1.0f;
            } else {
                static_cast<SphereCollider*>(all[static_cast<std::size_t>(step) + 1])->radius += 1.0f;
            }
        }
    }
}

TEST_F(EngineTest, AVolumeThrownFarAwayInOneStepLeavesThenComesBack) {
    auto& a = Sphere("A", {0, 0, 0}, 0.5f);
    // Solid, so the trigger role stays with A while either of the two is moved.
    auto& b = Sphere("B", {0.8f, 0, 0}, 0.5f, false);
    FrameLoop::RunFrame();
    Journal().clear();
    // Coordinates this large and of mixed sign test how positions are mapped to grid cells, and
    // the jump skips everything in between.
    b.transform().SetPosition({1.0e5f, 0, -3.0e5f});
    FrameLoop::RunFrame();
    EXPECT_THAT(Journal(), ::testing::UnorderedElementsAre("A exit B", "B exit A"));
    EXPECT_EQ(Physics::contactCount(), 0);
    Journal().clear();
    // X and z equal B's exactly, so float coarseness out there cancels in the difference; only the
    // 0.5 in height remains, within the reach of 1.0.
    a.transform().SetPosition({1.0e5f, 0.5f, -3.0e5f});  // the other one follows it there
    FrameLoop::RunFrame();
    EXPECT_THAT(Journal(), ::testing::UnorderedElementsAre("A enter B Untagged", "B enter A Untagged"));
    EXPECT_EQ(Physics::contactCount(), 1);
}

TEST_F(EngineTest, MovingAParentMovesItsChildVolumes) {
    auto& root = GameObject::Create("Root");
    auto& part = Sphere("Part", {0, 0, 0}, 0.5f);
    part.transform().SetParent(&root.transform());
    Sphere("Food", {5, 0, 0}, 0.5f, false);
    FrameLoop::RunFrame();
    EXPECT_TRUE(Journal().empty());
    // Part is carried to x = 4.5, which is 0.5 from Food and within the reach of 1.0. Its own
    // local position never changes, so watching only that would miss the move.
    root.transform().SetPosition({4.5f, 0, 0});  // only the parent changes
    FrameLoop::RunFrame();
    EXPECT_THAT(Journal(), ::testing::UnorderedElementsAre("Part enter Food Untagged", "Food enter Part Untagged"));
    Journal().clear();
    part.transform().SetParent(nullptr, false);  // keeps its local pose: back at the origin
    FrameLoop::RunFrame();
    EXPECT_THAT(Journal(), ::testing::UnorderedElementsAre("Part exit Food", "Food exit Part"));
}

// On its object's first contact, destroys at once whichever of its two marks it did not touch.
class Smasher : public Component {
public:
    // Both must be set before the frame runs. A null first entry means disarmed, which is also the
    // state after the first contact.
    GameObject* marks[2] = {nullptr, nullptr};
    void OnTriggerEnter(Collider& other) override {
        if (!marks[0]) return;
        // Destruction happens in the middle of event delivery, so a contact already found for this
        // frame can lose one of its objects before its turn comes.
        DestroyImmediate(&other.gameObject() == marks[0] ? marks[1] : marks[0]);
        marks[0] = marks[1] = nullptr;
    }
};

TEST_F(EngineTest, AVolumeDestroyedWhileItsContactsAreDeliveredGetsNoEvents) {
    auto& a = Sphere("A", {0, 0, 0}, 1.0f);
    auto& b = Sphere("B", {0, 0, 1.2f}, 1.0f);  // B and C each touch A, not each other
    auto& c = Sphere("C", {0, 0, -1.2f}, 1.0f);
    auto& smasher = a.AddComponent<Smasher>();
    smasher.marks[0] = &b, smasher.marks[1] = &c;
    FrameLoop::RunFrame();
    // The first of A's two contacts is delivered in full; the other object is gone before its turn.
    ASSERT_EQ(Journal().size(), 2u);
    // Neither the order of the two contacts nor which side is told first is fixed, so the survivor
    // is read from A's own line, which is one of the two.
    const std::string& mine = Journal()[0].starts_with("A enter ") ? Journal()[0] : Journal()[1];
    // Takes one character after the prefix, which works because the names here are a single
    // letter: "A enter B Untagged" gives "B".
    const std::string kept = mine.substr(std::string("A enter ").size(), 1);
    EXPECT_THAT(Journal(), ::testing::UnorderedElementsAre("A enter " + kept + " Untagged", kept + " enter A Untagged"));
    FrameLoop::RunFrames(2);
    EXPECT_EQ(Journal().size(), 2u);
    // Only A and the surviving mark are still touching.
    EXPECT_EQ(Physics::contactCount(), 1);
}

TEST_F(EngineTest, ANewVolumeWhereADestroyedOneWasEntersAfresh) {
    Sphere("A", {0, 0, 0}, 1.0f);
    auto& b = Sphere("B", {0.5f, 0, 0}, 1.0f);
    // Lies 10 away from the others against a reach of 2, so it must not appear in any event.
    Sphere("Other", {0, 0, 10}, 1.0f);
    FrameLoop::RunFrame();
    Journal().clear();
    DestroyImmediate(&b);  // its object slot may be handed out again at once
    Sphere("B2", {0.5f, 0, 0}, 1.0f);
    FrameLoop::RunFrame();
    // If contacts were recognised by slot alone, B2 would pass for the old B still in contact and
    // A would hear no enter. B's removal itself gives no exit line.
    EXPECT_THAT(Journal(), ::testing::UnorderedElementsAre("A enter B2 Untagged", "B2 enter A Untagged"));
    EXPECT_EQ(Physics::contactCount(), 1);
}

}  // namespace
}  // namespace sa::test

namespace sa::test {
namespace {

struct PileCase {
    const char* name;
    bool circles;      // 2D circles instead of spheres
    // When false the head is solid, and its contacts arise solely because the pieces are triggers.
    bool headTrigger;  // a head volume, or a plain heard volume that only trigger pieces reach
};

// A long body turned into food on one spot: 2,000 overlapping trigger pieces that hear nothing. A head
// sweeping through must hear exactly the pieces it overlaps, and no contact between two pieces may be
// kept (every piece touches hundreds of others).
TEST_F(EngineTest, AHeadCrossingAFoodPileHearsItsOwnContactsAndThePileKeepsNone) {
    const std::vector<PileCase> cases = {
        {"spheres", false, true},
        {"circles", true, true},
        {"heard solid volume", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Reset();
        Ledger() = {};
        // Reseeded for each case, so the spheres and the circles get the same spread of positions.
        Random::InitState(5);
        std::vector<Component*> pile;
        for (int i = 0; i < 2000; ++i) {
            auto& go = GameObject::Create("p" + std::to_string(i));
            const float x = Random::Range(-1.0f, 1.0f), z = Random::Range(-1.0f, 1.0f);
            if (c.circles) {
                go.transform().SetPosition({x, z, 0.0f});
                auto& col = go.AddComponent<CircleCollider2D>();
                col.radius = 0.3f, col.isTrigger = true;
                pile.push_back(&col);
            } else {
                go.transform().SetPosition({x, 0.0f, z});
                auto& col = go.AddComponent<SphereCollider>();
                col.radius = 0.3f, col.isTrigger = true;
                pile.push_back(&col);
            }
        }
        auto& head = GameObject::Create("Head");
        Component* headVolume = nullptr;
        if (c.circles) {
            auto& col = head.AddComponent<CircleCollider2D>();
            col.radius = 0.4f, col.isTrigger = c.headTrigger;
            headVolume = &col;
        } else {
            auto& col = head.AddComponent<SphereCollider>();
            col.radius = 0.4f, col.isTrigger = c.headTrigger;
            headVolume = &col;
        }
        // No piece gets a keeper, so a pair of two pieces has no listener and must not be counted.
        head.AddComponent<LedgerKeeper>();
        // Only the head hears, so only its pairs need the brute force.
        auto headContacts = [&] {
            std::set<std::pair<std::string, std::string>> out;
            for (Component* piece : pile) {
                // A two-element call with only the head listening returns at most one pair. This
                // costs 2,000 checks per step, against about two million for every pair in the
                // pile.
                if (!ExpectedContacts({headVolume, piece}, c.circles, {true, false}).empty()) out.insert({"Head", piece->name()});
            }
            return out;
        };
        std::size_t most = 0;
        // Piece centres lie within 1 of the middle and the reach is 0.4 + 0.3 = 0.7, so nothing
        // can touch beyond 1.7. The sweep therefore starts and ends clear. The step 0.25 is exact
        // in float, so the last position is exactly 3.
        for (float x = -3.0f; x <= 3.0f; x += 0.25f) {
            head.transform().SetPosition(c.circles ? Vec3(x, 0.1f, 0.0f) : Vec3(x, 0.0f, 0.1f));
            FrameLoop::RunFrame();
            const auto expected = headContacts();
            most = std::max(most, expected.size());
            // An ASSERT, because once the ledger is wrong each later position would fail too.
            ASSERT_EQ(Ledger().touching, expected) << "head at " << x;
            // Equality with the head's own pairs is what shows that overlaps between pieces were
            // left out.
            EXPECT_EQ(Physics::contactCount(), static_cast<int>(expected.size())) << "head at " << x;
        }
        EXPECT_GT(most, 100u);  // the head really went through the thick of it
        EXPECT_TRUE(Ledger().touching.empty());  // and came out the other side
        EXPECT_EQ(Ledger().doubleEnters, 0);
        EXPECT_EQ(Ledger().strayExits, 0);
    }
}

TEST_F(EngineTest, AReceiverAttachedDuringContactsHearsTheirExitsButNoEnters) {
    auto plain = [](const std::string& name, Vec3 at) -> GameObject& {
        auto& go = GameObject::Create(name);
        go.transform().SetPosition(at);
        auto& c = go.AddComponent<SphereCollider>();
        c.radius = 0.5f;
        c.isTrigger = true;
        return go;
    };
    // Built without a listener on purpose. A, B and C all lie less than the reach of 1.0 from one
    // another, and D starts out of range.
    auto& a = plain("A", {0, 0, 0});
    plain("B", {0.3f, 0, 0});
    plain("C", {0, 0, 0.3f});
    auto& d = plain("D", {10, 0, 0});
    FrameLoop::RunFrame();  // A, B and C touch, unheard
    EXPECT_EQ(Physics::contactCount(), 0);
    a.AddComponent<Toucher>();
    d.transform().SetPosition({-0.3f, 0, 0});  // D arrives as A starts to listen
    FrameLoop::RunFrame();
    // A already overlapped B and C before it listened, so those are not new contacts and give no
    // enter. Only D's arrival is a change.
    EXPECT_THAT(Journal(), ::testing::ElementsAre("A enter D Untagged"));
    // The pairs of A with B, C and D now have a listener and are counted, while overlaps among B,
    // C and D still have none.
    EXPECT_EQ(Physics::contactCount(), 3);
    Journal().clear();
    a.transform().SetPosition({0, 0, 20});
    FrameLoop::RunFrame();
    // The exits for B and C arrive although A never heard their enters, so a receiver attached
    // late must cope with an exit it cannot match.
    EXPECT_THAT(Journal(), ::testing::UnorderedElementsAre("A exit B", "A exit C", "A exit D"));
    // B, C and D still overlap, but the only listener has left.
    EXPECT_EQ(Physics::contactCount(), 0);
}

}  // namespace
}  // namespace sa::test
