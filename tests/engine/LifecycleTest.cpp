/*
 * Checks which hooks a component gets, in what order and in which frame, and how objects are
 * destroyed, referenced and looked up. A test builds a few objects, runs frames by hand and
 * compares the shared journal, references or log lines with what it expects. Adding a component to
 * an active object calls Awake and OnEnable directly, while Start and the update hooks need a
 * frame. The journal grows until it is cleared, so tests clear it to drop the entries of their
 * setup.
 */
#include <algorithm>
#include <stdexcept>

#include "EngineTest.h"

namespace sa::test {
namespace {

using ::testing::ElementsAre;

// Journals where in the frame the loop's own hooks and tasks run.
class OrderProbe : public Component {
public:
    Task Start() override {
        Note("Start");
        return Loop();
    }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnTriggerEnter(Collider&) override { Note("Trigger"); }

private:
    // Runs through once without looping: it resumes in the frame after Start, between Update and
    // LateUpdate, and again in that same frame once drawing is done.
    Task Loop() {
        co_await NextFrame{};
        Note("Task");
        co_await EndOfFrame{};
        Note("EndOfFrame");
    }
};

class Doomed : public Component {
public:
    void OnDestroy() override { Note("Destroy"); }
};

TEST_F(EngineTest, FrameRunsStepsInTheDocumentedOrder) {
    for (auto [hook, name] : {std::pair{FrameHook::Dispatch, "Dispatch"}, {FrameHook::Input, "Input"},
                              {FrameHook::Tweens, "Tweens"}, {FrameHook::Draw, "Draw"}, {FrameHook::AfterFrame, "AfterFrame"}}) {
        FrameLoop::AddHook(hook, [n = std::string(name)] { Note(n); });
    }
    auto& go = GameObject::Create("probe");
    go.AddComponent<OrderProbe>();
    // Neither object is moved, so the two spheres overlap and the trigger entry is used up in the
    // first frame.
    go.AddComponent<SphereCollider>().isTrigger = true;
    auto& other = GameObject::Create("other");
    other.AddComponent<SphereCollider>();
    FrameLoop::RunFrame();
    Journal().clear();
    // The second frame: the task resumes after Update, the victim goes after the tweens.
    auto& victim = GameObject::Create("victim");
    victim.AddComponent<Doomed>();
    // Destroy merely marks the victim here; its OnDestroy runs after the hook has returned. The
    // lambda refers to the victim, so it must not run in a later frame.
    FrameLoop::AddHook(FrameHook::Tweens, [&victim] { Destroy(&victim); });
    FrameLoop::RunFrame();
    EXPECT_THAT(Journal(), ElementsAre("Dispatch", "FixedUpdate", "Input", "Update", "Task", "LateUpdate", "Tweens",
                                       "Destroy", "Draw", "EndOfFrame", "AfterFrame"));
}

// NextFrame keeps the loop task out of the frame that started it, so no "Task" entry is expected.
// The trigger entry follows FixedUpdate and precedes Input.
TEST_F(EngineTest, FirstFrameStartsBeforeFixedUpdateAndTriggersComeInTheFixedStep) {
    FrameLoop::AddHook(FrameHook::Dispatch, [] { Note("Dispatch"); });
    FrameLoop::AddHook(FrameHook::Input, [] { Note("Input"); });
    auto& go = GameObject::Create("probe");
    go.AddComponent<OrderProbe>();
    go.AddComponent<SphereCollider>().isTrigger = true;
    GameObject::Create("other").AddComponent<SphereCollider>();
    FrameLoop::RunFrame();
    EXPECT_THAT(Journal(), ElementsAre("Dispatch", "Start", "FixedUpdate", "Trigger", "Input", "Update", "LateUpdate"));
}

TEST_F(EngineTest, LifecycleOfOneComponent) {
    auto& go = GameObject::Create("a");
    AddRecorder(go, "a");
    EXPECT_THAT(Journal(), ElementsAre("a.Awake", "a.OnEnable"));
    FrameLoop::RunFrame();
    EXPECT_THAT(Journal(), ElementsAre("a.Awake", "a.OnEnable", "a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate"));
    Journal().clear();
    go.SetActive(false);
    FrameLoop::RunFrame();
    go.SetActive(true);
    EXPECT_THAT(Journal(), ElementsAre("a.OnDisable", "a.OnEnable"));
    Journal().clear();
    // The next frame still runs the update hooks, then OnDisable ahead of OnDestroy. Start is
    // missing from it because switching the object off and on does not repeat it.
    Destroy(&go);
    EXPECT_TRUE(Journal().empty()) << "destroy waits for the end of the frame";
    FrameLoop::RunFrame();
    EXPECT_THAT(Journal(), ElementsAre("a.FixedUpdate", "a.Update", "a.LateUpdate", "a.OnDisable", "a.OnDestroy"));
    // Dispatch opens the frame, so a later hook call on the dead component would land behind
    // "next" and fail the check.
    FrameLoop::AddHook(FrameHook::Dispatch, [] { Note("next"); });
    FrameLoop::RunFrame();
    EXPECT_EQ(Journal().back(), "next") << "a destroyed component gets no further calls";
}

TEST_F(EngineTest, ObjectCreatedInactiveWakesOnFirstActivation) {
    auto& go = GameObject::Create("a");
    go.SetActive(false);
    // On an inactive object the component does not even get Awake, so two frames leave the journal
    // empty; activation makes up for it.
    AddRecorder(go, "a");
    FrameLoop::RunFrames(2);
    EXPECT_TRUE(Journal().empty());
    go.SetActive(true);
    FrameLoop::RunFrame();
    EXPECT_THAT(Journal(), ElementsAre("a.Awake", "a.OnEnable", "a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate"));
}

TEST_F(EngineTest, DisabledComponentSkipsItsHooksAndStartsWhenEnabled) {
    auto& go = GameObject::Create("a");
    auto& r = AddRecorder(go, "a");
    r.SetEnabled(false);
    FrameLoop::RunFrame();
    EXPECT_THAT(Journal(), ElementsAre("a.Awake", "a.OnEnable", "a.OnDisable"));
    Journal().clear();
    r.SetEnabled(true);
    FrameLoop::RunFrame();
    EXPECT_THAT(Journal(), ElementsAre("a.OnEnable", "a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate"));
}

// activeSelf is an object's own flag and stays true for the child. activeInHierarchy also takes in
// the parents, and hooks depend on that one.
TEST_F(EngineTest, DeactivatingAParentDisablesTheWholeSubtree) {
    auto& parent = GameObject::Create("p");
    auto& child = GameObject::Create("c", parent.transform());
    AddRecorder(child, "c");
    FrameLoop::RunFrame();
    Journal().clear();
    parent.SetActive(false);
    EXPECT_FALSE(child.activeInHierarchy());
    EXPECT_TRUE(child.activeSelf());
    FrameLoop::RunFrame();
    EXPECT_THAT(Journal(), ElementsAre("c.OnDisable"));
}

// The object takes its component with it, so the three references go empty in the same frame. A
// dead reference tests false and get() gives null, but -> throws.
TEST_F(EngineTest, DeadReferenceCountsAsNone) {
    auto& go = GameObject::Create("a");
    auto& r = AddRecorder(go, "a");
    Ref<GameObject> goRef = go;
    Ref<Recorder> compRef = r;
    Ref<Component> baseRef = compRef;
    Destroy(&go);
    EXPECT_TRUE(goRef) << "alive until the end of the frame";
    FrameLoop::RunFrame();
    EXPECT_FALSE(goRef);
    EXPECT_TRUE(goRef == nullptr);
    EXPECT_EQ(compRef.get(), nullptr);
    EXPECT_FALSE(baseRef);
    EXPECT_THROW((void)compRef->label, MissingReference);
    // A new object reusing the freed slot is not mistaken for the old one.
    auto& fresh = GameObject::Create("b");
    EXPECT_FALSE(goRef);
    EXPECT_TRUE(Ref<GameObject>(fresh));
}

TEST_F(EngineTest, DestroyingAComponentLeavesItsObject) {
    auto& go = GameObject::Create("a");
    auto& r = AddRecorder(go, "a");
    Ref<Recorder> ref = r;
    Destroy(&r);
    FrameLoop::RunFrame();
    EXPECT_FALSE(ref);
    EXPECT_EQ(go.GetComponent<Recorder>(), nullptr);
    EXPECT_TRUE(Ref<GameObject>(go));
}

TEST_F(EngineTest, DelayedDestroyWaitsForGameTime) {
    auto& go = GameObject::Create("a");
    Ref<GameObject> ref = go;
    // At 0.02 s a frame, four frames reach 0.08 s. The fifth reaches 0.10 s, where the delay
    // counts as over and the object goes within that frame.
    Destroy(&go, 0.1f);
    FrameLoop::RunFrames(4);
    EXPECT_TRUE(ref);
    FrameLoop::RunFrame();  // t = 0.10
    EXPECT_FALSE(ref);
}

TEST_F(EngineTest, DestroyingATransformIsRefused) {
    auto& go = GameObject::Create("a");
    // The request is dropped. A frame is run before the check because a destruction would not show
    // until the end of one.
    Destroy(&go.transform());
    FrameLoop::RunFrame();
    EXPECT_TRUE(Ref<Transform>(go.transform()));
}

class Thrower : public Component {
public:
    void Update() override { throw std::runtime_error("boom"); }
};

// LateUpdate comes after Update in a frame, so finding g.LateUpdate shows that the throw did not
// cut the frame short. The Draw hook throws later in the same frame.
TEST_F(EngineTest, ExceptionFromAComponentIsLoggedAndTheFrameGoesOn) {
    GameObject::Create("bad").AddComponent<Thrower>();
    auto& good = GameObject::Create("good");
    AddRecorder(good, "g");
    FrameLoop::AddHook(FrameHook::Draw, [] { throw std::logic_error("hook failed"); });
    FrameLoop::RunFrame();
    EXPECT_NE(std::find(Journal().begin(), Journal().end(), "g.LateUpdate"), Journal().end());
    const auto lines = log::Recent(10);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("!!! Update ERROR !!! boom (object 'bad')") != std::string::npos;
    }));
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("!!! Draw ERROR !!! hook failed") != std::string::npos;
    }));
}

