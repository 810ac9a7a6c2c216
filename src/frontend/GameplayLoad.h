#pragma once
// Inside the match scene: once the scene's own loading display has finished and the local snake
// controller exists, removes that display and tells the controller it may start.
#include <functional>

#include "platform/engine.h"

namespace sa {

class GameplayLoad : public Component {
public:
    // How the match's local player controller is reached; the arena sets both when it registers
    // its scene (the front end does not know the controller's type).
    struct LocalPlayer {
        std::function<bool()> isSet;
        std::function<void()> onReady;
    };
    static LocalPlayer& Local() {
        static LocalPlayer local;
        return local;
    }

    void OnLoadFinished();

private:
    Task _Load();
};

}  // namespace sa
