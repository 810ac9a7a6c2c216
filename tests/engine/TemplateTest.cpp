/*
 * Checks how an object tree is built once as an inert template and how Instantiate turns it, or a
 * live object or component, into an independent copy. BuildSnake provides the common tree and Body
 * holds references into it, so a test can tell a reference redirected to the copy from one still
 * aimed at the source. Hooks write to a shared journal, which shows both that a template stays
 * silent and in which order a clone's hooks run.
 */
#include "EngineTest.h"

namespace sa::test {
namespace {

using ::testing::ElementsAre;

// A component with references into its own hierarchy, as authored snakes have.
class Body : public Component {
public:
    std::vector<Ref<Transform>> parts;
    Ref<GameObject> effect;
    Ref<Recorder> recorder;
    // BuildSnake leaves this unset. The clone test points it at an object outside the tree, the
    // one case where a copied reference must keep its target.
    Ref<GameObject> outside;
    int length = 0;
    // The count is journalled from inside the hook, so a clone whose list was not filled before
    // Awake would write parts=0 instead of parts=1.
    void Awake() override { Note("Body.Awake parts=" + std::to_string(parts.size())); }
};

void BuildSnake(GameObject& root) {
    auto& head = GameObject::Create("Head", root.transform());
    head.transform().SetLocalPosition({0, 0, 1});
    auto& fx = GameObject::Create("Effect", head.transform());
    // Switched off so that a clone can be checked for carrying over an inactive child.
    fx.SetActive(false);
    auto& body = root.AddComponent<Body>();
    body.parts.emplace_back(head.transform());
    body.effect = fx;
    body.length = 15;
    body.recorder = head.AddComponent<Recorder>("head");  // a component made after Body: patched later
    root.SetTag("Enemy");
}

TEST_F(EngineTest, TemplateIsInertAndBuiltOnce) {
    int builds = 0;
    Templates::Register("Snakes/armourd", [&builds](GameObject& root) {
        ++builds;
        BuildSnake(root);
    });
    Ref<GameObject> t = Templates::Load("Snakes/armourd");
    ASSERT_TRUE(t);
    // The object is named after the last path segment: "Snakes/armourd" gives "armourd".
    EXPECT_EQ(t->name(), "armourd");
    EXPECT_TRUE(t->isTemplate());
    EXPECT_EQ(Templates::Load("Snakes/armourd"), t);
    EXPECT_EQ(builds, 1);
    // Frames are run before the journal is read, so that a hook put off until a frame would show
    // up as well.
    FrameLoop::RunFrames(2);
    EXPECT_TRUE(Journal().empty()) << "no hook runs on a template";
    EXPECT_FALSE(GameObject::Find("armourd"));
    EXPECT_FALSE(Templates::Load("Snakes/none"));
}

TEST_F(EngineTest, CloneCopiesTheHierarchyAndRedirectsInnerReferences) {
    Templates::Register("Snake", BuildSnake);
    auto& stranger = GameObject::Create("Stranger");
    // Set on the built template and not in the builder, so it reaches the clone only if the copy
    // is taken from the template's present state.
    Templates::Load("Snake")->GetComponent<Body>()->outside = stranger;

    Ref<GameObject> clone = Instantiate("Snake", {5, 0, 0}, math::Identity());
    ASSERT_TRUE(clone);
    EXPECT_EQ(clone->name(), "Snake(Clone)");
    EXPECT_EQ(clone->tag(), "Enemy");
    EXPECT_FALSE(clone->isTemplate());
    const Body* body = clone->GetComponent<Body>();
    ASSERT_NE(body, nullptr);
    Transform* head = clone->transform().Find("Head");
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(body->parts.at(0).get(), head) << "points at the copy's head, not the template's";
    EXPECT_EQ(body->effect.get(), &head->Find("Effect")->gameObject());
    EXPECT_FALSE(body->effect->activeSelf());
    EXPECT_EQ(body->recorder.get(), head->gameObject().GetComponent<Recorder>());
    EXPECT_EQ(body->outside.get(), &stranger) << "references outside the copied hierarchy stay";
    EXPECT_EQ(body->length, 15);
    // The root is placed at (5, 0, 0) and the head keeps its local (0, 0, 1), which gives (5, 0,
    // 1).
    EXPECT_EQ(head->position(), Vec3(5, 0, 1));
    // The root's component wakes before the child's. The journal was not cleared after loading, so
    // this exact list also shows that building the template wrote nothing.
    EXPECT_THAT(Journal(), ElementsAre("Body.Awake parts=1", "head.Awake", "head.OnEnable"));
}

TEST_F(EngineTest, ChangesToATemplateShowInLaterClones) {
    Templates::Register("Snake", BuildSnake);
    Ref<GameObject> first = Instantiate("Snake", {}, math::Identity());
    Ref<GameObject> t = Templates::Load("Snake");
    // Edits the template in place. The first clone was taken earlier and must keep its active
    // head; the second must start with an inactive one.
    t->transform().Find("Head")->gameObject().SetActive(false);
    Ref<GameObject> second = Instantiate("Snake", {}, math::Identity());
    EXPECT_TRUE(first->transform().Find("Head")->gameObject().activeSelf());
    EXPECT_FALSE(second->transform().Find("Head")->gameObject().activeSelf());
}

TEST_F(EngineTest, CloningALiveObjectAndAComponent) {
    auto& parent = GameObject::Create("Parent");
    parent.transform().SetPosition({10, 0, 0});
    auto& original = GameObject::Create("Part");
    original.transform().SetLocalScale({2, 2, 2});
    auto& rec = AddRecorder(original, "part");
    Journal().clear();
    // No pose is passed, so the copy's local origin is kept and lands on the parent's (10, 0, 0).
    Ref<GameObject> local = Instantiate(original, &parent.transform());
    EXPECT_EQ(local->transform().parent(), &parent.transform());
    EXPECT_EQ(local->transform().position(), Vec3(10, 0, 0)) << "keeps the local pose under the parent";
    // Copying a component copies the object it sits on and returns the matching component of the
    // copy. The given pose replaces position and rotation, while the scale of 2 comes from the
    // original.
    Ref<Recorder> copy = Instantiate(rec, {1, 2, 3}, math::Identity());
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.get(), &rec);
    EXPECT_EQ(copy->label, "part");
    EXPECT_EQ(copy->transform().position(), Vec3(1, 2, 3));
    EXPECT_EQ(copy->transform().localScale(), Vec3(2, 2, 2));
}

class NotCopyable : public Component {
public:
    // Declaring any copy constructor, even a deleted one, suppresses the implicit default
    // constructor, so it has to be asked for here.
    NotCopyable() = default;
    NotCopyable(const NotCopyable&) = delete;
};

class CopiesByHand : public Component {
public:
    // A unique_ptr member makes the implicit copy constructor deleted, so this class can be copied
    // only through its own Clone.
    std::unique_ptr<int> value = std::make_unique<int>(7);
    CopiesByHand() = default;
    std::unique_ptr<Component> Clone() const override {
        auto c = std::make_unique<CopiesByHand>();
        *c->value = *value;
        return c;
    }
};

TEST_F(EngineTest, ComponentsWithoutACopyAreLeftOutUnlessTheyCloneThemselves) {
    auto& go = GameObject::Create("Odd");
    go.AddComponent<NotCopyable>();
    *go.AddComponent<CopiesByHand>().value = 9;
    Ref<GameObject> copy = Instantiate(go);
    EXPECT_EQ(copy->GetComponent<NotCopyable>(), nullptr);
    ASSERT_NE(copy->GetComponent<CopiesByHand>(), nullptr);
    // 9 differs from the initial 7, so a component that was merely created afresh in the copy
    // would fail here.
    EXPECT_EQ(*copy->GetComponent<CopiesByHand>()->value, 9);
}

TEST_F(EngineTest, InstantiateUnknownPathGivesNone) {
    EXPECT_FALSE(Instantiate("Nope/None", {}, math::Identity()));
}

}  // namespace
}  // namespace sa::test
