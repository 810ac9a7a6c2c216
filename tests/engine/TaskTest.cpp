/*
 * Checks coroutine tasks run by components: in which frame a wait resumes, what ends a task early
 * and where its exceptions go. Runner makes a coroutine from a stored function and starts it,
 * which runs it up to its first wait at once; later steps come from the frames the test runs. A
 * task started before the first frame therefore has its first step in frame 0, and that step
 * counts in the totals.
 */
#include <functional>
#include <stdexcept>

#include "EngineTest.h"

namespace sa::test {
namespace {

using ::testing::ElementsAre;

// Runs whatever task the test gives it, and journals the frame each step resumes in.
class Runner : public Component {
public:
    // The captures of a coroutine lambda live in the closure, not in the coroutine's frame, so
    // this member must stay in place while a task made from it can still resume.
    std::function<Task(Runner&)> body;
    TaskId Run() { return StartTask(body(*this)); }
    void Mark(const std::string& what) { Note(what + "@" + std::to_string(Time::frameCount())); }
};

Runner& MakeRunner(std::function<Task(Runner&)> body, GameObject** out = nullptr) {
    auto& go = GameObject::Create("runner");
    auto& r = go.AddComponent<Runner>();
    r.body = std::move(body);
    if (out) *out = &go;
    return r;
}

TEST_F(EngineTest, WaitsResumeInTheExpectedFrameUnderAFixedStep) {
    struct Case {
        const char* name;
        std::function<Task(Runner&)> body;
        std::int64_t resumeFrame;  // started outside any frame, after frame 0
    };
    // At 0.02 s a frame, 1 s is 50 frames and 0.1 s is 5; 0.5 s of real time is 25, as it follows
    // the fixed step too. Frames{0} and an Until that is already true go straight on, but
    // Seconds{0} still takes one frame.
    const std::vector<Case> cases = {
        {"NextFrame", [](Runner& r) -> Task { co_await NextFrame{}; r.Mark("x"); }, 1},
        {"Frames3", [](Runner& r) -> Task { co_await Frames{3}; r.Mark("x"); }, 3},
        {"Frames0", [](Runner& r) -> Task { co_await Frames{0}; r.Mark("x"); }, 0},
        {"Seconds1", [](Runner& r) -> Task { co_await Seconds{1.0f}; r.Mark("x"); }, 50},
        {"Seconds0.1", [](Runner& r) -> Task { co_await Seconds{0.1f}; r.Mark("x"); }, 5},
        {"Seconds0", [](Runner& r) -> Task { co_await Seconds{0.0f}; r.Mark("x"); }, 1},
        {"RealSeconds", [](Runner& r) -> Task { co_await RealSeconds{0.5f}; r.Mark("x"); }, 25},
        {"UntilTrue", [](Runner& r) -> Task { co_await Until{[] { return true; }}; r.Mark("x"); }, 0},
        {"UntilFrame7", [](Runner& r) -> Task { co_await Until{[] { return Time::frameCount() >= 7; }}; r.Mark("x"); }, 7},
        {"EndOfFrame", [](Runner& r) -> Task { co_await EndOfFrame{}; r.Mark("x"); }, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Takes the frame count back to 0, on which the expected numbers rest, and removes the
        // previous runner.
        Engine::Reset();
        Journal().clear();
        MakeRunner(c.body).Run();
        FrameLoop::RunFrames(60);
        EXPECT_THAT(Journal(), ElementsAre("x@" + std::to_string(c.resumeFrame)));
    }
}

TEST_F(EngineTest, GameSecondsFollowTheTimeScaleAndRealSecondsDoNot) {
    // Half speed makes a frame worth 0.01 s of game time, so 0.5 s takes 50 frames. The real wait
    // still counts 0.02 s a frame and ends after 25.
    Time::SetTimeScale(0.5f);
    MakeRunner([](Runner& r) -> Task {
        co_await Seconds{0.5f};
        r.Mark("game");
    }).Run();
    MakeRunner([](Runner& r) -> Task {
        co_await RealSeconds{0.5f};
        r.Mark("real");
    }).Run();
    FrameLoop::RunFrames(60);
    EXPECT_THAT(Journal(), ElementsAre("real@25", "game@50"));
}

TEST_F(EngineTest, TaskEndsWithItsObject) {
    int steps = 0;
    GameObject* go = nullptr;
    MakeRunner(
        [&steps](Runner&) -> Task {
            for (;;) {
                ++steps;
                co_await NextFrame{};
            }
        },
        &go)
        .Run();
    // One step at the start and one in each of three frames make 4.
    FrameLoop::RunFrames(3);
    EXPECT_EQ(steps, 4);
    Destroy(go);
    FrameLoop::RunFrames(3);
    EXPECT_EQ(steps, 5) << "the destroy frame resumes it once; none after";
}

TEST_F(EngineTest, TaskEndsWithItsComponentAndOnDeactivation) {
    int a = 0, b = 0;
    auto& ra = MakeRunner([&a](Runner&) -> Task {
        for (;;) {
            ++a;
            co_await NextFrame{};
        }
    });
    ra.Run();
    GameObject* goB = nullptr;
    MakeRunner(
        [&b](Runner&) -> Task {
            for (;;) {
                ++b;
                co_await NextFrame{};
            }
        },
        &goB)
        .Run();
    // Destroy waits for the end of the frame, so a gets one more step and reaches 2.
    // SetActive(false) stops the other task at once and leaves b at 1.
    Destroy(&ra);
    goB->SetActive(false);
    FrameLoop::RunFrames(3);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 1);
    goB->SetActive(true);
    FrameLoop::RunFrames(2);
    EXPECT_EQ(b, 1) << "a stopped task does not come back on reactivation";
}

TEST_F(EngineTest, LocalsOfAStoppedTaskAreDestroyed) {
    auto alive = std::make_shared<int>(0);
    std::weak_ptr<int> watch = alive;
    GameObject* go = nullptr;
    MakeRunner(
        [held = std::move(alive)](Runner&) -> Task {
            // A second owner, in the coroutine's frame beside the closure's; destroying the object
            // has to release both.
            auto keep = held;
            co_await Seconds{100.0f};
        },
        &go)
        .Run();
    FrameLoop::RunFrame();
    EXPECT_EQ(watch.use_count(), 2) << "the closure's copy and the suspended frame's";
    Destroy(go);
    FrameLoop::RunFrame();
    EXPECT_TRUE(watch.expired());
}

Task Child(Runner& r, int frames) {
    r.Mark("child-start");
    co_await Frames{frames};
    r.Mark("child-end");
}

// A child starts inside its parent's step, and the parent goes on in the frame where the child
// ends: 0 + 2 is frame 2, and the second child, started there, ends in frame 3.
TEST_F(EngineTest, ATaskAwaitsAnotherToItsEnd) {
    MakeRunner([](Runner& r) -> Task {
        co_await Child(r, 2);
        r.Mark("parent");
        co_await Child(r, 1);
        r.Mark("parent");
    }).Run();
    FrameLoop::RunFrames(5);
    EXPECT_THAT(Journal(), ElementsAre("child-start@0", "child-end@2", "parent@2", "child-start@2", "child-end@3", "parent@3"));
}

TEST_F(EngineTest, StopTaskAndStopAllTasks) {
    int a = 0, b = 0;
    auto loop = [](int& n) {
        // n is a reference, so the capture reaches the test's own counter and stays valid after
        // loop has returned.
        return [&n](Runner&) -> Task {
            for (;;) {
                ++n;
                co_await NextFrame{};
            }
        };
    };
    auto& r = MakeRunner(loop(a));
    const TaskId first = r.Run();
    // This destroys the first closure, which the first task would use on resuming, so that task is
    // stopped before a frame runs.
    r.body = loop(b);
    r.Run();
    r.StopTask(first);
    FrameLoop::RunFrames(2);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 3);
    r.StopAllTasks();
    FrameLoop::RunFrames(2);
    EXPECT_EQ(b, 3);
}

TEST_F(EngineTest, ATaskMayStopItself) {
    int n = 0;
    MakeRunner([&n](Runner& r) -> Task {
        ++n;
        co_await NextFrame{};
        r.StopAllTasks();
        ++n;  // runs on: stopping takes effect at the next wait
        co_await NextFrame{};
        ++n;
    }).Run();
    FrameLoop::RunFrames(4);
    EXPECT_EQ(n, 2);
}

TEST_F(EngineTest, ExceptionInATaskEndsOnlyThatTask) {
    int other = 0;
    MakeRunner([](Runner&) -> Task {
        co_await NextFrame{};
        throw std::runtime_error("task broke");
    }).Run();
    MakeRunner([&other](Runner&) -> Task {
        for (;;) {
            ++other;
            co_await NextFrame{};
        }
    }).Run();
    FrameLoop::RunFrames(3);
    EXPECT_EQ(other, 4);
    const auto lines = log::Recent(5);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("!!! Task ERROR !!! task broke (object 'runner')") != std::string::npos;
    }));
}

