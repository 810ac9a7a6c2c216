/*
 * Plays launches and scene changes from start to finish with scripted advert and Facebook backends
 * in place of real ones. A test sets the stored login, calls Launch to go through scene 0 into the
 * main menu, then works the menu's handlers and checks the profile, the log and what the backends
 * were asked. The backends sit in static slots of Ads and Facebook, so they must be installed
 * before the launch and are removed in TearDown. Tests keep raw pointers to them, valid only while
 * they stay installed.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "../progression/ProfileFixture.h"
#include "content/FrontendScenes.h"
#include "core/Log.h"
#include "frontend/LevelLoader.h"
#include "frontend/LoadingScreen.h"
#include "frontend/MenusHandler.h"
#include "platform/ads.h"
#include "platform/facebook.h"
#include "platform/ui.h"

namespace sa::test {
namespace {

// Adverts that are ready at once and report each show; the video's end is played by the test.
class ScriptedAds : public AdsBackend {
public:
    bool IsRewardedVideoReady() override { return videoReady; }
    // Keeps the callback instead of running it, so a test can check the state while the video
    // plays and then end it by calling pending.
    void ShowRewardedVideo(std::function<void()> onFinished) override { pending = std::move(onFinished); }
    bool IsBannerReady() override { return true; }
    void ShowBanner() override { ++bannersShown; }
    void HideBanner() override { ++bannersHidden; }
    bool videoReady = true;
    // Empty means that no video was asked for since the test last cleared it.
    std::function<void()> pending;
    int bannersShown = 0, bannersHidden = 0;
};

// A Facebook client that is initialised and still logged in, answering the profile request.
class LoggedInFacebook : public FacebookBackend {
public:
    bool IsInitialized() const override { return true; }
    bool IsLoggedIn() const override { return true; }
    // Answers inside the call, so the profile is handled before GraphRequest returns and no frames
    // are needed for the reply.
    void GraphRequest(const std::string& path, std::function<void(const FacebookGraphResult&)> onResult) override {
        requests.push_back(path);
        onResult({{}, R"({"id":"1234","first_name":"Ada","picture":{"data":{"url":"http://127.0.0.1/ada.png"}}})"});
    }
    std::vector<std::string> requests;
};

// Searches the latest 200 log lines for part of a line; anything older is not found.
bool Logged(const std::string& text) {
    const auto lines = log::Recent(200);
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

class SceneFlow : public ProfileFixture {
protected:
    void SetUp() override {
        ProfileFixture::SetUp();
        content::RegisterFrontendScenes();
        auto ads = std::make_unique<ScriptedAds>();
        // The pointer is taken before the move, after which Ads owns the object.
        adsDouble = ads.get();
        Ads::Install(std::move(ads));
    }
    void TearDown() override {
        Ads::Install(nullptr);
        Facebook::Install(nullptr);
        // The banner callback is static as well and would otherwise outlive the test that set it.
        Ads::OnBannerReady() = nullptr;
        ProfileFixture::TearDown();
    }
    // A failed assertion here leaves only this function; the calling test carries on.
    void Launch() {
        SceneManager::LoadScene(0);
        Run(2.1);
        FrameLoop::RunFrames(2);
        ASSERT_EQ(SceneManager::GetActiveScene().name(), "MainMenu");
    }
    // Looked up on each call, because loading the menu scene again builds a new handler.
    static MenusHandler& Menu() { return *GameObject::Find("MenusHandler")->GetComponent<MenusHandler>(); }
    // Counts the parents' flags as well. A path that does not exist also gives false, so a
    // negative check cannot tell a hidden object from an absent one.
    static bool Active(const char* path) {
        const auto found = UiQuery::FindByPath(path, true);
        return !found.empty() && found.front()->activeInHierarchy();
    }
    ScriptedAds* adsDouble = nullptr;
};

TEST_F(SceneFlow, AFacebookPlayerWhoseClientCannotStartIsSignedOutOnArrival) {
    // No Facebook backend is installed in this test, so the stored login cannot be resumed and has
    // to be dropped.
    DataManager::SetLoginMethod(LoginMethod::FACEBOOK);
    Launch();
    EXPECT_TRUE(Logged("!!! ERROR !!! Failed to Initialize the Facebook SDK!"));
    EXPECT_TRUE(Logged("Couldn't initialize"));
    EXPECT_EQ(DataManager::CurrentLoginMethod(), LoginMethod::NOT_LOGGED_IN);
    EXPECT_TRUE(Active("MenuCanvas/FBPanel"));
    EXPECT_FALSE(LoadingScreen::IsShown());
}

TEST_F(SceneFlow, AFacebookPlayerStillLoggedInReachesTheMenuWithoutSigningIn) {
    auto facebook = std::make_unique<LoggedInFacebook>();
    LoggedInFacebook* client = facebook.get();
    Facebook::Install(std::move(facebook));
    DataManager::SetLoginMethod(LoginMethod::FACEBOOK);
    Launch();
    ASSERT_EQ(client->requests.size(), 1u);
    EXPECT_EQ(client->requests[0], "me?fields=id,first_name,picture.type(square).width(128).height(128)");
    EXPECT_EQ(DataManager::CurrentLoginMethod(), LoginMethod::FACEBOOK);
    EXPECT_EQ(DataManager::CurrentPlayerData()->displayName, "Ada");
    EXPECT_EQ(DataManager::CurrentPlayerData()->profilePictureUrl, "http://127.0.0.1/ada.png");
    EXPECT_FALSE(Active("MenuCanvas/FBPanel"));
    EXPECT_TRUE(Active("MenuCanvas/SignOutButton")) << "the sign-out control shows for Facebook";
    EXPECT_FALSE(LoadingScreen::IsShown());

    // Back from a match: no second sign-in.
    SettingsStore::SetInt("load_progress_scene", 1);
    // Loads the menu directly, without scene 0. The request count must stay at one.
    SceneManager::LoadScene("MainMenu");
    FrameLoop::RunFrames(2);
    EXPECT_EQ(client->requests.size(), 1u);
    EXPECT_TRUE(Active("MenuCanvas/SignOutButton"));

    Menu().OnSignOutButtonClickedHandler();
    EXPECT_EQ(DataManager::CurrentLoginMethod(), LoginMethod::NOT_LOGGED_IN);
    EXPECT_TRUE(Active("MenuCanvas/FBPanel"));
}

TEST_F(SceneFlow, AWatchedVideoPaysExactlyAHundredCoinsAndASkippedOneNothing) {
    Launch();
    Menu().guest();
    DataManager::SetLoginMethod(LoginMethod::APPLE);  // signed in, so the payment is stored
    EXPECT_EQ(adsDouble->bannersShown, 1) << "a ready banner shows on arrival";
    Menu().OnFreeCoinsButtonClickedHandler();
    ASSERT_TRUE(adsDouble->pending);
    // Starting the video pays nothing; the coins come with its end.
    EXPECT_EQ(DataManager::CurrentCoins(), 0);
    adsDouble->pending();
    EXPECT_EQ(DataManager::CurrentCoins(), 100);
    EXPECT_EQ(UiQuery::FindByPath("MenuCanvas/Wallet/Coins", true).front()->GetComponent<Text>()->text(), "100");
    EXPECT_NE(SettingsStore::GetString("player_data").find("\"coins\":100"), std::string::npos);
    EXPECT_TRUE(Logged("### OnFreeCoinsButtonClickedHandler ### Player finished watching rewarded video and earned 100 coins."));
    // Cleared so that the last check can detect a new request. With no video ready the handler
    // must not ask for one.
    adsDouble->pending = nullptr;
    adsDouble->videoReady = false;
    Menu().OnFreeCoinsButtonClickedHandler();
    EXPECT_FALSE(adsDouble->pending);
}

TEST_F(SceneFlow, ThePlayControlHidesTheBannerAndHoldsTheMatchBackHalfASecondAfterLoading) {
    content::RegisterMatchScene([] { GameObject::Create("MatchRoot"); });
    Launch();
    Menu().guest();
    const int shownBefore = adsDouble->bannersShown;
    GameObject::Find("MenusHandler")->GetComponent<LevelLoader>()->OnPlayButtonClickedHandler();
    EXPECT_EQ(adsDouble->bannersHidden, 1);
    EXPECT_FALSE(Ads::OnBannerReady()) << "a banner ready during the load must not show";
    EXPECT_TRUE(LoadingScreen::IsShown());
    EXPECT_EQ(SettingsStore::GetString("display_name"), DataManager::CurrentPlayerData()->displayName);
    // 0.45 seconds is just under the half-second hold. The further 0.2 brings the total to 0.65,
    // past it.
    Run(0.45);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "MainMenu") << "held back for half a second at 90%";
    EXPECT_TRUE(Logged("### LOADING GAME SCENE ### Progress: 90%"));
    Run(0.2);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "GameScene222");
    EXPECT_TRUE(LoadingScreen::IsShown()) << "the match takes the overlay down once the local snake is ready";
    EXPECT_EQ(adsDouble->bannersShown, shownBefore);
}

}  // namespace
}  // namespace sa::test
