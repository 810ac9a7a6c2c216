// The network layer over the encoded in-process link: what a sender gets wrong is refused before any
// handler, who runs a departed player's objects, budgets in game time, and runs that repeat exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "EncodedLinkFixture.h"
#include "Probe.h"
#include "platform/engine.h"

namespace sa::testing {
namespace {

class EncodedLink : public EncodedLinkFixture {
protected:
    void SetUp() override {
        EncodedLinkFixture::SetUp();
        Probe::journal.clear();
        Templates::Register("Test/Player", [](GameObject& root) {
            auto& view = root.AddComponent<NetworkView>();
            view.Observe(root.AddComponent<Probe>());
        });
        Templates::Register("Test/Synced", [](GameObject& root) {
            auto& view = root.AddComponent<NetworkView>();
            view.Observe(root.AddComponent<Probe>());
            GameObject& sync = GameObject::Create("Sync", root.transform());
            view.Observe(sync.AddComponent<TransformView>());
        });
    }

    // A scripted session: two peers whose user ids the service assigns, objects, RPCs both ways,
    // streams, a departure. Every notice, call and tick is written down, with frames where they count.
    std::vector<std::string> ScriptedSession() {
        std::vector<std::string> trace;
        const auto mark = [&](const std::string& what) { trace.push_back(fmt::format("{}:{}", Time::frameCount(), what)); };
        Network::SetUserId("");  // the service names this one too
        EXPECT_TRUE(Network::ConnectUsingSettings());
        RunFrames(5);
        Network::JoinRandomOrCreateRoom(MatchRoomOptions());
        RunFrames(5);
        const auto room = Network::CurrentRoom();
        mark("me " + Network::LocalPlayer().userId + " in " + (room ? room->name : "-"));
        RoomsPeer& a = PeerJoins("");
        RoomsPeer& b = PeerJoins("");
        mark("a " + a.link->LocalPlayer().userId + " b " + b.link->LocalPlayer().userId);
        const Ref<GameObject> mine = Network::Instantiate("Test/Player", Vec3(1, 0, 2), math::Identity());
        const uint32_t aId = a.link->Instantiate("Test/Player", {3, 0, 4}, {0, 0, 0, 1}, {int32_t{1}});
        for (int i = 0; i < 20; ++i) {
            a.link->Rpc(aId, "Count", RpcTarget::All, {int32_t{i}});
            mine->GetComponent<NetworkView>()->RPC("Hello", RpcTarget::Others);
            RunFrames(3);
        }
        a.link->Disconnect();
        RunFrames(30);
        for (const auto& p : peers) {
            mark(fmt::format("peer heard {} spawns, {} rpcs, {} states", p->spawns.size(), p->rpcs.size(), p->states.size()));
            for (const auto& r : p->rpcs) trace.push_back(r);
            for (const auto& st : p->states) trace.push_back(fmt::format("{}={}", st.first, st.second.size()));
            for (const auto& n : p->notices) trace.push_back(n);
        }
        for (const std::string& j : Probe::journal) trace.push_back(j);
        if (const NetworkView* copy = Network::FindView(aId))
            for (const std::string& c : copy->GetComponent<Probe>()->calls) trace.push_back(c);
        return trace;
    }

