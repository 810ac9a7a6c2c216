#pragma once
// The match scene's own loading display: once it has finished, it waits for the local snake's
// controller, takes the display down and shows the local snake.
#include "platform/engine.h"

namespace sa {

class GameplayLoad : public Component {
public:
    void OnLoadFinished();

private:
    Task _Load();
};

// Plays the in-scene loading display for a moment, then reports it finished.
class GameplayLoadDisplay : public Component {
public:
    float seconds = 0.5f;
    Ref<GameplayLoad> load;
    Task Start() override;
};

}  // namespace sa
