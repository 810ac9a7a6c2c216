#pragma once
// The level progress road: 18 way points and a stick. Every level reached but not yet paid moves the
// stick one way point on, and the way point it reaches pays coins, or opens an egg that pays more.
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/engine.h"
#include "platform/richtext.h"

namespace sa {

struct WayPointReward {
    std::int32_t coins = 0;
    std::int32_t eggs = 0;
    int animation = 0;
};

class ProgressPanelManager : public Component {
public:
    static constexpr int kRoadLength = 18;
    static constexpr std::int32_t kPlainCoins = 2000;
    static constexpr float kStickSpeed = 100.0f;
    static constexpr const char* kTeleportTag = "TeleportWayPoint";

    Ref<GameObject> blockOverlayGObj;
    Ref<Transform> stickTr;
    std::vector<Ref<Transform>> wayPointsTrCollection;
    Ref<GameObject> eggOpenAnimationsOverlayGObj;
    std::array<Ref<GameObject>, 4> eggAnimationsCollection;
    std::array<Ref<GameObject>, 4> messagesCollection;
    Ref<Text> coinsTextUI;
    Ref<Text> eggsTextUI;
    std::function<void()> OnPlayerRewarded;

    // The reward of a way point holding a reward object.
    static WayPointReward RewardAt(int wayPoint);

    void Awake() override;  // the panel hides itself when created; a control shows it
    void OnEnable() override;

    void Reset();
    void MoveStickToNextWayPoint();
    void ShowEggOpenAnimation(int eggIndex, std::function<void()> onComplete);
    void CloseEggOpenAnimation();
    void ResetEggs();
    Task WaitForSeconds(float seconds, std::function<void()> callback);

    int currentWayPointIndex() const { return _currentWayPointIndex; }

private:
    void OnArrived();
    void Pay(const WayPointReward& reward);
    void ShowBalances();
    void ContinueOrRest(bool pause);
    Transform* WayPoint(int index) const;

    std::int32_t _currentWayPointIndex = 0;
};

}  // namespace sa
