/*
 * Checks the engine's clocks, random numbers and keyboard input by running a known number of
 * frames and comparing exact results. Time, Input, Random and WallClock are shared static state,
 * so each test sets what it needs first and then steps FrameLoop. Unless a test picks another
 * step, a frame lasts 0.02 seconds, and the expected figures follow from that.
 */
#include "EngineTest.h"

namespace sa::test {
namespace {

TEST_F(EngineTest, FixedStepClockAndFixedUpdatesPerFrame) {
    struct Case {
        double frame;
        int frames;
        int fixedSteps;
    };
    // 0.02 s fixed step: one per 0.02 frame, three per two 0.03 frames, five per six 1/60 frames.
    for (const auto& c : {Case{0.02, 10, 10}, Case{0.03, 2, 3}, Case{1.0 / 60.0, 6, 5}, Case{0.01, 4, 2}}) {
        SCOPED_TRACE(c.frame);
        // Each case counts from frame zero and time zero. The reset also has to drop the previous
        // Counter, whose pointer leads to a variable of the finished loop pass.
        Engine::Reset();
        Time::UseFixedStep(c.frame);
        int fixed = 0;
        struct Counter : Component {
            int* n = nullptr;
            void FixedUpdate() override { ++*n; }
        };
        GameObject::Create("c").AddComponent<Counter>().n = &fixed;
        FrameLoop::RunFrames(c.frames);
        EXPECT_EQ(fixed, c.fixedSteps);
        EXPECT_NEAR(Time::time(), c.frame * c.frames, 1e-9);
        EXPECT_EQ(Time::frameCount(), c.frames);
    }
}

// Four frames of 0.02 seconds at half scale give 0.04 seconds of game time and 0.08 unscaled.
TEST_F(EngineTest, TimeScaleAndSmoothedFrameTime) {
    Time::SetTimeScale(0.5f);
    FrameLoop::RunFrames(4);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.01f);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0.02f);
    EXPECT_NEAR(Time::time(), 0.04, 1e-9);
    EXPECT_NEAR(Time::unscaledTime(), 0.08, 1e-9);
    EXPECT_FLOAT_EQ(Time::smoothDeltaTime(), 0.01f);
    // The average follows recent frames: half the window at the new scale.
    Time::SetTimeScale(1.0f);
    // Fills the whole window with 0.02 second frames. Half a window at scale zero then leaves an
    // average of (0.02 + 0) / 2 = 0.01.
    FrameLoop::RunFrames(Time::kSmoothFrames);
    Time::SetTimeScale(0.0f);
    FrameLoop::RunFrames(Time::kSmoothFrames / 2);
    EXPECT_NEAR(Time::smoothDeltaTime(), 0.01f, 1e-6f);
}

TEST_F(EngineTest, WallClockParsesFormatsAndRunsWithGameTime) {
    const auto ms = WallClock::ParseIso("2026-12-23T10:00:00.000Z");
    ASSERT_TRUE(ms);
    EXPECT_EQ(WallClock::FormatIso(*ms), "2026-12-23T10:00:00.000Z");
    // 11:30 at an offset of +01:30 is 10:00 UTC, the same instant as above.
    EXPECT_EQ(WallClock::ParseIso("2026-12-23T11:30:00+01:30"), *ms);
    EXPECT_EQ(WallClock::ParseIso("1970-01-01T00:00:00Z"), 0);
    // A day that does not exist, a time with no zone, plain words and an hour past 23 are all
    // refused.
    for (const char* bad : {"2026-02-30T00:00:00Z", "2026-12-23T10:00:00", "yesterday", "2026-12-23T25:00:00Z"}) {
        EXPECT_FALSE(WallClock::ParseIso(bad)) << bad;
    }
    WallClock::Set(*ms);
    // 50 frames of 0.02 seconds make one second, hence the 1000 ms.
    FrameLoop::RunFrames(50);
    EXPECT_EQ(WallClock::UtcNowMs(), *ms + 1000);
}

TEST_F(EngineTest, RandomRepeatsUnderASeedAndKeepsItsBounds) {
    Random::InitState(42);
    std::vector<int> first;
    for (int i = 0; i < 20; ++i) first.push_back(Random::Range(0, 1000));
    Random::InitState(42);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(Random::Range(0, 1000), first[static_cast<std::size_t>(i)]);
    bool sawLow = false, sawHigh = false;
    // Enough draws for both ends of the range to turn up, so a range that never reached 0 or 2
    // would be caught.
    for (int i = 0; i < 2000; ++i) {
        const int v = Random::Range(0, 3);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 3) << "the upper bound is exclusive";
        sawLow |= v == 0;
        sawHigh |= v == 2;
        const float f = Random::Range(-1.0f, 1.0f);
        ASSERT_GE(f, -1.0f);
        ASSERT_LE(f, 1.0f);
    }
    EXPECT_TRUE(sawLow && sawHigh);
    // An empty or reversed integer range returns its first argument.
    EXPECT_EQ(Random::Range(5, 5), 5);
    EXPECT_EQ(Random::Range(5, 1), 5);
}

// The press is seen in frame 1 and the release in frame 4, with no repeat in the frames between
// while the key is held.
TEST_F(EngineTest, KeysGoDownAndUpForOneFrameAndDriveTheAxes) {
    struct Watch : Component {
        void Update() override {
            if (Input::GetKeyDown("space")) Note("down@" + std::to_string(Time::frameCount()));
            if (Input::GetKeyUp(KeyCode::Space)) Note("up@" + std::to_string(Time::frameCount()));
        }
    };
    GameObject::Create("w").AddComponent<Watch>();
    Input::SetKey(KeyCode::Space, true);
    FrameLoop::RunFrames(3);
    EXPECT_TRUE(Input::GetKey("Space"));
    Input::SetKey(KeyCode::Space, false);
    FrameLoop::RunFrame();
    EXPECT_THAT(Journal(), ::testing::ElementsAre("down@1", "up@4"));

    Input::SetKey(*Input::KeyFromName("d"), true);
    FrameLoop::RunFrame();
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), 1.0f);
    EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.06f, 1e-5f) << "moves at 3 units per second";
    // 31 frames at 0.06 would reach 1.86, so this also checks that the axis stops at 1.
    FrameLoop::RunFrames(30);
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 1.0f);
    // Both changes fall before one frame. Without the snap to zero the axis would only have
    // dropped from 1.0 to 0.94.
    Input::SetKey(KeyCode::D, false);
    Input::SetKey(KeyCode::LeftArrow, true);
    FrameLoop::RunFrame();
    EXPECT_NEAR(Input::GetAxis("Horizontal"), -0.06f, 1e-5f) << "a reversal snaps through zero";
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Vertical"), 0.0f);
    EXPECT_FALSE(Input::KeyFromName("hyperspace"));
    EXPECT_EQ(Input::KeyFromName("F11"), KeyCode::F11);
}

}  // namespace
}  // namespace sa::test
