#pragma once
// The one controller of the match scene: the local player's numbers for this match (energy, mass,
// score, kills, experience) and the HUD that shows them, snake creation from the skin templates, the
// camera on the local snake, and the end of the match (save, game-over panel, back to the menu).
#include "arena/CameraFollow.h"
#include "arena/GameOverPanel.h"
#include "platform/ui.h"
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/network.h"
#include "platform/engine.h"

namespace sa {

class CameraFollow;
class GameOverPanel;
class Image;
class Text;

class GameManager : public NetworkBehaviour {
public:
    static Ref<GameManager> instance;

    Ref<GameObject> gameplayPanel;
    Ref<GameOverPanel> gameOverPanel;
    std::vector<Ref<GameObject>> snakePrefab;  // catalogue order
    std::string gamePhase;
    Ref<CameraFollow> cameraFollow;
    Ref<Text> energyText;
    Ref<Text> massText;
    Ref<Image> expBarFillImage;
    Ref<Image> profilePicture;
    Ref<Text> coinsText, eggsText, currentLevelText;
    float energy = 100.0f;
    Ref<Image> energyButtonFillImage;
    std::int32_t mass = 0;
    std::int32_t score = 0;
    std::int32_t kills = 0;
    std::int32_t sessionExp = 0;
    Ref<GameObject> pSnake;

    static constexpr std::string_view kMassCaption = "Mass: ";

    void Awake() override;
    Task Start() override;
    void OnDestroy() override;

    void AddMass(std::int32_t amount);
    void AddScore(std::int32_t amount) { score += amount; }
    void AddKill(std::int32_t amount) { kills += amount; }
    void AddSessionExp(std::int32_t amount) { sessionExp += amount; }
    void AddExp(std::int32_t amount);
    void AddCoins(std::int32_t amount);
    void AddEggs(std::int32_t amount);
    void UpdateEnergyUI();
    void UpdateMassUI();
    void StartGame();
    void LoseGame();
    Ref<GameObject> CreateSnake(std::string_view p_tag, int p_snakeId);
    // The head sprite of a skin, and its two body-part templates through the out parameters.
    Ref<GameObject> CreateSnakeSprite(int p_snakeId, Ref<GameObject>& p_bodyprefab, Ref<GameObject>& p_bodyprefab2);
    void UpdateFollowCamera(const GameObject& p_snake);
    void OnGameOverPanelHomeButtonClickedHandler();
    void OnGameOverPanelRestartButtonClickedHandler() {}
    Task WaitForSeconds(float p_seconds, std::function<void()> p_callback);
    void OnMasterClientSwitched(const NetPlayer& p_newMaster) override;
    // The return to the menu behind the overlay.
    Task LoadMainMenuScene();

private:
    void ShowPicture();
    void ShowProfile();
    void ResetCounters();
    UiEvent<>::ListenerId _onKill = 0;
};

}  // namespace sa
