#pragma once
// The daily spin wheel: eight 45-degree sectors paying 0, 50, 100 or 1000 wheel coins, stepped in
// 22.5-degree clicks that slow down towards the end; then the offer of another spin for a video.
#include <cstdint>
#include <string>

#include "platform/engine.h"
#include "platform/richtext.h"
#include "platform/visuals.h"

namespace sa {

class SpiningManager : public Component {
public:
    static constexpr std::int64_t kDayTicks = 864'000'000'000;

    std::int32_t randomvalue = 0;
    float timeInterval = 0.1f;
    bool coroutineAllowed = true;
    std::int32_t finalAngle = 0;
    Ref<Animator> coinAnimator;
    std::int32_t coinsAmount = 0;
    Ref<Text> coinsAmountTextUI;
    std::string coinsAudio = "coin";
    std::string spinLoop = "spin_loop";
    std::int32_t winAmount = 0;
    Ref<AudioSource> Audio;
    bool SpinClick = false;
    Ref<GameObject> freeSpinPanel;
    Ref<GameObject> gameMan;

    // The daily rule: the last spin began more than 24 hours ago by the local clock (strictly).
    static bool CanSpinWheel();
    // The prize of a final angle, or none for an angle between the sectors' centres.
    static bool PrizeOf(std::int32_t angle, std::int32_t& prize, bool& coinAnimation);
    // Banker's rounding of a step threshold (17.5 -> 18, 18.5 -> 18).
    static std::int32_t RoundHalfEven(float value);

    Task Start() override;
    void Update() override;

    void PlaySpin() { SpinClick = true; }
    void stopSpinAudio();
    void closeFreeSpinPanel();
    void setCoinRewardTextl();

private:
    Task Spin();
    Task SpinSound();
    Task ShowOffer();
    Task CoinAnimation();
    float WheelAngle() const;
    void ShowCoins(std::int32_t amount);
};

// The offer panel's button: another spin once a rewarded video has been watched.
class FreeSpin : public Component {
public:
    Ref<SpiningManager> _spinManager;

    void OnFreeSpinClicked();
};

// Ticks as the wheel's pegs pass the pointer.
class SpinnerAudio : public Component {
public:
    std::string spinAudio = "wheel_tick";

    void OnTriggerEnter2D(Collider2D& other) override;
};

}  // namespace sa
