#pragma once
// A fresh engine on a fixed 60 fps step with tweens, the settings store on a temp folder, a loaded
// player data store, the match content registered and an offline room this client is master of.
#include <gtest/gtest.h>

#include <string>

#include "../storage/TempFolder.h"
#include "arena/GameManager.h"
#include "arena/MatchNet.h"
#include "arena/PlayerControl.h"
#include "arena/SnakeHead.h"
#include "arena/SnakeMovement.h"
#include "content/ArenaContent.h"
#include "core/Log.h"
#include "platform/engine.h"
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

class MatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        MatchNet::Reset();
        Time::UseFixedStep(1.0 / 60.0);
        Screen::SetSize(1080, 1920);
        TweenFrameHook::Install();
        ASSERT_TRUE(SettingsStore::Open(folder.Path()));
        DefaultAvatar::Register();
        Random::InitState(7);
        FoodMaster::FoodCount = 0;
        FoodMaster::CharCount = 0;
        ArenaContent::RegisterTemplates();
        GameObject::Create("DataManager").AddComponent<DataManager>();
        FrameLoop::RunFrame();  // the store loads its record
    }
    void TearDown() override {
        tween::KillAll();
        Engine::Reset();
        MatchNet::Reset();
        SettingsStore::Close();
        Screen::SetSize(Screen::kDefaultWidth, Screen::kDefaultHeight);
    }

    // In the offline room as its master.
    static void JoinOfflineRoom() {
        MatchNet::Backend().Connect("1.2");
        MatchNet::Backend().CreateRoom(4, -1);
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

    // A player controller (its own frame steps off) with a snake of `length` entries built by the
    // match controller. ownerActor 1 is this client; any other number is another player.
    struct Snake {
        Ref<PlayerControl> control;
        Ref<SnakeMovement> body;
        Ref<SnakeHead> head;
        Ref<GameObject> root;
    };
    Snake MakeSnake(GameManager& gm, const int ownerActor, const int length = 15, const Vec3 at = Vec3{0.0f},
                    const int skin = 0) {
        GameObject& go = GameObject::Create("Controller");
        auto& view = go.AddComponent<NetView>();
        view.viewId = nextViewId++;
        view.ownerActor = ownerActor;
        view.Awake();  // registers the view id
        auto& control = go.AddComponent<PlayerControl>();
        control.SetEnabled(false);
        control.Speed = 3.0f;
        GameObject& trail = GameObject::Create("Trail", go.transform());
        trail.SetActive(false);
        control.Trail = Ref<GameObject>(trail);
        gm.transform().SetPosition(at);
        Ref<GameObject> snake = gm.CreateSnake(ownerActor == 1 ? "Player" : "Enemy", skin);
        snake->transform().SetParent(&go.transform(), true);
        auto* body = snake->GetComponent<SnakeMovement>();
        body->Controller = Ref<PlayerControl>(control);
        body->SetIsReady(ownerActor == 1);
        body->SetupBody(length);
        PlayerControlAccess::Attach(control, *snake, {skin, length, ""});
        auto* head = snake->GetComponentInChildren<SnakeHead>(true);
        head->timeTillCanDie = 0.0f;
        return {Ref<PlayerControl>(control), Ref<SnakeMovement>(body), Ref<SnakeHead>(head), snake};
    }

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
    std::uint32_t nextViewId = 500;
};

}  // namespace sa::test