TEST_F(EngineTest, ExceptionInAChildTaskReachesTheParent) {
    MakeRunner([](Runner& r) -> Task {
        try {
            // An exception thrown after the child has waited comes out of this co_await, so the
            // parent catches it as if from a plain call.
            co_await [](Runner&) -> Task {
                co_await NextFrame{};
                throw std::runtime_error("inner");
            }(r);
        } catch (const std::runtime_error& e) {
            Note(e.what());
        }
    }).Run();
    FrameLoop::RunFrames(2);
    EXPECT_THAT(Journal(), ElementsAre("inner"));
}

TEST_F(EngineTest, TaskOnAnInactiveObjectDoesNotRun) {
    int n = 0;
    GameObject* go = nullptr;
    auto& r = MakeRunner(
        [&n](Runner&) -> Task {
            ++n;
            co_return;
        },
        &go);
    go->SetActive(false);
    // The coroutine is made before StartTask turns it down with id 0, so the unchanged n also
    // shows that a task runs nothing until it is started.
    EXPECT_EQ(r.Run(), 0u);
    EXPECT_EQ(n, 0);
}

class StartsWithATask : public Component {
public:
    Task Start() override {
        Note("start");
        // 0.04 s is two frames, so with Start in frame 1 the second note comes in frame 3.
        co_await Seconds{0.04f};
        Note("after");
    }
};

TEST_F(EngineTest, StartMayBeAFrameTask) {
    GameObject::Create("s").AddComponent<StartsWithATask>();
    FrameLoop::RunFrame();
    EXPECT_THAT(Journal(), ElementsAre("start"));
    FrameLoop::RunFrames(2);
    EXPECT_THAT(Journal(), ElementsAre("start", "after"));
}

}  // namespace
}  // namespace sa::test
