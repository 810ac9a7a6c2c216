#pragma once
// The main menu: switches its panels (one in front at a time), keeps the profile block current,
// starts guest play, signs out, pays free coins for a watched video and opens the invite view.
#include <array>
#include <functional>
#include <string>

#include "platform/engine.h"
#include "platform/richtext.h"
#include "platform/ui.h"
#include "progression/HomeAction.h"

namespace sa {

class MessagePopup;

class MenusHandler : public Component, public HomeAction {
public:
    Ref<GameObject> Home;
    Ref<GameObject> SignOutButton;
    std::array<Ref<GameObject>, 2> FreeSpinButtons;
    Ref<GameObject> LoginWithFacebookButton;
    Ref<GameObject> LoginWithAppleButton;
    Ref<GameObject> playPanel;
    Ref<GameObject> Shop;
    Ref<GameObject> SnakeStorePanel;
    Ref<MessagePopup> messagePopup;
    Ref<GameObject> FBPanel;
    Ref<GameObject> achivementPanel;
    Ref<GameObject> Settings;
    Ref<GameObject> ShopCoins;
    std::string SnakeVoice = "snake_voice";
    Ref<GameObject> spinPanel;
    Ref<GameObject> spiningManager;
    Ref<Image> profilePictureImage;
    Ref<Text> levelTextUI;
    Ref<Image> expBarFillImage;
    Ref<Text> coinsTextUI;
    Ref<Text> eggsTextUI;
    // Shown while the settings store cannot keep changes, so a player knows this run's progress
    // will be lost (its text is kCannotSaveMessage).
    Ref<GameObject> saveWarning;

    Task Start() override;

    void HomeButton() override;
    void PlayButton();
    void AchivementButton();
    void SnakeStoreButton();
    void ShopButton();
    void CoinsButton();
    void SettingsButton();
    void SpinButton();

    void guest();
    void OnSignOutButtonClickedHandler();
    void OnFreeCoinsButtonClickedHandler();
    void OnInviteFriendButtonClickedHandler();
    void OnBannerReadyHandler();
    static bool CanSpinWheel();
    void WaitForFrames(int frames, std::function<void()> onComplete);

    // The profile block: picture, "Level N", experience bar, coins and eggs, and the warning that
    // progress cannot be saved when that is so.
    void RefreshProfileBlock();
    static constexpr const char* kCannotSaveMessage = "Progress cannot be saved on this device";

private:
    Task WaitForFramesCoroutine(int frames, std::function<void()> onComplete);
    void PlayVoice();
    void ShowSignOutForFacebook();
    void ShowFreeSpinMarkers(bool shown);
    // Home, or the play panel once after returning from a match; consumes the marker key.
    void ShowHomeOrPlayPanel();
};

}  // namespace sa
