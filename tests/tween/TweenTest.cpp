/*
 * Drives a TweenManager by hand, one fixed step at a time, and checks values, callbacks and the
 * exact frames on which tweens end. Each test makes tweens over local variables through getter and
 * setter lambdas, then calls Frame or Frames and looks at the results. Without a frame probe, the
 * first update after a tween is made only starts its clock, so a tween of n frames ends on frame n
 * + 1. The locals are captured by reference and have to outlive the last update that touches them.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/tween/TweenManager.h"

namespace sa {
namespace {

constexpr float kDt = 1.0f / 60.0f;

// Gives each test its own manager and frame counter, so no tween carries over from one test to the
// next.
class TweenTest : public ::testing::Test {
protected:
    // Runs one frame; the frame number counts frames since the test began.
    void Frame(const float scaled = kDt, const float unscaled = kDt) {
        // Counted before the update, so a callback that reads the number sees the frame it runs
        // in, starting from 1.
        ++frame;
        tweens.Update(scaled, unscaled);
    }
    void Frames(const int n) {
        for (int i = 0; i < n; ++i) Frame();
    }

    TweenManager tweens;
    int frame = 0;
};

TEST_F(TweenTest, FloatReachesItsEndOnTheFrameItsDurationElapses) {
    float value = 2.0f;
    int doneAt = -1;
    tweens.To([&] { return value; }, [&](float v) { value = v; }, 10.0f, 0.75f)
        .SetEase(Ease::Linear)
        .OnComplete([&] { doneAt = frame; });
    Frame();  // the frame that made it: clock starts here
    // After 22 played frames of 45 the value is 2 + 8 * 22/45, about 5.91. The next 22 stop one
    // frame short of the end.
    Frames(22);
    EXPECT_NEAR(value, 2.0f + 8.0f * (22.0f / 45.0f), 1e-3f);
    Frames(22);
    EXPECT_EQ(doneAt, -1);
    Frame();
    EXPECT_EQ(doneAt, 46);
    // Exact equality holds because the last step gives the end value itself, free of rounding from
    // the summed frame times.
    EXPECT_EQ(value, 10.0f);
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(TweenTest, EaseShapesTheValue) {
    float value = 0.0f;
    tweens.To([&] { return value; }, [&](float v) { value = v; }, 1.0f, 1.0f).SetEase(Ease::OutBack);
    // One frame starts the clock and 30 play, half of the second. Out-back is already at about
    // 1.088 there, hence the check above 1.
    Frames(31);  // 0.5 s played
    EXPECT_NEAR(value, EaseValue(Ease::OutBack, 0.5f), 1e-4f);
    EXPECT_GT(value, 1.0f);
}

TEST_F(TweenTest, CallbacksRunInOrderAndCompletionOnce) {
    std::vector<std::string> calls;
    float value = 0.0f;
    tweens.To([&] { return value; }, [&](float v) { value = v; }, 1.0f, 3 * kDt)
        .OnStart([&] { calls.push_back("start"); })
        .OnUpdate([&] { calls.push_back("update " + std::to_string(value == 1.0f)); })
        .OnComplete([&] { calls.push_back("complete"); })
        .OnKill([&] { calls.push_back("kill"); });
    // Four frames finish the tween; the other six would show a callback that ran again.
    Frames(10);
    const std::vector<std::string> expected{"start", "update 0", "update 0", "update 1", "complete", "kill"};
    EXPECT_EQ(calls, expected);
}

TEST_F(TweenTest, DelayHoldsTheValueAndStartReadsItWhenTheDelayEnds) {
    float value = 0.0f;
    std::vector<float> seen;
    tweens.To([&] { return value; }, [&](float v) { value = v; }, 1.0f, 0.5f)
        .SetDelay(0.25f)
        .SetEase(Ease::Linear)
        .OnUpdate([&] { seen.push_back(value); });
    Frame();
    Frames(5);
    value = 0.5f;  // changed during the delay: the tween must start from here
    // So far 14 frames have run and 13 of them count, about 0.217 s, which is still inside the
    // 0.25 s delay.
    Frames(8);
    EXPECT_TRUE(seen.empty());
    Frames(17);  // 0.25 s of delay, then 0.25 s of play
    ASSERT_FALSE(seen.empty());
    // Half of the 0.5 s has played from the changed start, so the value is 0.5 + 0.5 * 0.5. A
    // start read at creation would have given 0.5.
    EXPECT_NEAR(value, 0.75f, 1e-3f);
    Frames(20);
    EXPECT_EQ(value, 1.0f);
}

// The kills/score/experience rows: a tween chained from a completion, plus delayed companions, must
// finish on the frames the chain adds up to.
TEST_F(TweenTest, ChainedAndDelayedTweensKeepTheirTimeline) {
    std::vector<std::pair<std::string, int>> events;
    float landed = 0.0f;
    float bar = 0.0f;
    tweens.To([&] { return landed; }, [&](float v) { landed = v; }, 1.0f, 0.75f).OnComplete([&] {
        events.emplace_back("landed", frame);
        // A tween made inside a completion begins counting with the next frame. The landing on
        // frame 46 therefore puts the row on 46 + 78 = 124 and home on 124 + 45 = 169.
        tweens.To([&] { return bar; }, [&](float v) { bar = v; }, 1.0f, 1.0f)
            .SetDelay(0.3f)
            .OnComplete([&] {
                events.emplace_back("row", frame);
                tweens.DelayedCall(0.75f, [&] { events.emplace_back("home", frame); });
            });
    });
    Frame();  // t = 0
    Frames(200);
    // 0.75 s = 45 frames, 1.3 s = 78, 0.75 s = 45.
    const std::vector<std::pair<std::string, int>> expected{
        {"landed", 1 + 45}, {"row", 1 + 45 + 78}, {"home", 1 + 45 + 78 + 45}};
    EXPECT_EQ(events, expected);
}

TEST_F(TweenTest, KillStopsWithoutCompletionAndCompleteKillJumpsToTheEnd) {
    float a = 0.0f;
    float b = 0.0f;
    int completions = 0;
    auto handleA = tweens.To([&] { return a; }, [&](float v) { a = v; }, 1.0f, 1.0f)
                       .OnComplete([&] { ++completions; })
                       .Handle();
    auto handleB = tweens.To([&] { return b; }, [&](float v) { b = v; }, 1.0f, 1.0f)
                       .OnComplete([&] { ++completions; })
                       .Handle();
    Frames(10);
    const float aBefore = a;
    handleA.Kill();
    // Passing true writes the end value and runs the completion before Kill returns; a plain Kill
    // leaves the value where it was.
    handleB.Kill(true);
    EXPECT_FALSE(handleA);
    EXPECT_FALSE(handleB);
    EXPECT_EQ(handleA.Get(), nullptr);
    EXPECT_EQ(b, 1.0f);
    EXPECT_EQ(completions, 1);
    // Longer than the 60 frames the tweens had, so a killed one that was still running would show
    // in a or in the count.
    Frames(100);
    EXPECT_EQ(a, aBefore);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(TweenTest, KillFromItsOwnUpdateEndsIt) {
    float value = 0.0f;
    int updates = 0;
    bool completed = false;
    // Declared before the tween because the update callback captures it by reference; it is
    // assigned before the first frame can run that callback.
    TweenHandle handle;
    handle = tweens.To([&] { return value; }, [&](float v) { value = v; }, 1.0f, 1.0f)
                 .OnUpdate([&] {
                     if (++updates == 3) handle.Kill();
                 })
                 .OnComplete([&] { completed = true; })
                 .Handle();
    Frames(100);
    EXPECT_EQ(updates, 3);
    EXPECT_FALSE(completed);
}

TEST_F(TweenTest, UnlinkedTargetStopsSilently) {
    bool alive = true;
    float value = 0.0f;
    int calls = 0;
    // The setter counts as well, so the test also catches a write to a target that is gone. Not
    // even OnKill may run once the link reports false.
    tweens.To([&] { return value; }, [&](float v) { value = v; ++calls; }, 1.0f, 1.0f)
        .SetLink([&] { return alive; })
        .OnUpdate([&] { ++calls; })
        .OnComplete([&] { ++calls; })
        .OnKill([&] { ++calls; });
    Frames(10);
    const int before = calls;
    alive = false;
    Frames(100);
    EXPECT_EQ(calls, before);
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(TweenTest, SpeedBasedDurationFollowsTheDistance) {
    float value = 50.0f;
    int doneAt = -1;
    // In speed mode the last number is units per second. The target lies below the start, so the
    // duration has to come from the size of the distance, not its sign.
    tweens.To([&] { return value; }, [&](float v) { value = v; }, 0.0f, 100.0f)
        .SetSpeedBased()
        .OnComplete([&] { doneAt = frame; });
    Frame();
    Frames(100);
    EXPECT_EQ(doneAt, 1 + 30);  // 50 units at 100 per second
    EXPECT_EQ(value, 0.0f);
}

TEST_F(TweenTest, SpeedBasedWithNoDistanceCompletesAtOnce) {
    float value = 0.0f;
    bool done = false;
    tweens.To([&] { return value; }, [&](float v) { value = v; }, 0.0f, 100.0f)
        .SetSpeedBased()
        .OnComplete([&] { done = true; });
    // No distance gives a duration of 0 / 100 = 0, so the frame after the starting one is enough
    // to complete.
    Frames(2);
    EXPECT_TRUE(done);
}

TEST_F(TweenTest, IntegerCounterRoundsEveryStepAndEndsExactly) {
    int counter = 0;
    std::vector<int> shown;
    tweens.To([&] { return counter; }, [&](int v) { counter = v; }, 5, 1.0f)
        .SetEase(Ease::Linear)
        .OnUpdate([&] { shown.push_back(counter); });
    Frame();
    Frames(30);
    EXPECT_EQ(counter, 3);  // 2.5 rounds away from zero
    Frames(40);
    EXPECT_EQ(counter, 5);
    // Repeated numbers are fine here, since several frames round to the same integer; a step
    // backwards is not.
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    EXPECT_EQ(shown.back(), 5);
}

TEST_F(TweenTest, ZeroTargetCounterStaysAtZero) {
    int counter = 0;
    std::vector<int> shown;
    tweens.To([&] { return counter; }, [&](int v) { counter = v; }, 0, 1.0f)
        .OnUpdate([&] { shown.push_back(counter); });
    Frames(70);
    // Needed because the comparison below would also hold for an empty list.
    EXPECT_FALSE(shown.empty());
    EXPECT_EQ(std::count(shown.begin(), shown.end(), 0), static_cast<long>(shown.size()));
}

TEST_F(TweenTest, UnscaledTweensIgnoreTheTimeScale) {
    float scaled = 0.0f;
    float unscaled = 0.0f;
    tweens.To([&] { return scaled; }, [&](float v) { scaled = v; }, 1.0f, 0.5f);
    tweens.To([&] { return unscaled; }, [&](float v) { unscaled = v; }, 1.0f, 0.5f).SetUnscaledTime();
    for (int i = 0; i < 60; ++i) Frame(0.0f, kDt);  // time scale 0
    EXPECT_EQ(scaled, 0.0f);
    EXPECT_EQ(unscaled, 1.0f);
}

TEST_F(TweenTest, LoopsRestartOrYoyo) {
    float yoyo = 0.0f;
    float endless = 0.0f;
    int yoyoDone = 0;
    tweens.To([&] { return yoyo; }, [&](float v) { yoyo = v; }, 1.0f, 0.5f)
        .SetEase(Ease::Linear)
        .SetLoops(2, LoopType::Yoyo)
        .OnComplete([&] { ++yoyoDone; });
    auto forever = tweens.To([&] { return endless; }, [&](float v) { endless = v; }, 1.0f, 0.5f)
                       .SetEase(Ease::Linear)
                       .SetLoops(-1)
                       .Handle();
    Frame();
    // Both have played one and a half loops of 0.5 s: yoyo has gone up to 1 and half way back,
    // endless is half way through its second run.
    Frames(45);  // 0.75 s: yoyo on its way back, endless restarted
    EXPECT_NEAR(yoyo, 0.5f, 1e-3f);
    EXPECT_NEAR(endless, 0.5f, 1e-3f);
    Frames(20);
    EXPECT_EQ(yoyoDone, 1);
    // Two yoyo loops end at the start value, not at the target.
    EXPECT_EQ(yoyo, 0.0f);
    // Ten more seconds, or 20 loops, do not finish a tween with a loop count of -1; it takes a
    // Kill to end it.
    Frames(600);
    EXPECT_TRUE(forever);
    forever.Kill();
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(TweenTest, ThrowingCallbackIsLoggedAndOnlyItsTweenStops) {
    float healthy = 0.0f;
    int throws = 0;
    tweens.DelayedCall(0.1f, [&] {
        ++throws;
        throw std::runtime_error("boom");
    });
    tweens.To([&] { return healthy; }, [&](float v) { healthy = v; }, 1.0f, 0.5f);
    // The manager has to catch the exception itself. The call fires once and is not tried again,
    // and the other tween still reaches its end.
    EXPECT_NO_THROW(Frames(60));
    EXPECT_EQ(throws, 1);
    EXPECT_EQ(healthy, 1.0f);
}

TEST_F(TweenTest, KillAllFromACallbackIsSafe) {
    float a = 0.0f;
    float b = 0.0f;
    // The list of tweens is cleared while the manager is in the middle of its own update. The call
    // fires on frame 7, within the 10 frames below.
    tweens.DelayedCall(0.1f, [&] { tweens.KillAll(); });
    tweens.To([&] { return a; }, [&](float v) { a = v; }, 1.0f, 1.0f);
    tweens.To([&] { return b; }, [&](float v) { b = v; }, 1.0f, 1.0f);
    Frames(10);
    const float aAfter = a;
    Frames(100);
    EXPECT_EQ(a, aAfter);
    EXPECT_LT(b, 1.0f);
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

}  // namespace
}  // namespace sa

namespace sa {
namespace {

// With a frame probe, a tween made between frames owns the next frame's time; one made inside a
// frame (before the tween phase) does not, because that frame's time had passed already.
TEST_F(TweenTest, FrameProbeDecidesWhichFrameStartsTheClock) {
    bool insideFrame = false;
    // The probe is asked about the time of creation, so the flag must have its value before each
    // DelayedCall.
    tweens.SetFrameProbe([&] { return insideFrame; });
    int betweenDone = -1;
    int insideDone = -1;
    tweens.DelayedCall(3 * kDt, [&] { betweenDone = frame; });
    insideFrame = true;
    tweens.DelayedCall(3 * kDt, [&] { insideDone = frame; });
    Frame();  // the frame the second one was made in
    insideFrame = false;
    Frames(5);
    // Frames 1, 2 and 3 count for the first call. The second skips frame 1, in which it was made,
    // and counts 2, 3 and 4.
    EXPECT_EQ(betweenDone, 3);
    EXPECT_EQ(insideDone, 4);
}

}  // namespace
}  // namespace sa
