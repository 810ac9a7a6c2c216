/*
 * Puts the engine's global state and the local service into a known start state, then joins
 * clients step by step. Each connect or join request is followed by RunUntil, which steps frames
 * through RunFrames until the client reports the result. TearDown undoes this in reverse, clients
 * before service.
 */
#include "EncodedLinkFixture.h"

#include "core/DeploymentSettings.h"
#include "platform/engine.h"

namespace sa::testing {

void EncodedLinkFixture::SetUp() {
    Engine::Reset();
    Network::Shutdown();
    Time::UseFixedStep(1.0 / 60.0);
    ASSERT_TRUE(services.Start(kSeed, false));
    Network::Configure(DeploymentSettings::Parse(""));
    Network::SetGameVersion(kGameVersion);
}

void EncodedLinkFixture::TearDown() {
    // The peers' links use transports obtained from services, so they are destroyed before it
    // stops.
    peers.clear();
    Network::Shutdown();
    services.Stop();
    Engine::Reset();
}

NetRoomOptions EncodedLinkFixture::MatchRoomOptions() {
    NetRoomOptions o;
    o.maxPlayers = 4;
    o.publishUserId = true;
    o.cleanupCacheOnLeave = false;
    return o;
}

void EncodedLinkFixture::JoinRoom(const std::string& userId, const NetRoomOptions& options) {
    Network::SetUserId(userId);
    Network::SetNickName("nick-" + userId);
    ASSERT_TRUE(Network::ConnectUsingSettings());
    ASSERT_TRUE(RunUntil([] { return Network::IsConnected(); }));
    Network::JoinRandomOrCreateRoom(options);
    ASSERT_TRUE(RunUntil([] { return Network::InRoom(); }));
}

RoomsPeer& EncodedLinkFixture::PeerJoins(const std::string& userId, const NetRoomOptions& options) {
    // Held by pointer, so the returned reference survives later growth of the vector, until
    // TearDown clears it.
    peers.push_back(std::make_unique<RoomsPeer>(services.Rooms()->Transports()));
    RoomsPeer& p = *peers.back();
    EXPECT_TRUE(p.link->Connect({"in-process", services.AppId(), kGameVersion, userId, "nick-" + userId}));
    EXPECT_TRUE(RunUntil([&] { return p.connected; }));
    p.link->JoinRandomOrCreateRoom(options);
    EXPECT_TRUE(RunUntil([&] { return p.link->InRoom(); }));
    return p;
}

void EncodedLinkFixture::RunFrames(int frames) {
    for (int i = 0; i < frames; ++i) {
        FrameLoop::RunFrame();
        for (auto& p : peers) p->Pump();
    }
}

bool EncodedLinkFixture::RunUntil(const std::function<bool()>& done, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) return true;
        RunFrames(1);
    }
    // Checks the state after the last frame too; the default 600 frames at 1/60 s give 10 s of
    // game time.
    return done();
}

}  // namespace sa::testing
