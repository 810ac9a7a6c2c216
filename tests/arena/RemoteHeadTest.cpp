// Another player's snake as this client draws it: its head placed from the owner's timed states,
// carried forward along its heading between them, never flung far when the states stop, and kept
// where it is when the link gets slower.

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

// The owner runs along +x at kPace; its clock is ours plus 987 s. Its states and its answers to our
// pings travel `delay` each way (held back by the test, as a slow link would).
TEST_F(RemoteHeadOverWireTest, ALinkThatGetsSlowerLeavesTheHeadWhereTheOwnerHasIt) {
    Snake mine = MakeSnake(*gm, 1, 15, Vec3{-20.0f, 0.0f, -20.0f});
    PlayerControl::Mine = mine.control;
    constexpr double kOffset = 987.0;
    const auto ourNow = [] { return Time::realtimeSinceStartup(); };
    const auto ownerX = [](const double ourTime) { return 10.0f + kPace * static_cast<float>(ourTime); };
    WirePeer& peer = Other();
    std::size_t pingsSeen = 0;
    std::vector<std::pair<double, std::int32_t>> heldPongs;  // (due on our clock, ping's stamp)
    double delay = 0.0;
    int step = 0;
    const auto playFor = [&](const double seconds) {
        const double until = ourNow() + seconds;
        while (ourNow() < until) {
            peer.Pump();
            for (; pingsSeen < peer.rpcCalls.size(); ++pingsSeen) {
                const auto& [method, args] = peer.rpcCalls[pingsSeen];
                if (method.find("Ping") == std::string::npos || args.empty()) continue;
                heldPongs.emplace_back(ourNow() + 2.0 * delay, std::get<std::int32_t>(args[0]));
            }
            std::erase_if(heldPongs, [&](const auto& pong) {
                if (pong.first > ourNow()) return false;
                const double answeredAt = static_cast<double>(pong.second) / 1000.0 + delay + kOffset;
                PeerRpc(peer, *remote.control->networkView(), "Pong", RpcTarget::Others,
                        {pong.second, static_cast<std::int32_t>(Network::LocalPlayer().actorNumber),
                         static_cast<std::int32_t>(answeredAt * 1000.0)});
                return true;
            });
            if (step++ % kFramesPerState == 0) {
                const double sentAt = ourNow() - delay;  // what arrives now left the owner `delay` ago
                PeerStream(peer, *remote.control->networkView(),
                           {false, false, kPace, static_cast<std::int32_t>((sentAt + kOffset) * 1000.0), ownerX(sentAt), 0.0f,
                            5.0f, 1.0f, 0.0f});
            }
            Frame();
            mine.control->Update();
        }
    };
    playFor(6.0);
    EXPECT_NEAR(Drawn().x, ownerX(ourNow()), 0.1f) << "on a fast link";
    // 150 ms each way from now on. Once the new trips are all that is left of the last few seconds,
    // the drawn head is still where the owner is now, not where it was a delay ago.
    delay = 0.150;
    playFor(5.0);
    float worst = 0.0f;
    for (int i = 0; i < 8; ++i) {
        playFor(0.5);
        worst = std::max(worst, std::abs(Drawn().x - ownerX(ourNow())));
    }
    EXPECT_LT(worst, 0.15f) << "drawn off the owner's head by " << worst << " (a delay's worth is " << kPace * delay << ")";
    PlayerControl::Mine = nullptr;
}

}  // namespace
}  // namespace sa::test