    // The engine client's copy of a peer's object, once it has come.
    Probe* CopyOf(uint32_t id) {
        if (!RunUntil([&] { return Network::FindView(id) != nullptr; })) return nullptr;
        return Network::FindView(id)->GetComponent<Probe>();
    }
};

// Calls whose arguments do not fit the declared handler, sent by another client through the codec.
struct WrongCall {
    const char* name;
    const char* method;
    RpcArgs args;
};

class WrongKinds : public EncodedLink, public ::testing::WithParamInterface<WrongCall> {};

TEST_P(WrongKinds, AnRpcIsRefusedBeforeItsHandlerAndTheNextHonestOneRuns) {
    JoinRoom("engine");
    RoomsPeer& peer = PeerJoins("peer");
    const uint32_t id = peer.link->Instantiate("Test/Player", {}, {}, {});
    Probe* probe = CopyOf(id);
    ASSERT_NE(probe, nullptr);

    peer.link->Rpc(id, GetParam().method, RpcTarget::Others, GetParam().args);
    peer.link->Rpc(id, "Count", RpcTarget::Others, {int32_t{5}});
    ASSERT_TRUE(RunUntil([&] { return !probe->calls.empty(); }));
    RunFrames(5);
    EXPECT_EQ(probe->calls, std::vector<std::string>{"Count(5)"}) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Calls, WrongKinds,
    ::testing::Values(WrongCall{"byte_for_int", "Count", {uint8_t{4}}}, WrongCall{"float_for_int", "Count", {4.0f}},
                      WrongCall{"string_for_int", "Count", {std::string("4")}},
                      WrongCall{"bool_for_byte", "Ping", {true, true, int32_t{1}, 1.0f, std::string("s")}},
                      WrongCall{"one_too_many", "Count", {int32_t{4}, int32_t{4}}},
                      WrongCall{"one_too_few", "Ping", {true, uint8_t{1}, int32_t{1}, 1.0f}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(EncodedLink, AStreamOfTheWrongKindsLeavesTheReadersStateAlone) {
    JoinRoom("engine");
    RoomsPeer& peer = PeerJoins("peer");
    const uint32_t id = peer.link->Instantiate("Test/Synced", {}, {}, {});
    Probe* probe = CopyOf(id);
    ASSERT_NE(probe, nullptr);
    const Transform& sync = *probe->transform().GetChild(0);

    // A float where the counter's int belongs: neither the counter nor the pose after it is taken.
    peer.link->SendState(id, {uint8_t{0}, uint8_t{11}, 9.0f, 1.0f, 2.0f, 3.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f});
    RunFrames(10);
    EXPECT_TRUE(probe->received.empty());
    EXPECT_EQ(probe->counter, 0);
    EXPECT_EQ(sync.localPosition(), Vec3(0));

    peer.link->SendState(id, {uint8_t{0}, uint8_t{11}, int32_t{7}, 1.0f, 2.0f, 3.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f});
    ASSERT_TRUE(RunUntil([&] { return !probe->received.empty(); }));
    EXPECT_EQ(probe->counter, 7);
    EXPECT_EQ(sync.localPosition(), Vec3(1, 2, 3));
}

// One rule, in the rooms client: a departed player's objects are run by the master until it
// destroys them, while they stay nobody's (no one may speak as the departed player).
TEST_F(EncodedLink, TheMasterRunsADepartedPlayersObjects) {
    JoinRoom("engine");
    ASSERT_TRUE(Network::IsMasterClient());
    RoomsPeer& peer = PeerJoins("peer");
    const int32_t peerActor = peer.link->LocalPlayer().actorNumber;
    const uint32_t id = peer.link->Instantiate("Test/Player", {}, {}, {});
    ASSERT_NE(CopyOf(id), nullptr);
    const NetworkView* view = Network::FindView(id);
    EXPECT_FALSE(view->IsMine());
    ASSERT_TRUE(view->Owner() && view->Runner());
    EXPECT_EQ(view->Owner()->userId, "peer");
    EXPECT_EQ(view->Runner()->userId, "peer");

    peer.link->Disconnect();
    ASSERT_TRUE(RunUntil([] { return Network::PlayerList().size() == 1; }));
    ASSERT_NE(Network::FindView(id), nullptr) << "the room keeps a departed player's objects";
    EXPECT_TRUE(view->IsMine());
    ASSERT_TRUE(view->Runner());
    EXPECT_EQ(view->Runner()->userId, "engine");
    EXPECT_FALSE(view->Owner()) << "the master runs it but does not become its owner";
    EXPECT_EQ(view->CreatorActorNr(), peerActor);
    const auto players = Network::PlayerList();
    EXPECT_TRUE(std::none_of(players.begin(), players.end(), [&](const NetPlayer& p) { return p.actorNumber == peerActor; }));

    // Being its runner, the master streams it and may destroy it.
    Probe* probe = Network::FindView(id)->GetComponent<Probe>();
    const int32_t before = probe->counter;
    RunFrames(10);
    EXPECT_GT(probe->counter, before);
    Network::DestroyById(id);
    RunFrames(2);
    EXPECT_EQ(Network::FindView(id), nullptr);
}

// The service's budgets run on the game's clock: a client within its rate in game time is served,
// however much faster than the wall clock the frames run.
TEST_F(EncodedLink, AnHonestRateInGameTimeIsNeverRefused) {
    JoinRoom("engine");
    RoomsPeer& peer = PeerJoins("peer");
    const uint32_t id = peer.link->Instantiate("Test/Player", {}, {}, {});
    Probe* probe = CopyOf(id);
    ASSERT_NE(probe, nullptr);
    // 3 a frame at 60 frames a second: 180 a second, under the 200 allowed, and well past the burst.
    constexpr int kFrames = 300;
    for (int f = 0; f < kFrames; ++f) {
        for (int k = 0; k < 3; ++k) peer.link->Rpc(id, "Count", RpcTarget::Others, {int32_t{f * 3 + k}});
        RunFrames(1);
    }
    ASSERT_TRUE(RunUntil([&] { return probe->calls.size() == kFrames * 3; }));
    EXPECT_EQ(probe->calls.back(), fmt::format("Count({})", kFrames * 3 - 1));
}

TEST_F(EncodedLink, TheSameSessionRepeatsExactly) {
    const std::vector<std::string> first = ScriptedSession();
    // Everything again from scratch: a fresh service with the same seed, a fresh engine.
    TearDown();
    SetUp();
    const std::vector<std::string> second = ScriptedSession();
    EXPECT_GT(first.size(), 60u);
    EXPECT_EQ(first, second);
}

}  // namespace
}  // namespace sa::testing
