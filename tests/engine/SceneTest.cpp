/*
 * Checks how scenes replace one another: a load outside a frame happens at once, one requested
 * inside a frame waits for a switch point later in it, and an asynchronous one can be held back. A
 * scene is registered with a name, an index and a builder function that creates its objects on
 * loading. The tests follow the active scene, the journal and references to see what went, what
 * came and in what order.
 */
#include "EngineTest.h"

namespace sa::test {
namespace {

using ::testing::ElementsAre;

// Start and Menu hold a recorder, so their building and removal show in the journal; Match writes
// nothing to it.
class SceneTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        SceneManager::Register("Start", 0, [] { AddRecorder(GameObject::Create("StartRoot"), "start"); });
        SceneManager::Register("Menu", 1, [] {
            auto& root = GameObject::Create("MenuRoot");
            GameObject::Create("Child", root.transform());
            AddRecorder(root, "menu");
        });
        SceneManager::Register("Match", 2, [] { GameObject::Create("MatchRoot"); });
    }
};

// No frame runs here, so LoadScene itself does the work. The old scene's OnDestroy comes before
// the new scene's Awake.
TEST_F(SceneTest, SynchronousLoadReplacesTheActiveSceneOutsideAFrame) {
    ASSERT_TRUE(SceneManager::LoadScene(0));
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Start");
    EXPECT_TRUE(GameObject::Find("StartRoot"));
    ASSERT_TRUE(SceneManager::LoadScene("Menu"));
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex(), 1);
    EXPECT_FALSE(GameObject::Find("StartRoot"));
    EXPECT_TRUE(GameObject::Find("MenuRoot/Child"));
    EXPECT_THAT(Journal(), ElementsAre("start.Awake", "start.OnEnable", "start.OnDisable", "start.OnDestroy", "menu.Awake",
                                       "menu.OnEnable"));
}

TEST_F(SceneTest, UnknownSceneIsRefused) {
    SceneManager::LoadScene(0);
    EXPECT_FALSE(SceneManager::LoadScene("Nowhere"));
    EXPECT_EQ(SceneManager::LoadSceneAsync(7), nullptr);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Start");
}

class LoadsMenuInUpdate : public Component {
public:
    // LoadScene returns before the switch is made, so the note after it is written by a live
    // component.
    void Update() override {
        SceneManager::LoadScene("Menu");
        Note("loaded-called");
    }
    void OnDestroy() override { Note("loader-destroyed"); }
};

TEST_F(SceneTest, LoadInsideAFrameWaitsForTheSwitchPoint) {
    SceneManager::LoadScene(0);
    GameObject::Create("loader").AddComponent<LoadsMenuInUpdate>();
    Journal().clear();
    FrameLoop::RunFrame();
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Menu");
    EXPECT_EQ(Journal().front(), "start.Start");
    const auto called = std::find(Journal().begin(), Journal().end(), "loaded-called");
    const auto destroyed = std::find(Journal().begin(), Journal().end(), "loader-destroyed");
    EXPECT_LT(called, destroyed) << "the caller finishes its hook before its scene goes";
}

TEST_F(SceneTest, AsyncLoadHoldsAtNinetyPercentUntilAllowed) {
    SceneManager::LoadScene(0);
    auto op = SceneManager::LoadSceneAsync("Match");
    ASSERT_NE(op, nullptr);
    // Has to be set before the next frame, since a load that is not held activates in that frame.
    op->allowSceneActivation = false;
    int completions = 0;
    op->completed = [&completions](AsyncOperation& o) {
        ++completions;
        EXPECT_TRUE(o.isDone());
    };
    EXPECT_FLOAT_EQ(op->progress(), 0.0f);
    for (int i = 0; i < 10; ++i) {
        FrameLoop::RunFrame();
        EXPECT_FLOAT_EQ(op->progress(), 0.9f);
        EXPECT_FALSE(op->isDone());
        EXPECT_EQ(SceneManager::GetActiveScene().name(), "Start");
    }
    // Allowing activation does not switch by itself; the next frame does, and calls completed. One
    // more frame shows that the callback is not repeated.
    op->allowSceneActivation = true;
    FrameLoop::RunFrame();
    EXPECT_TRUE(op->isDone());
    EXPECT_FLOAT_EQ(op->progress(), 1.0f);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Match");
    FrameLoop::RunFrame();
    EXPECT_EQ(completions, 1);
}

