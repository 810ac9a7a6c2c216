// Another player's snake as this client draws it: its head placed from the owner's timed states,
// carried forward along its heading between them, and never flung far when the states stop.

#include "MatchFixture.h"

namespace sa::test {
namespace {

class RemoteHeadOverWireTest : public MatchOverWireTest {
protected:
    void SetUp() override {
        MatchOverWireTest::SetUp();
        JoinRoomOverWire();
        gm = &MakeGameManager();
        MakeFieldCount();
        FrameLoop::RunFrame();
        remote = MakeSnake(*gm, 2, 15, Vec3{20.0f, 0.0f, 20.0f});
        // The test controller's own frame steps are off; a remote head is drawn by them.
        remote.control->Sync = Ref<Transform>(GameObject::Create("Sync").transform());
    }

    // One state of the other player's snake: its clock (ms), head at (x, z), heading +x, pace; then
    // frames until it is here and on to `frames` frames in all.
    void Send(const std::int32_t clockMs, const float x, const float z, const float speed, const int frames = 1) {
        const int before = remote.control->StatesTaken();
        PeerStream(Other(), *remote.control->networkView(), {false, false, speed, clockMs, x, 0.0f, z, 1.0f, 0.0f});
        int ran = 0;
        while (remote.control->StatesTaken() == before && ran < 60) {
            Frame();
            ++ran;
        }
        ASSERT_GT(remote.control->StatesTaken(), before) << "the state never came";
        for (; ran < frames; ++ran) Frame();
    }
    // One frame with the controller's own step (the test template has its frame steps off, so a second
    // snake is not built).
    void Frame() {
        RunFrames(1);
        remote.control->Update();
    }
    void Frames(const double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60.0 + 0.5); ++i) Frame();
    }
    Vec3 Drawn() const { return remote.head->transform().position(); }

    GameManager* gm = nullptr;
    Snake remote;
};

// The owner's head runs along +x at 3 units a second, a state every third frame (20 a second).
constexpr float kPace = 3.0f;
constexpr int kFramesPerState = 3;

TEST_F(RemoteHeadOverWireTest, TheHeadIsDrawnOnItsPathAndCarriedOnBetweenStates) {
    // The owner's clock is its own: far from ours, and only the differences count.
    const std::int32_t ownerStart = 987'000;
    float x = 0.0f;
    for (int i = 0; i < 40; ++i) {
        const std::int32_t at = ownerStart + i * kFramesPerState * 1000 / 60;
        x = 10.0f + kPace * static_cast<float>(i * kFramesPerState) / 60.0f;
        Send(at, x, 5.0f, kPace, kFramesPerState);
    }
    // On the path the states describe, not behind the newest of them: the head moves on between them.
    const Vec3 drawn = Drawn();
    EXPECT_NEAR(drawn.z, 5.0f, 0.05f);
    EXPECT_GE(drawn.x, x - 0.05f) << "drawn behind the newest state";
    EXPECT_LE(drawn.x, x + kPace * 0.1f) << "drawn further ahead than a link this short explains";
    // The body follows the head as drawn.
    ASSERT_GE(remote.body->BodyParts.size(), 2u);
    EXPECT_LT(remote.body->BodyParts[1]->position().x, drawn.x);
}

TEST_F(RemoteHeadOverWireTest, AHeadWhoseStatesStopGoesOnOnlyAShortWay) {
    const std::int32_t ownerStart = 5'000;
    float x = 0.0f;
    for (int i = 0; i < 20; ++i) {
        x = 10.0f + kPace * static_cast<float>(i * kFramesPerState) / 60.0f;
        Send(ownerStart + i * 50, x, 5.0f, kPace, kFramesPerState);
    }
    // Two seconds without a state (an outage): carried on for half a second at most, then it waits.
    Frames(2.0);
    const float stopped = Drawn().x;
    EXPECT_LE(stopped, x + kPace * 0.5f + 0.05f);
    Frames(1.0);
    EXPECT_NEAR(Drawn().x, stopped, 1e-3f) << "still moving on without news";
}


TEST_F(RemoteHeadOverWireTest, ASendersPaceIsBoundedByTheFastestBoost) {
    const std::int32_t ownerStart = 1'000;
    Send(ownerStart, 10.0f, 5.0f, 1000.0f);
    Send(ownerStart + 50, 10.0f, 5.0f, 1000.0f);
    Frames(1.0);
    const float fastest = remote.control->MaxSpeed * PlayerControl::kBoostFactor;
    EXPECT_LE(Drawn().x, 10.0f + fastest * 0.5f + 0.05f) << "a sender's pace flung its snake";
}

}  // namespace
}  // namespace sa::test
