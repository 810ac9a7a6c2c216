#pragma once
// The one network set-up of the match tests: the game's own rooms service in this process over the
// encoded in-process link (every RPC, spawn and stream value this client receives is encoded and
// decoded by the wire codec, frame by frame on a fixed step, no sockets), plus a fresh engine with
// tweens, the settings store on a temp folder, a loaded player data store and the match content.
// Other players are bare rooms clients ("peers") on the same service: what they send is stamped with
// their own actor by the service, so a forged message arrives here exactly as another game's would.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "../storage/TempFolder.h"
#include "EncodedLinkFixture.h"
#include "arena/GameManager.h"
#include "arena/PlayerControl.h"
#include "arena/SnakeHead.h"
#include "arena/SnakeMovement.h"
#include "content/ArenaContent.h"
#include "core/DeploymentSettings.h"
#include "core/Log.h"
#include "net/view/WireForm.h"
#include "platform/engine.h"
#include "platform/network.h"
#include "platform/settings_store.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "profile/DataManager.h"
#include "profile/DefaultAvatar.h"
#include "world/FoodMaster.h"

namespace sa {

struct PlayerControlAccess {
    static void Attach(PlayerControl& c, GameObject& snake, PlayerControl::PlayerData data) {
        c._snakeInstance = Ref<GameObject>(snake);
        c._snakeHead = Ref<SnakeHead>(snake.GetComponentInChildren<SnakeHead>(true));
        c._data = std::move(data);
        c._firstTake = false;
    }
};

}  // namespace sa

namespace sa::test {

using WirePeer = sa::testing::RoomsPeer;

// An RPC from a peer on a view of a spawned object (its sub-view's handlers for a view below the first).
inline void PeerRpc(WirePeer& peer, const NetworkView& view, const std::string& method, const RpcTarget target,
                    const RpcArgs& args) {
    peer.link->Rpc(view.RootViewID(), netview::SubViewMethod(view.SubIndex(), method), target, args);
}
// One state tick of a view the peer owns.
inline void PeerStream(WirePeer& peer, const NetworkView& view, const RpcArgs& values) {
    netview::Values tick;
    netview::AppendSection(tick, static_cast<std::uint8_t>(view.SubIndex()), values);
    peer.link->SendState(view.RootViewID(), tick);
}

class MatchOverWireTest : public sa::testing::EncodedLinkFixture {
protected:
    static constexpr const char* kLocalUser = "local";
    // The template of a controller the tests build by hand (its own steps off).
    static constexpr const char* kControllerTemplate = "Test/Controller";

    void SetUp() override {
        EncodedLinkFixture::SetUp();
        Screen::SetSize(1080, 1920);
        TweenFrameHook::Install();
        ASSERT_TRUE(SettingsStore::Open(folder.Path()));
        DefaultAvatar::Register();
        Random::InitState(7);
        FoodMaster::FoodCount = 0;
        FoodMaster::CharCount = 0;
        ArenaContent::RegisterTemplates();
        RegisterControllerTemplate();
        GameObject::Create("DataManager").AddComponent<DataManager>();
        FrameLoop::RunFrame();  // the store loads its record
        Network::SetGameVersion("1.2");
        Network::SetUserId(kLocalUser);
    }
    void TearDown() override {
        peers.clear();
        tween::KillAll();
        SettingsStore::Close();
        Screen::SetSize(Screen::kDefaultWidth, Screen::kDefaultHeight);
        EncodedLinkFixture::TearDown();
    }

    // This process's client goes to another rooms service instead (a server process, over ENet).
    void ConfigureRooms(const std::string& userId, const std::string& address, const std::string& appId) {
        Network::Configure(DeploymentSettings::Parse(
            fmt::format("[rooms]\naddress = \"{}\"\napp_id = \"{}\"\n", address, appId)));
        Network::SetUserId(userId);
        _overNetwork = true;
    }

    static NetRoomOptions RoomOptions() { return MatchRoomOptions(); }

    // Over the wire into a room (created when none is open), as its master when it creates it.
    void JoinRoomOverWire() {
        const auto until = [this](const std::function<bool()>& done) {
            return _overNetwork ? RunUntilReal(done) : RunUntil(done);
        };
        ASSERT_TRUE(Network::ConnectUsingSettings());
        ASSERT_TRUE(until([] { return Network::IsConnected(); }));
        Network::JoinRandomOrCreateRoom(RoomOptions());
        ASSERT_TRUE(until([] { return Network::InRoom() && PlayerNumbering::Of(Network::LocalPlayer()) >= 0; }));
    }

    // Another player joins this client's room (or, with its own room, stays apart from it). What it
    // sends to the master client reaches this client's handlers with its own actor as the sender (the
    // service refuses a call to all from a player who neither owns the object nor is the master).
    WirePeer& PeerJoins(const std::string& userId, const std::string& nickname = "", const bool ownRoom = false) {
        peers.push_back(std::make_unique<WirePeer>(services.Rooms()->Transports()));
        WirePeer& p = *peers.back();
        EXPECT_TRUE(p.link->Connect({"in-process", services.AppId(), Network::GameVersion(), userId, nickname}));
        EXPECT_TRUE(RunUntil([&] { return p.connected; }));
        if (ownRoom) {
            NetRoomOptions apart = RoomOptions();
            apart.isVisible = false;  // nobody joins it at random
            p.link->CreateRoom(apart);
        } else {
            p.link->JoinRandomOrCreateRoom(RoomOptions());
        }
        EXPECT_TRUE(RunUntil([&] { return p.link->InRoom(); }));
        return p;
    }

