/*
 * Runs the match scene for the local player: it keeps the match counters, writes them and the
 * profile to the HUD, clones snakes from the skin templates and ends the match. Awake claims the
 * shared instance and subscribes to kills; Start then wires the game-over panel's buttons back to
 * this object. LoseGame saves the profile and hands the counters to the panel, whose home button
 * leads through Hide to LoadMainMenuScene. HUD references are tested before use, so an unset one
 * only skips its own output.
 */
#include "arena/GameManager.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "arena/CameraFollow.h"
#include "arena/GameOverPanel.h"
#include "arena/MatchEvents.h"
#include "arena/MatchHooks.h"
#include "arena/SnakeHead.h"
#include "arena/SnakeMovement.h"
#include "core/Log.h"
#include "platform/settings_store.h"
#include "platform/ui.h"
#include "platform/visuals.h"
#include "profile/DataManager.h"

namespace sa {

Ref<GameManager> GameManager::instance;

void GameManager::Awake() {
    // A second manager destroys itself and returns before it subscribes, so a kill is counted once
    // and the first instance stays in place.
    if (instance && instance.get() != this) {
        DestroyImmediate(&gameObject());
        return;
    }
    instance = Ref<GameManager>(this);
    _onKill = MatchEvents::Kill.AddListener([this] { AddKill(1); });
}

void GameManager::OnDestroy() {
    MatchEvents::Kill.RemoveListener(_onKill);
    // A duplicate that is being destroyed must not clear the reference to the surviving manager.
    if (instance.get() == this) instance = nullptr;
}

Task GameManager::Start() {
    MatchHooks::CallHideBanner();
    ShowPicture();
    ShowProfile();
    gamePhase = "GameplayPhase";
    if (gameOverPanel) {
        gameOverPanel->gameObject().SetActive(false);
        // The button callbacks hold a Ref and test it, so a click that comes after this manager is
        // gone does nothing.
        const Ref<GameManager> self(this);
        gameOverPanel->OnHomeButtonClicked = [self] {
            if (self) self->OnGameOverPanelHomeButtonClickedHandler();
        };
        gameOverPanel->OnRestartButtonClicked = [self] {
            if (self) self->OnGameOverPanelRestartButtonClickedHandler();
        };
    }
    if (gameplayPanel) gameplayPanel->SetActive(true);
    ResetCounters();
    co_return;
}

void GameManager::ShowPicture() {
    if (!profilePicture) return;
    const std::shared_ptr<Texture2D> picture = DataManager::CurrentProfilePicture();
    if (!picture || picture->IsEmpty()) return;
    // A picture smaller than 130 x 130 is shown whole rather than read past its edges.
    Sprite sprite;
    sprite.texture = picture;
    // A larger picture is cut to 130 on the side that exceeds it: 200 x 90 gives a 130 x 90 rect
    // from the origin.
    sprite.rect = UiRect{0.0f, 0.0f, static_cast<float>(std::min(130, picture->Width())),
                         static_cast<float>(std::min(130, picture->Height()))};
    sprite.pivot = {0.0f, 0.0f};
    profilePicture->sprite = sprite;
}

void GameManager::ShowProfile() {
    // The profile's level counts from zero while the label counts from one, so level 0 reads
    // "Level 1". AddExp must keep the same shift.
    if (currentLevelText) currentLevelText->SetText("Level " + std::to_string(DataManager::CurrentLevel() + 1));
    if (expBarFillImage) expBarFillImage->SetFillAmount(DataManager::CurrentLevelProgress());
    if (coinsText) coinsText->SetText(std::to_string(DataManager::CurrentCoins()));
    if (eggsText) eggsText->SetText(std::to_string(DataManager::CurrentEggs()));
}

// Mass and energy are the only counters with a HUD text here, so they are the only ones redrawn.
void GameManager::ResetCounters() {
    mass = 0;
    score = 0;
    UpdateMassUI();
    kills = 0;
    sessionExp = 0;
    energy = 100.0f;
    UpdateEnergyUI();
}

void GameManager::AddMass(const std::int32_t amount) {
    mass += amount;
    UpdateMassUI();
}

void GameManager::AddExp(const std::int32_t amount) {
    // The level text is rewritten only when DataManager::AddExp answers true, while the bar is
    // refreshed each time. The match's own sessionExp is not touched; AddSessionExp counts that.
    if (DataManager::AddExp(amount) && currentLevelText)
        currentLevelText->SetText("Level " + std::to_string(DataManager::CurrentLevel() + 1));
    if (expBarFillImage) expBarFillImage->SetFillAmount(DataManager::CurrentLevelProgress());
}

void GameManager::AddCoins(const std::int32_t amount) {
    DataManager::AddCoins(amount);
    // Saved at once, so the new balance does not wait for the save in LoseGame.
    DataManager::SaveLocalPlayerData();
    if (coinsText) coinsText->SetText(std::to_string(DataManager::CurrentCoins()));
}

void GameManager::AddEggs(const std::int32_t amount) {
    DataManager::AddEggs(amount);
    DataManager::SaveLocalPlayerData();
    if (eggsText) eggsText->SetText(std::to_string(DataManager::CurrentEggs()));
}

void GameManager::UpdateEnergyUI() {
    // Energy is kept on a scale of 100 and the bar's fill on a scale of 1: an energy of 45.6 shows
    // "Energy: 46" and fills 0.456 of the bar.
    if (energyText) energyText->SetText("Energy: " + std::to_string(static_cast<int>(std::lround(energy))));
    if (energyButtonFillImage) energyButtonFillImage->SetFillAmount(energy / 100.0f);
}

void GameManager::UpdateMassUI() {
    if (massText) massText->SetText(std::string(kMassCaption) + std::to_string(mass));
}

void GameManager::StartGame() {
    gamePhase = "GameplayPhase";
    if (gameOverPanel) gameOverPanel->gameObject().SetActive(false);
    if (gameplayPanel) gameplayPanel->SetActive(true);
    ResetCounters();
}

void GameManager::LoseGame() {
    gamePhase = "LosePhase";
    DataManager::SaveLocalPlayerData();
    log::Warning("################# kills={} score={} sessionExp={} #################", kills, score, sessionExp);
    if (gameOverPanel) gameOverPanel->Show(kills, score, sessionExp, [] {});
}

Ref<GameObject> GameManager::CreateSnake(std::string_view p_tag, const int p_snakeId) {
    // The id is an index into snakePrefab. A negative id, one past the end or an empty slot is
    // logged and gives an empty reference, which callers must check.
    if (p_snakeId < 0 || p_snakeId >= static_cast<int>(snakePrefab.size()) || !snakePrefab[static_cast<std::size_t>(p_snakeId)]) {
        log::Error("!!! CreateSnake ERROR !!! no snake template {}", p_snakeId);
        return {};
    }
    const GameObject& original = *snakePrefab[static_cast<std::size_t>(p_snakeId)];
    // pSnake keeps only the latest clone, and CreateSnakeSprite writes the same field, so a caller
    // that needs its snake later should hold the returned reference.
    pSnake = Instantiate(original, transform().position(), transform().rotation());
    if (!pSnake) return {};
    // Both scripts are enabled on the clone, so it runs even if the template keeps them disabled.
    if (auto* body = pSnake->GetComponent<SnakeMovement>()) body->SetEnabled(true);
    if (auto* head = pSnake->GetComponentInChildren<SnakeHead>(true)) head->SetEnabled(true);
    pSnake->SetTag(std::string(p_tag));
    return pSnake;
}

// Clones only the object that carries the template's head sprite, not the whole snake. The two out
// parameters keep their old values when the id is bad, no sprite is found or the template has no
// SnakeMovement.
Ref<GameObject> GameManager::CreateSnakeSprite(const int p_snakeId, Ref<GameObject>& p_bodyprefab,
                                               Ref<GameObject>& p_bodyprefab2) {
    if (p_snakeId < 0 || p_snakeId >= static_cast<int>(snakePrefab.size()) || !snakePrefab[static_cast<std::size_t>(p_snakeId)]) {
        log::Error("!!! CreateSnakeSprite ERROR !!! no snake template {}", p_snakeId);
        return {};
    }
    GameObject& original = *snakePrefab[static_cast<std::size_t>(p_snakeId)];
    const SpriteRenderer* headSprite = original.GetComponentInChildren<SpriteRenderer>(true);
    if (!headSprite) return {};
    pSnake = Instantiate(headSprite->gameObject(), Vec3{0.0f}, math::Identity());
    if (const auto* body = original.GetComponent<SnakeMovement>()) {
        p_bodyprefab = body->bodyprefab;
        p_bodyprefab2 = body->bodyprefab2;
    }
    for (ParticleSystem* effect : original.GetComponentsInChildren<ParticleSystem>(true)) effect->gameObject().SetActive(false);
    return pSnake;
}

void GameManager::UpdateFollowCamera(const GameObject& p_snake) {
    if (!cameraFollow) return;
    // The camera follows the head's transform rather than the snake's root. If no head is found,
    // the previous target stays.
    if (auto* head = p_snake.GetComponentInChildren<SnakeHead>(true)) cameraFollow->target = Ref<Transform>(head->transform());
}

void GameManager::OnGameOverPanelHomeButtonClickedHandler() {
    if (!gameOverPanel) return;
    const Ref<GameManager> self(this);
    // The menu load starts from Hide's completion callback, so the panel has left the screen
    // before the loading overlay appears.
    gameOverPanel->Hide([self] {
        if (!self) return;
        self->StartTask(self->LoadMainMenuScene());
    });
}

Task GameManager::LoadMainMenuScene() {
    MatchHooks::CallToggleLoadingScreen(true);
    SettingsStore::SetInt("load_progress_scene", 1);
    SettingsStore::Save();
    // Gives the overlay a frame to show before the load begins.
    co_await NextFrame{};
    const auto load = SceneManager::LoadSceneAsync("MainMenu");
    if (!load) co_return;
    load->allowSceneActivation = false;
    while (true) {
        if (load->isDone()) co_return;
        log::Warning("### LOADING MAIN MENU SCENE ### Progress: {}%", load->progress() * 100.0f);
        // With activation held back, a progress of 0.9 is taken as loaded. Half a second later the
        // switch is allowed, and the loop goes on until isDone.
        if (load->progress() >= 0.9f) {
            co_await Seconds{0.5f};
            load->allowSceneActivation = true;
            co_await NextFrame{};
        } else {
            co_await NextFrame{};
        }
    }
}

Task GameManager::WaitForSeconds(const float p_seconds, std::function<void()> p_callback) {
    co_await Seconds{p_seconds};
    if (p_callback) p_callback();
}

void GameManager::OnMasterClientSwitched(const NetPlayer& p_newMaster) {
    log::Info("OnMasterClientSwitched: {}", p_newMaster.userId);
    // The master is looked up again in the player list, so the log shows whether the list agrees
    // with the notice; the name stays empty if no player is marked.
    std::string master;
    for (const NetPlayer& p : Network::PlayerList())
        if (p.isMasterClient) master = p.userId;
    log::Info("MasterClient: {}", master);
}

}  // namespace sa
