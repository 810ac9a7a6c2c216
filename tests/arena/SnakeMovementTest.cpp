// The snake body: follow rule, growth, thickening, energy and the boost trail.
#include <algorithm>
#include <cmath>

#include "MatchFixture.h"
#include "platform/visuals.h"

namespace sa::test {
namespace {

// Pins down how a snake's body follows, grows, thickens and spends boost energy. The follow
// fraction is first tested alone against written-out numbers, and the frame tests then use it to
// predict where parts land after one frame. The two growth steps share one table, so their
// differences stand side by side. Each test joins the room and makes the manager before building a
// snake; owner 1 is this client, whose head moves and whose boost drains energy, while owner 2's
// head stays where the test puts it.
struct FractionCase {
    float speed, smoothDt, d;
    int entries, k;
    float expected;
};

// The divisor is the minimum distance plus 0.001 for each whole time k goes into the entry count:
// 20 entries give 20 for k=1, 10 for k=2 and 1 for k=19. A result above 0.25 is replaced by 0.26,
// so 0.2501 becomes 0.26 while 0.2499 stays.
TEST(FollowFraction, FollowsTheRuleAndUses026AboveAQuarter) {
    const FractionCase cases[] = {
        {3.0f, 0.02f, 0.3f, 20, 2, 3.0f * (0.02f * 0.3f) / (0.25f + 10 * 0.001f)},  // about 0.0692
        {3.0f, 0.02f, 0.3f, 20, 1, 3.0f * (0.02f * 0.3f) / (0.25f + 20 * 0.001f)},  // near the head: slower
        {3.0f, 0.02f, 0.3f, 20, 19, 3.0f * (0.02f * 0.3f) / (0.25f + 1 * 0.001f)},  // near the tail: faster
        {7.5f, 0.2f, 0.5f, 15, 3, 0.26f},                                            // far above a quarter
        {1.0f, 0.25f, 0.2511f, 1, 1, 0.26f},                                         // just above a quarter
        {1.0f, 0.25f, 0.2509f, 1, 1, 0.25f * 0.2509f / 0.251f},                      // just below: kept as is
    };
    for (const FractionCase& c : cases) {
        EXPECT_NEAR(SnakeMovement::FollowFraction(c.speed, c.smoothDt, c.d, 0.25f, c.entries, c.k), c.expected, 1e-6f)
            << c.entries << " entries, k=" << c.k << ", d=" << c.d;
    }
    // The table repeats the formula; this plain number (0.018 / 0.26) would catch a mistake made
    // in both places.
    EXPECT_NEAR(SnakeMovement::FollowFraction(3.0f, 0.02f, 0.3f, 0.25f, 20, 2), 0.0692f, 1e-4f);
}

class SnakeBodyOverWireTest : public MatchOverWireTest {};

TEST_F(SnakeBodyOverWireTest, SetupBodyCountsTheHeadAndAlternatesTemplatesAndDrawingOrder) {
    JoinRoomOverWire();
    GameManager& gm = MakeGameManager();
    Snake s = MakeSnake(gm, 1, 15);
    ASSERT_EQ(s.body->BodyParts.size(), 15u);
    // Starts at 1 because entry 0 is the head. Odd entries use the first template, even ones the
    // second.
    for (std::size_t i = 1; i < s.body->BodyParts.size(); ++i) {
        const GameObject& part = s.body->BodyParts[i]->gameObject();
        EXPECT_EQ(part.name(), (i % 2 == 1 ? "body0" : "body1") + std::string("(Clone)")) << i;
        // Parts nearer the head are drawn on top: entry 1 has 9999, entry 14 has 9986.
        EXPECT_EQ(part.GetComponent<SpriteRenderer>()->sortingOrder, 9999 - static_cast<int>(i - 1)) << i;
        EXPECT_EQ(part.tag(), "Player");
    }
    // This is the order the next part will get, one below the last one given out.
    EXPECT_EQ(s.body->orderInLayerIndex, 9999 - 14);

    // A length of 1 or less still leaves the head, so the body is never empty.
    for (const int length : {1, 0, -3}) {
        Snake tiny = MakeSnake(gm, 1, length);
        EXPECT_EQ(tiny.body->BodyParts.size(), 1u) << length;
    }
}

TEST_F(SnakeBodyOverWireTest, ThickensPerPartUpToOneAndAHalf) {
    JoinRoomOverWire();
    GameManager& gm = MakeGameManager();
    Snake s = MakeSnake(gm, 1, 15);
    // 14 parts were added to the head, which at 0.01 each gives 1.14. The head thickens along with
    // the rest.
    for (const Ref<Transform>& part : s.body->BodyParts) EXPECT_NEAR(part->localScale().x, 1.14f, 1e-5f);
    // Without the cap, 60 more parts would give 1.74, well past 1.5.
    for (int i = 0; i < 60; ++i) s.body->AddBodyPartPho();
    for (const Ref<Transform>& part : s.body->BodyParts) EXPECT_FLOAT_EQ(part->localScale().x, 1.5f);
}

TEST_F(SnakeBodyOverWireTest, NewPartSitsJustBelowTheTailAndPartsSettleLowerDownTheBody) {
    JoinRoomOverWire();
    GameManager& gm = MakeGameManager();
    Snake s = MakeSnake(gm, 2, 2, Vec3{0.0f, 1.0f, 0.0f});
    EXPECT_NEAR(s.body->BodyParts[1]->position().y, 1.0f - 0.001f, 1e-6f);
    for (int i = 0; i < 10; ++i) s.body->AddBodyPartPho();
    // One frame of the follow rule: part k moves towards (P.x, head.y - 0.0001 k, P.z).
    for (std::size_t k = 1; k < s.body->BodyParts.size(); ++k)
        s.body->BodyParts[k]->SetPosition(Vec3{0.0f, 1.0f + 0.01f * static_cast<float>(k), -0.4f * static_cast<float>(k)});
    // 12 entries: the two it was built with and ten more.
    const int entries = static_cast<int>(s.body->BodyParts.size());
    std::vector<Vec3> expected(s.body->BodyParts.size());
    expected[0] = s.body->BodyParts[0]->position();
    const float smooth = 1.0f / 60.0f;  // a fixed step keeps the running average at the step
    for (int k = 1; k < entries; ++k) {
        // Parts move from front to back, so each follows the place its predecessor has already
        // moved to: p is taken from the predicted places, c from the body, which hasn't moved yet.
        const Vec3 p = expected[static_cast<std::size_t>(k - 1)];
        const Vec3 c = s.body->BodyParts[static_cast<std::size_t>(k)]->position();
        const float t = SnakeMovement::FollowFraction(3.0f, smooth, glm::distance(p, c), 0.25f, entries, k);
        // The target height hangs from the head and not from the part in front: part 3 aims for
        // 0.0003 below the head.
        expected[static_cast<std::size_t>(k)] = math::Slerp(c, Vec3{p.x, expected[0].y - 0.0001f * static_cast<float>(k), p.z}, t);
    }
    // The prediction had to be finished before this frame, which overwrites the positions it
    // reads.
    FrameLoop::RunFrame();
    for (int k = 1; k < entries; ++k) {
        const Vec3 got = s.body->BodyParts[static_cast<std::size_t>(k)]->position();
        EXPECT_NEAR(got.y, expected[static_cast<std::size_t>(k)].y, 1e-5f) << k;
        EXPECT_NEAR(got.z, expected[static_cast<std::size_t>(k)].z, 1e-5f) << k;
    }
}

TEST_F(SnakeBodyOverWireTest, AWideGapIsFirstCutToHalfAUnit) {
    JoinRoomOverWire();
    GameManager& gm = MakeGameManager();
    Snake s = MakeSnake(gm, 2, 2);  // another player's snake: its head stays where it is put
    s.body->BodyParts[0]->SetPosition(Vec3{0.0f});
    s.body->BodyParts[1]->SetPosition(Vec3{0.8f, 0.0f, 0.0f});
    FrameLoop::RunFrame();
    // The 0.8 gap is cut to 0.5 first, so both the fraction and the starting point use 0.5. With
    // two entries and k=1 the divisor is 0.252.
    const float t = SnakeMovement::FollowFraction(3.0f, Time::smoothDeltaTime(), 0.5f, 0.25f, 2, 1);
    const Vec3 expected = math::Slerp(Vec3{0.5f, 0.0f, 0.0f}, Vec3{0.0f, -0.0001f, 0.0f}, t);
    EXPECT_NEAR(s.body->BodyParts[1]->position().x, expected.x, 1e-4f);
    // `dis` keeps the gap as measured, before the cut.
    EXPECT_NEAR(s.body->dis, 0.8f, 1e-5f);
}

// The two growth steps of a player's body, side by side: the one a meal takes and the older one
// the respawn takes. Parts here carry an effect and a network view of their own, so where a part
// comes from and what happens to its effects both show.
enum class Step { Meal, Respawn };

// One row per growth step and starting index. `indexBefore` chooses the template, and `made` is
// null where no part may appear.
struct GrowthCase {
    const char* name;
    Step step;
    std::int32_t indexBefore;
    const char* made;  // template of the new part, or nullptr for none
    std::int32_t indexAfter;
    float below;       // under the tail
    const char* tag;
    bool effectShown;
    bool replicated;   // the other player hears of the part
};

// Indices 1 and 2 alternate between the templates in both steps. With 7 a meal falls back to
// GrowthA and sets the index to 1, while the respawn makes nothing and leaves it at 7.
const GrowthCase kGrowthCases[] = {
    {"meal_first", Step::Meal, 1, "GrowthA", 2, 0.001f, "Player", false, false},
    {"meal_second", Step::Meal, 2, "GrowthB", 1, 0.001f, "Player", false, false},
    {"meal_other_index", Step::Meal, 7, "GrowthA", 1, 0.001f, "Player", false, false},
    {"respawn_first", Step::Respawn, 1, "GrowthA", 2, 0.0f, "Authored", true, true},
    {"respawn_second", Step::Respawn, 2, "GrowthB", 1, 0.0f, "Authored", true, true},
    {"respawn_other_index", Step::Respawn, 7, nullptr, 7, 0.0f, "", false, false},
};

class GrowthStepOverWireTest : public MatchOverWireTest, public ::testing::WithParamInterface<GrowthCase> {};

TEST_P(GrowthStepOverWireTest, PicksPlacesTagsAndDrawsThePartByItsStep) {
    const GrowthCase& c = GetParam();
    for (const char* name : {"GrowthA", "GrowthB"}) {
        Templates::Register(name, [](GameObject& root) {
            root.AddComponent<NetworkView>();
            root.AddComponent<SpriteRenderer>();
            GameObject::Create("Sparkle", root.transform()).AddComponent<ParticleSystem>();
        });
    }
    JoinRoomOverWire();
    WirePeer& other = Other();
    GameManager& gm = MakeGameManager();
    // A snake of length 1 is just a head, so a new part can only be entry 1.
    Snake s = MakeSnake(gm, 1, 1, Vec3{0.0f, 1.0f, 0.0f});
    SnakeMovement& body = *s.body;
    body.bodyprefab = Templates::Load("GrowthA");
    body.bodyprefab2 = Templates::Load("GrowthB");
    // Differs from "Player", so the part's tag shows whether the step used the body's own tag or a
    // fixed one.
    body.tag = "Authored";
    body.bodypartIndex = c.indexBefore;
    // Read before the step, because the new part gets this value and the step then lowers it by
    // one.
    const std::int32_t order = body.orderInLayerIndex;
    const float headScale = body.BodyParts[0]->localScale().x;

    c.step == Step::Meal ? body.AddBodyPartPho() : body.AddBodyPart();

    EXPECT_EQ(body.bodypartIndex, c.indexAfter);
    EXPECT_EQ(body.orderInLayerIndex, order - 1) << "the drawing order moves on with or without a part";
    if (!c.made) {
        EXPECT_EQ(body.BodyParts.size(), 1u);
        EXPECT_FLOAT_EQ(body.BodyParts[0]->localScale().x, headScale) << "no part, no thickening";
        return;
    }
    ASSERT_EQ(body.BodyParts.size(), 2u);
    const GameObject& part = body.BodyParts[1]->gameObject();
    // A prefix match, since an instantiated part has "(Clone)" after its template's name.
    EXPECT_EQ(part.name().rfind(c.made, 0), 0u) << part.name();
    EXPECT_EQ(part.tag(), c.tag);
    EXPECT_EQ(part.transform().parent(), &s.root->transform());
    EXPECT_NEAR(part.transform().position().y, 1.0f - c.below, 1e-6f);
    EXPECT_EQ(part.GetComponentInChildren<SpriteRenderer>(true)->sortingOrder, order);
    EXPECT_EQ(part.GetComponentInChildren<ParticleSystem>(true)->gameObject().activeSelf(), c.effectShown);
    // The head is included: one added part thickens every entry by the same amount, up to 1.5.
    for (const Ref<Transform>& entry : body.BodyParts)
        EXPECT_NEAR(entry->localScale().x, std::min(1.5f, headScale + body.scaleChangeAmount), 1e-6f);
    const auto heard = [&] {
        return std::any_of(other.spawns.begin(), other.spawns.end(),
                           [](const InstantiateInfo& spawn) { return spawn.templatePath.rfind("Growth", 0) == 0; });
    };
    if (c.replicated) {
        EXPECT_TRUE(RunUntil(heard)) << "the other player never heard of the part";
    } else {
        // An absence can't be waited for, so ten frames give a wrongly sent part the chance to
        // arrive.
        RunFrames(10);
        EXPECT_FALSE(heard()) << "a local part went over the wire";
    }
}

// The row names become part of the test names, so they must be unique and hold just letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Steps, GrowthStepOverWireTest, ::testing::ValuesIn(kGrowthCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(SnakeBodyOverWireTest, BoostDrainsInAboutSeventeenSecondsThenRefills) {
    JoinRoomOverWire();
    GameManager& gm = MakeGameManager();
    FrameLoop::RunFrame();
    Snake s = MakeSnake(gm, 1, 15);
    s.body->Boost();
    int frames = 0;
    // The drain takes about 1000 frames (100 / 6 s at 60 a second); the limit of 2000 keeps a
    // boost that never ends from hanging the test.
    while (s.control->IsBoosting && frames < 2000) {
        FrameLoop::RunFrame();
        ++frames;
    }
    EXPECT_NEAR(frames / 60.0, 100.0 / 6.0, 0.05);
    EXPECT_FLOAT_EQ(gm.energy, 0.0f);
    EXPECT_EQ(gm.energyText->text(), "Energy: 0");
    FrameLoop::RunFrame();
    EXPECT_NEAR(gm.energy, 2.5f / 60.0f, 1e-5f) << "the refill starts the next frame";
    // At 2.5 a second a full refill takes 40 s. One frame's worth is already in, so this runs
    // slightly past full and shows that the energy stops at 100.
    RunSeconds(40.0);
    EXPECT_FLOAT_EQ(gm.energy, 100.0f);
    EXPECT_FLOAT_EQ(gm.energyButtonFillImage->fillAmount(), 1.0f);
}

TEST_F(SnakeBodyOverWireTest, ARemoteBoostTouchesNoEnergyButShowsItsTrail) {
    JoinRoomOverWire();
    GameManager& gm = MakeGameManager();
    FrameLoop::RunFrame();
    // Halfway, so that a drain or a refill would both show; at 0 or 100 one of them could be
    // hidden by the limit.
    gm.energy = 50.0f;
    Snake remote = MakeSnake(gm, 2, 15);
    remote.control->IsBoosting = true;
    RunSeconds(1.0);
    EXPECT_FLOAT_EQ(gm.energy, 50.0f);
    ASSERT_TRUE(remote.control->Trail->activeSelf());
    // The trail hangs from the last entry, so it follows the tail.
    EXPECT_EQ(remote.control->Trail->transform().parent(), remote.body->BodyParts.back().get());
    remote.control->IsBoosting = false;
    FrameLoop::RunFrame();
    EXPECT_FALSE(remote.control->Trail->activeSelf());
}

TEST_F(SnakeBodyOverWireTest, TheOwnedHeadMovesAlongItsForwardAtTheControllersSpeed) {
    JoinRoomOverWire();
    GameManager& gm = MakeGameManager();
    Snake s = MakeSnake(gm, 1, 15);
    // Turned towards +x, so one second at the default pace of 3 must show in x alone.
    s.body->BodyParts[0]->SetRotation(math::LookRotation(Vec3{1.0f, 0.0f, 0.0f}));
    const Vec3 before = s.body->BodyParts[0]->position();
    RunSeconds(1.0);
    EXPECT_NEAR(s.body->BodyParts[0]->position().x - before.x, 3.0f, 0.01f);
    EXPECT_NEAR(s.body->BodyParts[0]->position().z, before.z, 1e-4f);
}

}  // namespace
}  // namespace sa::test