    // The one other player most tests need, joined on first use.
    WirePeer& Other() {
        if (!_other) _other = &PeerJoins("u2");
        return *_other;
    }

    // Runs frames until the condition holds or about `timeoutMs` of real time pass: for a rooms
    // service in another process, whose answers take real time.
    bool RunUntilReal(const std::function<bool()>& done, const int timeoutMs = 5000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < end) {
            RunFrames(1);
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        return done();
    }

    // A match controller with every snake template and a HUD of labels.
    GameManager& MakeGameManager() {
        GameObject& go = GameObject::Create("GameManager");
        auto& gm = go.AddComponent<GameManager>();
        for (const std::string& path : ArenaContent::SnakeTemplatePaths()) gm.snakePrefab.push_back(Templates::Load(path));
        gm.energyText = Ref<Text>(GameObject::Create("Energy", go.transform()).AddComponent<Text>());
        gm.massText = Ref<Text>(GameObject::Create("Mass", go.transform()).AddComponent<Text>());
        gm.currentLevelText = Ref<Text>(GameObject::Create("Level", go.transform()).AddComponent<Text>());
        gm.coinsText = Ref<Text>(GameObject::Create("Coins", go.transform()).AddComponent<Text>());
        gm.eggsText = Ref<Text>(GameObject::Create("Eggs", go.transform()).AddComponent<Text>());
        gm.expBarFillImage = Ref<Image>(GameObject::Create("Exp", go.transform()).AddComponent<Image>());
        gm.energyButtonFillImage = Ref<Image>(GameObject::Create("BoostFill", go.transform()).AddComponent<Image>());
        return gm;
    }

    // A controller spawned through the network: by this client, or by the other player (then it
    // arrives here over the wire).
    PlayerControl& SpawnController(const bool mine) {
        if (mine) {
            Ref<GameObject> go = Network::Instantiate(kControllerTemplate, Vec3{0.0f}, math::Identity());
            EXPECT_TRUE(go);
            return *go->GetComponent<PlayerControl>();
        }
        const std::uint32_t id = Other().link->Instantiate(kControllerTemplate, {}, {}, {});
        EXPECT_TRUE(RunUntil([id] { return Network::FindView(id) != nullptr; }));
        return *Network::FindView(id)->GetComponent<PlayerControl>();
    }

    // A player controller (its own frame steps off) with a snake of `length` entries built by the
    // match controller. ownerActor 1 is this client; any other number is the other player.
    struct Snake {
        Ref<PlayerControl> control;
        Ref<SnakeMovement> body;
        Ref<SnakeHead> head;
        Ref<GameObject> root;
    };
    Snake MakeSnake(GameManager& gm, const int ownerActor, const int length = 15, const Vec3 at = Vec3{0.0f},
                    const int skin = 0) {
        const bool mine = ownerActor == 1;
        PlayerControl& control = SpawnController(mine);
        control.Speed = 3.0f;
        gm.transform().SetPosition(at);
        Ref<GameObject> snake = gm.CreateSnake(mine ? "Player" : "Enemy", skin);
        snake->transform().SetParent(&control.transform(), true);
        auto* body = snake->GetComponent<SnakeMovement>();
        body->Controller = Ref<PlayerControl>(control);
        body->SetIsReady(mine);
        body->SetupBody(length);
        PlayerControlAccess::Attach(control, *snake, {skin, length, ""});
        auto* head = snake->GetComponentInChildren<SnakeHead>(true);
        head->timeTillCanDie = 0.0f;
        return {Ref<PlayerControl>(control), Ref<SnakeMovement>(body), Ref<SnakeHead>(head), snake};
    }

    // A food field without zones: it keeps the count of pieces on the floor.
    static FoodMaster& MakeFieldCount() { return GameObject::Create("FoodMaster").AddComponent<FoodMaster>(); }

    // A plain object with a trigger volume and a tag, as a contact partner.
    static GameObject& MakeTouchable(const std::string& tag, const Vec3 at = Vec3{50.0f, 0.0f, 50.0f}) {
        GameObject& go = GameObject::Create(tag);
        go.SetTag(tag);
        go.transform().SetPosition(at);
        auto& volume = go.AddComponent<SphereCollider>();
        volume.isTrigger = true;
        return go;
    }

    static void RunSeconds(const double seconds) { FrameLoop::RunFrames(static_cast<int>(seconds * 60.0 + 0.5)); }

    // How many lines of the recent log contain `text` (the log outlives a test: compare counts).
    static int LogCount(const std::string& text) {
        int n = 0;
        for (const std::string& line : log::Recent(512))
            if (line.find(text) != std::string::npos) ++n;
        return n;
    }

    TempFolder folder;

private:
    static void RegisterControllerTemplate() {
        Templates::Register(kControllerTemplate, [](GameObject& root) {
            auto& view = root.AddComponent<NetworkView>();
            auto& control = root.AddComponent<PlayerControl>();
            control.SetEnabled(false);
            view.Observe(control);
            GameObject& trail = GameObject::Create("Trail", root.transform());
            trail.SetActive(false);
            control.Trail = Ref<GameObject>(trail);
        });
    }
    WirePeer* _other = nullptr;
    bool _overNetwork = false;
};

}  // namespace sa::test
