#pragma once
// The head of a human player's snake: turns its trigger contacts into eating, dying against
// scenery and dying against another snake's body.
#include <string>

#include "platform/engine.h"

namespace sa {

class SnakeMovement;

class SnakeHead : public Component {
public:
    Ref<SnakeMovement> snakeMovement;
    std::string enemyTag = "Enemy";
    // A new snake is spared from dying until this runs out (seconds).
    float timeTillCanDie = 8.0f;

    // How recently a contact may have led to another human's death for the local player to be
    // credited with the kill (seconds).
    static constexpr double kKillCreditWindow = 1.0;

    void Update() override;
    void OnTriggerEnter(Collider& other) override;

    // This (another player's) head touched the local player's body within the window.
    bool TouchedLocalBodyRecently() const;

private:
    void OnFood(GameObject& food);
    void OnEnemy(GameObject& other);
    void Kill();

    double _touchedLocalBodyAt = -1.0e9;
};

}  // namespace sa
