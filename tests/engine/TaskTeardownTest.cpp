// Frame tasks torn down while they wait: at shutdown, on reset, on a scene load and with their object,
// with a predicate or a child task holding shared state.
#include <functional>
#include <memory>
#include <type_traits>

#include "EngineTest.h"

namespace sa::test {
namespace {

// State shared between a waiting task's predicate and the test; it outlives every component.
struct Shared {
    bool ready = false;
    bool ownerGone = false;
    int calls = 0;
    int callsAfterOwnerGone = 0;
};

Task AwaitShared(std::shared_ptr<Shared> s) {
    auto ready = [s] {
        ++s->calls;
        if (s->ownerGone) ++s->callsAfterOwnerGone;
        return s->ready;
    };
    co_await Until{ready};
}

// A lambda that owns state may not be written inside Until (the compiler would destroy it twice);
// named, it may, and so may an inline lambda that owns nothing.
using OwningPredicate = decltype([s = std::shared_ptr<int>()] { return s != nullptr; });
using PlainPredicate = decltype([] { return true; });
static_assert(!std::is_constructible_v<Until, OwningPredicate>);
static_assert(std::is_constructible_v<Until, OwningPredicate&>);
static_assert(std::is_constructible_v<Until, PlainPredicate>);
static_assert(std::is_trivially_destructible_v<Until>);

// Waits in Start on a predicate that holds the shared state, directly or through a child task.
class WaitsOnShared : public Component {
public:
    WaitsOnShared(std::shared_ptr<Shared> s, bool viaChild) : _s(std::move(s)), _raw(_s.get()), _viaChild(viaChild) {}
    void OnDestroy() override { _raw->ownerGone = true; }
    Task Start() override {
        // Only the task holds the state from here, so its release shows that the task was freed.
        const std::shared_ptr<Shared> held = std::move(_s);
        if (_viaChild) {
            co_await AwaitShared(held);
        } else {
            auto ready = [s = held, this] {
                ++s->calls;
                if (s->ownerGone) ++s->callsAfterOwnerGone;
                return s->ready && _viaChild == false;
            };
            co_await Until{ready};
        }
        Note("resumed");
    }

private:
    std::shared_ptr<Shared> _s;
    Shared* _raw;
    bool _viaChild;
};

struct TeardownCase {
    const char* name;
    bool viaChild;
    std::function<void()> tearDown;
};

class TaskTeardownTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        SceneManager::Register("Waiting", 0, [] {});
        SceneManager::Register("Other", 1, [] {});
        SceneManager::LoadScene(0);
    }
};

TEST_F(TaskTeardownTest, AWaitingTaskIsFreedOnceAndItsPredicateNeverRunsAfterItsOwner) {
    const std::vector<TeardownCase> cases = {
        {"Reset", false, [] { Engine::Reset(); }},
        {"ResetWithChild", true, [] { Engine::Reset(); }},
        {"Shutdown", false, [] { FrameLoop::Shutdown(); }},
        {"ShutdownWithChild", true, [] { FrameLoop::Shutdown(); }},
        {"SceneLoad", false, [] { SceneManager::LoadScene("Other"); }},
        {"SceneLoadWithChild", true, [] { SceneManager::LoadScene("Other"); }},
        {"DestroyInFrame", false, [] { Destroy(GameObject::Find("waiter")); FrameLoop::RunFrame(); }},
        {"DestroyInFrameWithChild", true, [] { Destroy(GameObject::Find("waiter")); FrameLoop::RunFrame(); }},
        {"AsyncSceneLoad", true, [] {
             SceneManager::LoadSceneAsync("Other");
             FrameLoop::RunFrames(2);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Reset();
        Time::UseFixedStep(0.02);
        SceneManager::Register("Waiting", 0, [] {});
        SceneManager::Register("Other", 1, [] {});
        SceneManager::LoadScene(0);
        Journal().clear();
        auto shared = std::make_shared<Shared>();
        const std::weak_ptr<Shared> watch = shared;
        GameObject::Create("waiter").AddComponent<WaitsOnShared>(shared, c.viaChild);
        FrameLoop::RunFrames(3);
        ASSERT_GE(shared->calls, 3) << "the task waits on its predicate";
        c.tearDown();
        EXPECT_TRUE(shared->ownerGone);
        shared->ready = true;
        FrameLoop::RunFrames(2);
        EXPECT_EQ(shared->callsAfterOwnerGone, 0);
        EXPECT_TRUE(Journal().empty()) << "a torn-down task never resumes";
        shared.reset();
        EXPECT_TRUE(watch.expired()) << "every copy of the predicate and the frame is released";
    }
}

// A task whose predicate destroys its own object at once: the wait it is inside must stay valid.
class DestroysItselfWhileChecked : public Component {
public:
    explicit DestroysItselfWhileChecked(std::shared_ptr<Shared> s) : _s(std::move(s)), _raw(_s.get()) {}
    void OnDestroy() override { _raw->ownerGone = true; }
    Task Start() override {
        const std::shared_ptr<Shared> held = std::move(_s);
        auto check = [s = held, this] {
            ++s->calls;
            if (s->calls == 2) DestroyImmediate(&gameObject());
            return s->calls >= 2 && s;
        };
        co_await Until{check};
        Note("resumed");
    }

private:
    std::shared_ptr<Shared> _s;
    Shared* _raw;
};

TEST_F(TaskTeardownTest, APredicateThatDestroysItsOwnerEndsTheTaskWithoutResumingIt) {
    auto shared = std::make_shared<Shared>();
    const std::weak_ptr<Shared> watch = shared;
    GameObject::Create("self").AddComponent<DestroysItselfWhileChecked>(shared);
    FrameLoop::RunFrames(4);
    EXPECT_TRUE(shared->ownerGone);
    EXPECT_EQ(shared->calls, 2);
    EXPECT_TRUE(Journal().empty());
    shared.reset();
    EXPECT_TRUE(watch.expired());
}

// Stops another waiting task of the same component from inside a predicate.
TEST_F(TaskTeardownTest, APredicateMayStopItsOwnTask) {
    struct Stopper : Component {
        TaskId id = 0;
        int checks = 0;
        void Begin() {
            id = StartTask([](Stopper* self) -> Task {
                co_await Until{[self] {
                    if (++self->checks < 2) return false;
                    self->StopAllTasks();
                    return true;
                }};
                Note("resumed");
            }(this));
        }
    };
    auto& s = GameObject::Create("stopper").AddComponent<Stopper>();
    FrameLoop::RunFrame();
    s.Begin();
    FrameLoop::RunFrames(3);
    EXPECT_EQ(s.checks, 2);
    EXPECT_TRUE(Journal().empty()) << "a task stopped while its wait is checked does not resume";
}

}  // namespace
}  // namespace sa::test
