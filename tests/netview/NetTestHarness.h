#pragma once
// The real rooms server on loopback over ENet, this process's engine client (the Network facade) and
// raw rooms clients as the other players, all pumped from the test thread with bounded waits.
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "core/DeploymentSettings.h"
#include "core/Log.h"
#include "RoomsPeer.h"
#include "platform/engine.h"
#include "platform/network.h"
#include "services/rooms/RoomsServer.h"
#include "Probe.h"

namespace sa::testing {

// Another player: a bare rooms client that records what it hears.
using Peer = RoomsPeer;

class NetFixture : public ::testing::Test {
protected:
    static constexpr const char* kAppId = "netview-test";

    void SetUp() override {
        Engine::Reset();
        Network::Shutdown();
        Probe::journal.clear();
        rooms::RoomsServerOptions options;
        options.appId = kAppId;
        options.playerCountIntervalMs = 200;
        ASSERT_TRUE(server.Start(options));
        Templates::Register("Test/Player", [](GameObject& root) {
            auto& view = root.AddComponent<NetworkView>();
            view.Observe(root.AddComponent<Probe>());
        });
        Templates::Register("Test/Still", [](GameObject& root) {
            auto& view = root.AddComponent<NetworkView>();
            view.Observe(root.AddComponent<TransformView>());
        });
        // One view streaming the root's component and a child's pose, like a player's Sync transform.
        Templates::Register("Test/Synced", [](GameObject& root) {
            auto& view = root.AddComponent<NetworkView>();
            view.Observe(root.AddComponent<Probe>());
            GameObject& sync = GameObject::Create("Sync", root.transform());
            view.Observe(sync.AddComponent<TransformView>());
        });
        // A root view and a head with its own view and pose replication, like a bot.
        Templates::Register("Test/Bot", [](GameObject& root) {
            root.AddComponent<NetworkView>();
            root.AddComponent<Probe>();
            GameObject& head = GameObject::Create("Head", root.transform());
            auto& headView = head.AddComponent<NetworkView>();
            head.AddComponent<Probe>();
            headView.Observe(head.AddComponent<TransformView>());
        });
    }
    void TearDown() override {
        peers.clear();
        Network::Shutdown();
        Engine::Reset();
        server.Stop();
    }

    std::string Address() const { return fmt::format("127.0.0.1:{}", server.Port()); }

    void ConfigureEngineClient(const std::string& userId) {
        Network::Configure(DeploymentSettings::Parse(
            fmt::format("[rooms]\naddress = \"{}\"\napp_id = \"{}\"\n", Address(), kAppId)));
        Network::SetGameVersion("1.2");
        Network::SetUserId(userId);
        Network::SetNickName("nick-" + userId);
    }

    static NetRoomOptions Options() {
        NetRoomOptions o;
        o.maxPlayers = 4;
        o.publishUserId = true;
        o.cleanupCacheOnLeave = false;
        return o;
    }

    // The engine client connects and gets into a room (creating it when none is open).
    void EngineJoins(const std::string& userId = "engine") {
        ConfigureEngineClient(userId);
        ASSERT_TRUE(Network::ConnectUsingSettings());
        ASSERT_TRUE(RunUntil([] { return Network::IsConnected(); }));
        Network::JoinRandomOrCreateRoom(Options());
        ASSERT_TRUE(RunUntil([] { return Network::InRoom(); }));
    }

    Peer& PeerJoins(const std::string& userId) {
        peers.push_back(std::make_unique<Peer>());
        Peer& p = *peers.back();
        EXPECT_TRUE(p.link->Connect({Address(), kAppId, "1.2", userId, "nick-" + userId}));
        EXPECT_TRUE(RunUntil([&] { return p.connected; }));
        p.link->JoinRandomOrCreateRoom(Options());
        EXPECT_TRUE(RunUntil([&] { return p.link->InRoom(); }));
        return p;
    }

    // Runs engine frames and pumps every peer until the condition holds or about 3 s pass.
    bool RunUntil(const std::function<bool()>& done, int timeoutMs = 3000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < end) {
            Step();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return done();
    }
    // Runs for a fixed short while, to show that something does NOT arrive.
    void RunFor(int ms) { RunUntil([] { return false; }, ms); }
    void Step() {
        FrameLoop::RunFrame();
        for (auto& p : peers) {
            p->link->Service();
            p->link->Flush();
        }
    }

    static Probe* ProbeOf(const Ref<GameObject>& go) { return go ? go->GetComponent<Probe>() : nullptr; }

    rooms::RoomsServer server;
    std::vector<std::unique_ptr<Peer>> peers;
};

}  // namespace sa::testing
