// The sign-in component's Apple paths and social actions, on the sandbox clients: what reaches the
// player record and the menu's panels, and what the Facebook client is asked to do.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/DeploymentSettings.h"
#include "platform/engine.h"
#include "platform/facebook.h"
#include "platform/settings_store.h"
#include "profile/DataManager.h"
#include "sandbox/AppleSignInSandbox.h"
#include "sandbox/FacebookSandbox.h"
#include "signin/FacebookScript.h"

namespace sa {
namespace {

using sandbox::AppleOutcome;

// Every test starts with a fresh engine, a DataManager, one FacebookScript and both sandbox
// clients built from the same settings text. A test calls the script, runs frames so that answers
// can arrive, then looks at the static DataManager state, the settings store, the panels and the
// sandbox's own records.
class FacebookScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        Time::UseFixedStep(0.02);
        // The store is static, so without this a login kept under a key such as apple_data could
        // carry over from an earlier test and break the signed-out start that the tests rely on.
        SettingsStore::Close();
        SettingsStore::DeleteAll();
        Application::SetPersistentDataPath(std::filesystem::temp_directory_path() / "sa_facebook_script_tests");
        // DataManager gets a frame of its own before the script exists, so its start-up work comes
        // ahead of the component that reports logins to it.
        GameObject::Create("DataManager").AddComponent<DataManager>();
        FrameLoop::RunFrames(1);
        const auto settings = DeploymentSettings::Parse(
            "[sandbox.apple]\nuser = \"001.apple.user\"\nemail = \"kim@relay.example\"\ngiven_name = \"Kim\"\n"
            "[sandbox.facebook]\nfriends = [\"Sam\", \"Robin\"]\nlogin = \"accept\"\n"
            "[facebook.share]\ncontent_url = \"https://page.example/sa\"\npicture_url = \"https://page.example/logo.png\"\n");
        apple = sandbox::AppleSandboxState::From(settings);
        sandbox::AppleSignInSandbox::Install(apple, true);
        auto fb = std::make_unique<sandbox::FacebookSandbox>(sandbox::FacebookSandboxSettings::From(settings, {}));
        // The raw pointer has to be taken before the move below hands ownership to
        // Facebook::Install. The tests need it to pump answers and read recorded requests, and it
        // must not be used once TearDown has installed null.
        facebook = fb.get();
        Facebook::Install(std::move(fb));
        FacebookScript::UseSettings(settings);
        GameObject& go = GameObject::Create("FacebookScript");
        panel = &GameObject::Create("FBPanel");
        signOut = &GameObject::Create("SignOutButton");
        script = &go.AddComponent<FacebookScript>();
        // The panel, the button and the text are wired after AddComponent but before the frame
        // that ends SetUp, so they are in place when the script runs its first frame.
        script->faceLoginPanel = panel;
        script->signOutButton = signOut;
        script->FriendsText = &GameObject::Create("Friends").AddComponent<Text>();
        FrameLoop::RunFrames(1);
    }
    void TearDown() override {
        // Both clients are installed statically, so they are taken out here; otherwise this test's
        // sandboxes would still be installed when the next one starts.
        Apple::Install(nullptr, false);
        Facebook::Install(nullptr);
        Engine::Reset();
        SettingsStore::DeleteAll();
    }

    std::shared_ptr<sandbox::AppleSandboxState> apple;
    sandbox::FacebookSandbox* facebook = nullptr;
    Ref<GameObject> panel, signOut;
    Ref<FacebookScript> script;

    // Frames with the Facebook stand-in's answers delivered between them (the overlay does it in the game).
    void Frames(const int n) const {
        for (int i = 0; i < n; ++i) {
            // Pumping comes before the frame, so an answer delivered in a round can be handled by
            // the components in that same round.
            facebook->Pump();
            FrameLoop::RunFrames(1);
        }
    }
};

