#pragma once
// The sign-in panel's Sign in with Apple control: shown each time the panel is, exactly where the
// platform supports Apple sign-in, so a player there can start it without first playing as a guest.
#include "platform/engine.h"

namespace sa {

class AppleSignInOffer : public Component {
public:
    Ref<GameObject> appleLoginButton;

    void OnEnable() override;
};

}  // namespace sa
