/*
 * Runs the main menu by showing and hiding whole panels and copying profile data into its widgets.
 * Start opens the spin wheel when a spin is available, and otherwise the home or play panel
 * according to a stored marker. The panel buttons hide the other panels before showing their own.
 * Widgets do not follow the profile by themselves, so code that changes the data must refresh
 * them. Ad callbacks run later and hold Refs to what they touch.
 */
#include "frontend/MenusHandler.h"

#include "core/Log.h"
#include "frontend/MessagePopup.h"
#include "frontend/SceneNames.h"
#include "platform/ads.h"
#include "platform/facebook.h"
#include "platform/invites.h"
#include "platform/settings_store.h"
#include "platform/visuals.h"
#include "profile/DataManager.h"
#include "progression/SpiningManager.h"

namespace sa {

namespace {
// Unassigned references are skipped, so the handlers also work in a scene that lacks some of the
// panels.
void SetShown(const Ref<GameObject>& object, const bool shown) {
    if (object) object->SetActive(shown);
}
}  // namespace

bool MenusHandler::CanSpinWheel() { return SpiningManager::CanSpinWheel(); }

Task MenusHandler::Start() {
    SetShown(LoginWithAppleButton, false);
    // The seed is the remainder of the clock in milliseconds, at most 999, so it fits in 32 bits.
    Random::InitState(static_cast<std::int32_t>(WallClock::UtcNowMs() % 1000));
    if (messagePopup) messagePopup->Hide();
    SetShown(ShopCoins, true);
    SetShown(Settings, false);
    SetShown(Shop, false);
    SetShown(achivementPanel, false);
    if (CanSpinWheel()) {
        // The wheel comes first; the return-from-match marker waits for the next trip home.
        SetShown(Home, false);
        ShowSignOutForFacebook();
        SetShown(playPanel, false);
        SetShown(spinPanel, true);
    } else {
        ShowSignOutForFacebook();
        SetShown(spinPanel, false);
        ShowHomeOrPlayPanel();
    }
    // Markers start hidden in both branches; HomeButton turns them on if a spin is still available
    // then.
    ShowFreeSpinMarkers(false);
    RefreshProfileBlock();
    const Ref<MenusHandler> self = this;
    // LevelLoader clears this callback when a match starts, so it has to be installed again
    // whenever the menu starts.
    Ads::OnBannerReady() = [self] {
        if (self) self->OnBannerReadyHandler();
    };
    // The callback covers a banner that becomes ready later; this check covers one that was ready
    // before the callback was installed.
    if (Ads::IsBannerReady()) Ads::ShowBanner();
    return {};
}

void MenusHandler::ShowHomeOrPlayPanel() {
    const bool fromMatch = SettingsStore::GetInt(keys::kLoadProgressScene, 0) == 1;
    SetShown(Home, !fromMatch);
    SetShown(playPanel, fromMatch);
    // Deleting the marker and saving at once keeps a later start of the menu from opening the play
    // panel again.
    SettingsStore::DeleteKey(keys::kLoadProgressScene);
    SettingsStore::Save();
}

void MenusHandler::ShowSignOutForFacebook() {
    SetShown(SignOutButton, DataManager::CurrentLoginMethod() == LoginMethod::FACEBOOK);
}

void MenusHandler::ShowFreeSpinMarkers(const bool shown) {
    for (const auto& marker : FreeSpinButtons) SetShown(marker, shown);
}

void MenusHandler::PlayVoice() {
    if (auto* audio = GetComponent<AudioSource>()) audio->PlayOneShot(SnakeVoice, 1.0f);
}

void MenusHandler::RefreshProfileBlock() {
    if (profilePictureImage) {
        // Without a current picture, the sprite already in place stays.
        if (auto picture = DataManager::CurrentProfilePicture()) {
            // The built-in avatar also ships baked, under a name the renderer knows.
            const bool builtIn = picture == DataManager::DefaultAvatarPicture();
            profilePictureImage->sprite =
                Sprite{builtIn ? "ui/avatar/default" : "", picture, UiRect{0.0f, 0.0f, 128.0f, 128.0f}, Vec2{0.0f, 0.0f}};
        }
    }
    // Levels are counted from 0 in the data and from 1 on screen, so level 0 reads "Level 1".
    if (levelTextUI) levelTextUI->SetText("Level " + std::to_string(DataManager::CurrentLevel() + 1));
    if (expBarFillImage) expBarFillImage->SetFillAmount(DataManager::CurrentLevelProgress());
    if (coinsTextUI) coinsTextUI->SetText(std::to_string(DataManager::CurrentCoins()));
    if (eggsTextUI) eggsTextUI->SetText(std::to_string(DataManager::CurrentEggs()));
    SetShown(saveWarning, !SettingsStore::CanKeepChanges());
}

void MenusHandler::HomeButton() {
    SetShown(spinPanel, false);
    SetShown(Settings, false);
    SetShown(Shop, false);
    SetShown(SnakeStorePanel, false);
    SetShown(achivementPanel, false);
    // The marker is still stored if Start opened on the wheel, so leaving the wheel after a match
    // leads to the play panel. It is deleted below, and the next press goes to Home.
    const bool fromMatch = SettingsStore::GetInt(keys::kLoadProgressScene, 0) == 1;
    SetShown(Home, !fromMatch);
    SetShown(playPanel, fromMatch);
    ShowSignOutForFacebook();
    ShowFreeSpinMarkers(CanSpinWheel());
    PlayVoice();
    RefreshProfileBlock();
    SettingsStore::DeleteKey(keys::kLoadProgressScene);
    SettingsStore::Save();
}

void MenusHandler::PlayButton() {
    // The list holds pointers to the members, so the loop copies no Refs. A panel added to the
    // menu must also be added to the lists in the other panel buttons, or it stays open behind
    // them.
    for (const auto* panel : {&spinPanel, &Settings, &Shop, &SnakeStorePanel, &achivementPanel, &Home}) SetShown(*panel, false);
    SetShown(playPanel, true);
    PlayVoice();
}

void MenusHandler::AchivementButton() {
    for (const auto* panel : {&spinPanel, &playPanel, &Settings, &Shop, &SnakeStorePanel, &Home}) SetShown(*panel, false);
    SetShown(achivementPanel, true);
    PlayVoice();
}

void MenusHandler::SnakeStoreButton() {
    for (const auto* panel : {&spinPanel, &playPanel, &Settings, &Shop, &Home, &achivementPanel}) SetShown(*panel, false);
    SetShown(SnakeStorePanel, true);
    PlayVoice();
}

void MenusHandler::ShopButton() {
    for (const auto* panel : {&spinPanel, &Settings, &playPanel, &Home, &SnakeStorePanel, &achivementPanel}) SetShown(*panel, false);
    SetShown(Shop, true);
    CoinsButton();
    PlayVoice();
}

void MenusHandler::CoinsButton() {
    SetShown(ShopCoins, true);
    PlayVoice();
}

void MenusHandler::SettingsButton() {
    for (const auto* panel : {&spinPanel, &Home, &playPanel, &Shop, &SnakeStorePanel, &achivementPanel}) SetShown(*panel, false);
    SetShown(Settings, true);
    PlayVoice();
}

void MenusHandler::SpinButton() {
    for (const auto* panel : {&Settings, &playPanel, &Shop, &SnakeStorePanel, &Home, &achivementPanel}) SetShown(*panel, false);
    ShowFreeSpinMarkers(false);
    SetShown(spinPanel, true);
    if (spiningManager) {
        // The flag is set on every visit to the panel, not just the first. The field refers to an
        // object, so its component is looked up here.
        if (auto* wheel = spiningManager->GetComponent<SpiningManager>()) wheel->coroutineAllowed = true;
    }
    PlayVoice();
}

void MenusHandler::guest() {
    DataManager::SetLoginMethod(LoginMethod::GUEST);
    // The default record must be in place before RefreshProfileBlock, which reads the displayed
    // values from DataManager.
    DataManager::SetLocalPlayerData(PlayerData::DefaultPlayerData());
    SetShown(FBPanel, false);
    SetShown(SignOutButton, false);
    ShowFreeSpinMarkers(CanSpinWheel());
    SetShown(LoginWithFacebookButton, true);
    SetShown(LoginWithAppleButton, false);
    RefreshProfileBlock();
}

void MenusHandler::OnSignOutButtonClickedHandler() {
    // Log out only on an initialised client. The login method is reset and the login panel shown
    // either way, so signing out works even if Facebook did not start.
    if (Facebook::Client().IsInitialized()) Facebook::Client().LogOut();
    DataManager::SetLoginMethod(LoginMethod::NOT_LOGGED_IN);
    SetShown(FBPanel, true);
}

void MenusHandler::OnFreeCoinsButtonClickedHandler() {
    if (!Ads::IsRewardedVideoReady()) return;
    // Capturing the label instead of this lets the reward be paid and saved even if the menu is
    // gone when the video ends; only the label update depends on the label still existing.
    const Ref<Text> coins = coinsTextUI;
    Ads::ShowRewardedVideo([coins] {
        DataManager::AddCoins(100);
        DataManager::SaveLocalPlayerData();
        if (coins) coins->SetText(std::to_string(DataManager::CurrentCoins()));
        log::Warning("### OnFreeCoinsButtonClickedHandler ### Player finished watching rewarded video and earned 100 coins.");
    });
}

void MenusHandler::OnInviteFriendButtonClickedHandler() { Invites::OpenInviteView(); }

void MenusHandler::OnBannerReadyHandler() { Ads::ShowBanner(); }

void MenusHandler::WaitForFrames(const int frames, std::function<void()> onComplete) {
    // Zero or fewer frames runs the callback immediately, before this call returns, so callers
    // must not count on a delay.
    if (frames <= 0) {
        if (onComplete) onComplete();
        return;
    }
    StartTask(WaitForFramesCoroutine(frames, std::move(onComplete)));
}

// Parameters are taken by value because the coroutine outlives the call that started it;
// references could dangle after the first wait.
Task MenusHandler::WaitForFramesCoroutine(int frames, std::function<void()> onComplete) {
    while (frames > 0) {
        co_await EndOfFrame{};
        --frames;
    }
    if (onComplete) onComplete();
}

}  // namespace sa