class UsesDeadRef : public Component {
public:
    Ref<GameObject> target;
    void Update() override { target->SetName("x"); }
};

// Two frames are needed: in the first the victim is still alive during Update and gets renamed,
// then goes at the end. In the second the same call throws and is logged.
TEST_F(EngineTest, DereferencingADeadRefInAHookIsContained) {
    auto& victim = GameObject::Create("victim");
    GameObject::Create("user").AddComponent<UsesDeadRef>().target = victim;
    Destroy(&victim);
    FrameLoop::RunFrames(2);
    const auto lines = log::Recent(5);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("!!! Update ERROR !!! the object behind this reference was destroyed") != std::string::npos;
    }));
}

class Spawner : public Component {
public:
    void Update() override {
        if (spawned) return;
        spawned = true;
        AddRecorder(GameObject::Create("late"), "late");
    }
    bool spawned = false;
};

// Awake and OnEnable run inside AddComponent even in mid-frame, but the newcomer gets no Start or
// LateUpdate until the next frame.
TEST_F(EngineTest, ComponentCreatedDuringUpdateStartsNextFrame) {
    GameObject::Create("s").AddComponent<Spawner>();
    FrameLoop::RunFrame();
    EXPECT_THAT(Journal(), ElementsAre("late.Awake", "late.OnEnable"));
    Journal().clear();
    FrameLoop::RunFrame();
    EXPECT_THAT(Journal(), ElementsAre("late.Start", "late.FixedUpdate", "late.Update", "late.LateUpdate"));
}

