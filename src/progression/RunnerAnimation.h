#pragma once
// The runner track: sixteen stops (twelve cakes, four eggs) standing for one level. A walk adds a
// progress bonus, pays the coins of the stop the total reaches and walks the runner there.
#include <array>
#include <cstdint>

#include "platform/engine.h"
#include "platform/richtext.h"
#include "platform/visuals.h"

namespace sa {

class CoinPayer;

// Opens the runner track's four eggs.
class EggsAnim : public Component {
public:
    std::array<Ref<Animator>, 4> eggs;      // egg1 ... egg4: the "playEggAnim" animators
    std::array<Ref<GameObject>, 4> eggObjs;  // egg01 ... egg04

    Task Start() override;
    void egg1Anim() { Open(0); }
    void egg2Anim() { Open(1); }
    void egg3Anim() { Open(2); }
    void egg4Anim() { Open(3); }
    // Opens egg n (0..3).
    void Open(int n);

private:
    Task Close(int n);
};

class RunnerAnimation : public Component {
public:
    static constexpr const char* kRunnerX = "runnerX";
    static constexpr const char* kRunnerY = "runnerY";
    static constexpr const char* kRunnerZ = "runnerZ";
    static constexpr const char* kProgress = "currentSegementLevelValue";

    std::array<Ref<Transform>, 12> cakes;  // cake1 ... cake12
    std::array<Ref<Transform>, 4> eggs;    // egg1 ... egg4
    Ref<Transform> runner;
    Ref<Transform> runner0;
    bool playRunner = false;
    float oneLevelValue = 1000.0f;
    float oneSegementLevelValue = 62.5f;
    float currentSegementLevelValue = 0.0f;
    float gamePlayBonus = 0.0f;
    Ref<GameObject> eggsAnim;
    Ref<Text> coinsAmountTextUI;

    // The stop of a progress value: 0 below one stop, 1..16 along the track (16 from one level up).
    int StopOf(float value) const;
    // The coins paid on choosing stop k (1..16).
    static std::int32_t CoinsOf(int stop);
    // The stop's marker (1..16), or none.
    Transform* Marker(int stop) const;

    void SetGameManagerReference(Component* gameManager) { _gm = gameManager; }
    void PlayRunner();

    Task Start() override;
    void OnDisable() override { StopAllTasks(); }

private:
    Task Walk();
    Task WalkTo(Vec3 target);
    void Save();
    void StorePosition();
    void Pay(std::int32_t coins);
    void OpenEgg(int n);

    Ref<Component> _gm;
};

}  // namespace sa