TEST_F(SceneTest, AsyncLoadNotHeldActivatesAtTheFirstSwitchPoint) {
    SceneManager::LoadScene(0);
    auto op = SceneManager::LoadSceneAsync(2);
    FrameLoop::RunFrame();
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Match");
}

// Polls a held load like the game's loading task: waits half a second at 0.9, then allows it.
class HeldLoader : public Component {
public:
    // The load is requested in frame 2 and reads 0, then 0.9 in frame 3. Half a second is 25
    // frames of 0.02 s, so activation is allowed in frame 28. The switch destroys this object and
    // ends the task at its last wait, before it can see isDone().
    Task Start() override {
        co_await NextFrame{};
        auto op = SceneManager::LoadSceneAsync("Match");
        op->allowSceneActivation = false;
        for (;;) {
            if (op->isDone()) co_return;
            // In float arithmetic 0.9f * 100 rounds to 90, so the cast, which cuts off decimals,
            // gives 90 and not 89.
            Note(std::to_string(static_cast<int>(op->progress() * 100)));
            if (op->progress() >= 0.9f) {
                co_await Seconds{0.5f};
                op->allowSceneActivation = true;
                co_await NextFrame{};
            } else {
                co_await NextFrame{};
            }
        }
    }
};

TEST_F(SceneTest, HeldLoadDrivenByAFrameTaskEndsWithItsScene) {
    SceneManager::LoadScene(0);
    GameObject::Create("loader").AddComponent<HeldLoader>();
    Journal().clear();
    FrameLoop::RunFrames(40);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Match");
    std::vector<std::string> progress;
    // The start scene's recorder shares the journal, so entries beginning with a digit are picked
    // out. The cast matters because isdigit is undefined for negative char values.
    for (const auto& j : Journal()) {
        if (!j.empty() && std::isdigit(static_cast<unsigned char>(j[0]))) progress.push_back(j);
    }
    EXPECT_THAT(progress, ElementsAre("0", "90")) << "progress never shows above 90 while held";
}

TEST_F(SceneTest, KeptObjectsSurviveLoadsAndOthersDoNot) {
    SceneManager::LoadScene(0);
    auto& kept = GameObject::Create("Kept");
    auto& keptChild = GameObject::Create("KeptChild", kept.transform());
    DontDestroyOnLoad(keptChild);  // applies to its root
    Ref<GameObject> keptRef = kept, plain = GameObject::Create("Plain");
    // Two loads show that a kept object lasts beyond the first. It belongs to the kept scene, so
    // Match counts just its own root.
    SceneManager::LoadScene("Menu");
    SceneManager::LoadScene("Match");
    EXPECT_TRUE(keptRef);
    EXPECT_FALSE(plain);
    EXPECT_EQ(kept.scene(), SceneManager::KeptScene());
    EXPECT_TRUE(GameObject::Find("Kept/KeptChild"));
    EXPECT_EQ(SceneManager::GetActiveScene().GetRootGameObjects().size(), 1u);
}

TEST_F(SceneTest, ObjectsCreatedWhileBuildingWakeAfterTheWholeSceneExists) {
    // Awake of the first object can already see the last one.
    struct LooksForLast : Component {
        void Awake() override { Note(GameObject::Find("Last") ? "found" : "missing"); }
    };
    // Awake is put off until the builder returns. Called straight from AddComponent, as it is
    // outside a builder, it would run before Last exists and note "missing".
    SceneManager::Register("Order", 3, [] {
        GameObject::Create("First").AddComponent<LooksForLast>();
        GameObject::Create("Last");
    });
    SceneManager::LoadScene("Order");
    EXPECT_THAT(Journal(), ElementsAre("found"));
}

}  // namespace
}  // namespace sa::test