TEST_F(FacebookScriptTest, AppleLoginThroughTheComponentSignsInWithTheEmailAsAppleId) {
    ASSERT_TRUE(panel->activeSelf()) << "a fresh launch arrives signed out";
    script->AppleLogin();
    FrameLoop::RunFrames(3);
    EXPECT_TRUE(script->HasAppleClient());
    EXPECT_EQ(DataManager::CurrentLoginMethod(), LoginMethod::APPLE);
    // The e-mail becomes the appleId. The user id 001.apple.user appears only in the stored
    // apple_data, and it is also the key under which the sandbox looks up the credential state
    // further down.
    EXPECT_EQ(DataManager::CurrentPlayerData()->appleId, "kim@relay.example");
    EXPECT_EQ(DataManager::CurrentPlayerData()->displayName, "Kim");
    EXPECT_EQ(SettingsStore::GetString("apple_data", ""),
              R"({"User":"001.apple.user","Email":"kim@relay.example","GivenName":"Kim"})");
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_FALSE(signOut->activeSelf()) << "no sign-out control for Apple";

    // The quick login after a revoked credential signs out and forgets the stored details.
    apple->states["001.apple.user"] = AppleCredentialState::Revoked;
    script->AppleQuickLogin();
    FrameLoop::RunFrames(3);
    EXPECT_EQ(DataManager::CurrentLoginMethod(), LoginMethod::NOT_LOGGED_IN);
    EXPECT_FALSE(SettingsStore::HasKey("apple_data"));
    // The successful login had hidden the panel, so seeing it again shows that the sign-out
    // reached the menu as well as the player record.
    EXPECT_TRUE(panel->activeSelf());
}

TEST_F(FacebookScriptTest, AnAppleErrorSignsOutAndAnUnsupportedPlatformDoesNothing) {
    // A queued outcome takes the place of the normal answer, which would sign Kim in from the
    // settings as in the test above.
    apple->script.push_back(AppleOutcome::Failure({1001, "Cancelled", "The user cancelled"}));
    script->AppleLogin();
    FrameLoop::RunFrames(3);
    EXPECT_EQ(DataManager::CurrentLoginMethod(), LoginMethod::NOT_LOGGED_IN);
    EXPECT_TRUE(panel->activeSelf());

    Apple::SetPlatformSupported(false);
    GameObject& other = GameObject::Create("Other");
    FacebookScript& unsupported = other.AddComponent<FacebookScript>();
    // The panel is hidden by hand first. Signing out shows it, as the failed login above did, so a
    // panel that stays hidden proves that the unsupported path never got as far as a sign-out.
    panel->SetActive(false);
    unsupported.faceLoginPanel = panel;
    unsupported.AppleLogin();
    FrameLoop::RunFrames(3);
    EXPECT_FALSE(unsupported.HasAppleClient());
    EXPECT_FALSE(panel->activeSelf()) << "an unsupported platform ends without touching the menus";
}

TEST_F(FacebookScriptTest, SocialActionsUseTheConfiguredLinksAndJoinFriendsWithoutSeparator) {
    script->FBlogin();
    Frames(4);
    // This is an assertion because the share, the request and the friends list below are meant to
    // be made by a logged-in Facebook player.
    ASSERT_EQ(DataManager::CurrentLoginMethod(), LoginMethod::FACEBOOK);
    script->FacebookShare();
    script->FacebookGameRequest();
    script->GetFriendsPlayingThisGame();
    Frames(2);
    ASSERT_EQ(facebook->shares().size(), 1u);
    EXPECT_EQ(facebook->shares()[0].contentUrl, "https://page.example/sa");
    EXPECT_EQ(facebook->shares()[0].photoUrl, "https://page.example/logo.png");
    // The two links come from the settings text in SetUp, but this title and the request's message
    // and title are not in it, so they are the component's own fixed texts.
    EXPECT_EQ(facebook->shares()[0].contentTitle, "Check my page:");
    ASSERT_EQ(facebook->appRequests().size(), 1u);
    EXPECT_EQ(facebook->appRequests()[0].message, "Hey! Come and play this awesome game!");
    EXPECT_EQ(facebook->appRequests()[0].title, "Snake game");
    EXPECT_EQ(script->FriendsText->text(), "SamRobin");

    script->FacebookLogout();
    // No frame runs after the logout, so both the client and the player record must change within
    // the call itself.
    EXPECT_FALSE(facebook->IsLoggedIn());
    EXPECT_EQ(DataManager::CurrentLoginMethod(), LoginMethod::NOT_LOGGED_IN);
}

}  // namespace
}  // namespace sa
