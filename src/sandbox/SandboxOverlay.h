#pragma once
// What the sandbox stand-ins put on screen, above the game: the first network's bottom-centre
// banner, the full-screen test advert with its countdown, "SKIP" and "CLOSE", the Facebook log-in
// dialog with "CONTINUE" and "CANCEL", and the invite panel. It pumps the stand-ins every frame.
#include "platform/engine_component.h"
#include "platform/engine_object.h"

namespace sa {
class Button;
class GameObject;
class Text;
}

namespace sa::sandbox {

class SandboxOverlay : public Component {
public:
    SandboxOverlay() = default;
    SandboxOverlay(const SandboxOverlay&) = delete;

    // The overlay's object (kept across scene loads), made once.
    static SandboxOverlay& Ensure();

    void Awake() override;
    void Update() override;

    // Parts for tests and the driver.
    Ref<GameObject> banner, advert, loginDialog, invitePanel;
    Ref<Text> countdownText, advertTitle, loginText, friendsText;
    Ref<Button> skipButton, closeButton, continueButton, cancelButton, inviteDoneButton;

private:
    void Build();
    void Sync();
};

}  // namespace sa::sandbox