TEST_F(EngineTest, ShutdownCallsApplicationQuitThenDestroys) {
    AddRecorder(GameObject::Create("a"), "a");
    FrameLoop::RunFrame();
    Journal().clear();
    FrameLoop::Shutdown();
    EXPECT_THAT(Journal(), ElementsAre("a.OnApplicationQuit", "a.OnDisable", "a.OnDestroy"));
}

TEST_F(EngineTest, ComponentLookupOnObjectParentsAndChildren) {
    auto& root = GameObject::Create("root");
    auto& mid = GameObject::Create("mid", root.transform());
    auto& leaf = GameObject::Create("leaf", mid.transform());
    auto& onRoot = root.AddComponent<Recorder>();
    auto& onLeaf = leaf.AddComponent<Recorder>();
    auto& onLeaf2 = leaf.AddComponent<Recorder>();
    // Searches begin at the object itself: leaf finds the first of its own recorders, while mid,
    // which has none, goes up to root or down to leaf. One on root and two on leaf make 3.
    EXPECT_EQ(leaf.GetComponentInParent<Recorder>(), &onLeaf);
    EXPECT_EQ(mid.GetComponentInParent<Recorder>(), &onRoot);
    EXPECT_EQ(mid.GetComponentInChildren<Recorder>(), &onLeaf);
    EXPECT_EQ(root.GetComponentsInChildren<Recorder>().size(), 3u);
    EXPECT_EQ(leaf.GetComponents<Recorder>().size(), 2u);
    EXPECT_EQ(leaf.GetComponent<Transform>(), &leaf.transform());
    (void)onLeaf2;
    // Inactive objects are passed over by default, even as the starting point of the upward
    // search; passing true makes the downward one include them.
    leaf.SetActive(false);
    EXPECT_EQ(mid.GetComponentInChildren<Recorder>(), nullptr);
    EXPECT_EQ(mid.GetComponentInChildren<Recorder>(true), &onLeaf);
    EXPECT_EQ(leaf.GetComponentInParent<Recorder>(), &onRoot) << "an inactive object is skipped";
}

// A path starts at a root object, with or without a leading slash, so "B/C" fails because B has a
// parent.
TEST_F(EngineTest, FindByPathAndTag) {
    auto& a = GameObject::Create("A");
    auto& b = GameObject::Create("B", a.transform());
    auto& c = GameObject::Create("C", b.transform());
    c.SetTag("Food");
    auto& d = GameObject::Create("D");
    d.SetTag("Food");
    EXPECT_EQ(GameObject::Find("A/B/C").get(), &c);
    EXPECT_EQ(GameObject::Find("/A/B").get(), &b);
    EXPECT_FALSE(GameObject::Find("B/C"));
    EXPECT_EQ(GameObject::FindWithTag("Food").get(), &c);
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("Food").size(), 2u);
    // Switching B off also hides C, whose own flag is untouched, so the tag count falls from 2 to
    // 1 and leaves D.
    b.SetActive(false);
    EXPECT_FALSE(GameObject::Find("A/B/C")) << "inactive objects are not found";
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("Food").size(), 1u);
}

}  // namespace
}  // namespace sa::test
