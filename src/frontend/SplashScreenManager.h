#pragma once
// The start-up scene's launch: marks a fresh start, raises the overlay, waits out the 2-second
// splash and loads the menu. The menu's sign-in step takes the overlay down.
#include "platform/engine.h"

namespace sa {

class SplashScreenManager : public Component {
public:
    static constexpr float kSplashSeconds = 2.0f;

    Task Start() override;
};

}  // namespace sa
