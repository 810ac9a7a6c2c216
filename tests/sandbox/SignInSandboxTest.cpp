// The Facebook and Apple stand-ins: initialisation, the log-in dialog's three endings, graph answers
// from the configured profile, shares and requests, the session file across relaunches, and Apple's
// scripted outcomes and credential states delivered from the pump.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>
#include <unistd.h>

#include "core/DeploymentSettings.h"
#include "platform/image.h"
#include "sandbox/AppleSignInSandbox.h"
#include "sandbox/FacebookSandbox.h"

namespace sa::sandbox {
namespace {

using ::testing::ElementsAre;

class FacebookSandboxTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's folder.
        // Tests within one process share the name, so the folder is emptied before each.
        folder = std::filesystem::temp_directory_path() / ("sa_facebook_sandbox_" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    FacebookSandboxSettings Settings(const std::string& extra = "") const {
        // The extra text lands after the last key of [sandbox.facebook] and so belongs to that
        // table: "init_fails = true\n" sets init_fails there. Pass whole lines with keys not
        // already listed, since TOML forbids defining a key twice.
        return FacebookSandboxSettings::From(DeploymentSettings::Parse("[sandbox.facebook]\nid = \"777\"\nfirst_name = \"Robin\"\n"
                                                                       "picture_url = \"http://127.0.0.1:1/pic.png\"\n"
                                                                       "friends = [\"Ann\", \"Bob\"]\n" + extra),
                                             folder);
    }
    // Initialises and answers whether it worked.
    static bool Init(FacebookSandbox& fb) {
        bool done = false;
        fb.Init([&] { done = true; });
        fb.Pump();
        return done && fb.IsInitialized();
    }
    // Takes the button as a member pointer, so one helper serves Continue, Cancel and FailLogin:
    // it opens the dialog, presses, and collects the answer with a single Pump. The client must be
    // initialised, or no dialog opens.
    static FacebookLoginResult LogIn(FacebookSandbox& fb, void (FacebookSandbox::*press)()) {
        // This start value matches none of the endings: a cancel needs cancelled to be true, a
        // success needs an empty error and a failure its own text, so a missing callback shows up.
        FacebookLoginResult got{false, "no answer"};
        fb.LogInWithReadPermissions({"public_profile", "email"}, [&](const FacebookLoginResult& r) { got = r; });
        EXPECT_TRUE(fb.DialogOpen());
        (fb.*press)();
        fb.Pump();
        EXPECT_FALSE(fb.DialogOpen());
        return got;
    }
    static FacebookGraphResult Graph(FacebookSandbox& fb, const std::string& path) {
        FacebookGraphResult got{"no answer", "", nullptr};
        fb.GraphRequest(path, [&](const FacebookGraphResult& r) { got = r; });
        fb.Pump();
        return got;
    }

    std::filesystem::path folder;
};

TEST_F(FacebookSandboxTest, TheDialogEndsInContinueCancelOrFailure) {
    // One client goes through all three endings. Success comes last because it ends the logged-out
    // state that the checks before it expect.
    FacebookSandbox fb(Settings("fail_text = \"Server said no\"\n"));
    ASSERT_TRUE(Init(fb));
    EXPECT_FALSE(fb.IsLoggedIn());
    FacebookLoginResult r = LogIn(fb, &FacebookSandbox::Cancel);
    EXPECT_TRUE(r.cancelled);
    EXPECT_FALSE(fb.IsLoggedIn());
    r = LogIn(fb, &FacebookSandbox::FailLogin);
    EXPECT_FALSE(r.cancelled);
    EXPECT_EQ(r.error, "Server said no");
    EXPECT_FALSE(fb.IsLoggedIn());
    r = LogIn(fb, &FacebookSandbox::Continue);
    EXPECT_FALSE(r.cancelled);
    EXPECT_EQ(r.error, "");
    EXPECT_TRUE(fb.IsLoggedIn());
    EXPECT_THAT(fb.RequestedPermissions(), ElementsAre("public_profile", "email"));
}

TEST_F(FacebookSandboxTest, AScriptedOutcomeEndsTheDialogWithoutAPress) {
    for (const auto& [setting, cancelled, loggedIn] : {std::tuple{"accept", false, true}, std::tuple{"cancel", true, false}}) {
        // Both rounds share the folder. The accept round leaves a stored session, and without this
        // removal the cancel round's client would start logged in and fail its last check. In the
        // first round there is nothing to remove, which std::filesystem::remove reports as false
        // without throwing.
        std::filesystem::remove(folder / "facebook_session.json");
        FacebookSandbox fb(Settings(std::string("login = \"") + setting + "\"\n"));
        ASSERT_TRUE(Init(fb));
        FacebookLoginResult got{false, "no answer"};
        fb.LogInWithReadPermissions({"public_profile"}, [&](const FacebookLoginResult& r) { got = r; });
        // No press method is called here: the login setting alone has to end the dialog within
        // these two pumps.
        fb.Pump();
        fb.Pump();
        EXPECT_EQ(got.cancelled, cancelled) << setting;
        EXPECT_EQ(fb.IsLoggedIn(), loggedIn) << setting;
    }
}

TEST_F(FacebookSandboxTest, AFailedInitialisationRefusesTheLogIn) {
    FacebookSandbox fb(Settings("init_fails = true\n"));
    EXPECT_FALSE(Init(fb));
    // The error starts empty, so the last check passes only if the callback ran and carried a
    // reason.
    FacebookLoginResult got{};
    fb.LogInWithReadPermissions({"public_profile"}, [&](const FacebookLoginResult& r) { got = r; });
    fb.Pump();
    EXPECT_FALSE(fb.DialogOpen());
    EXPECT_FALSE(got.error.empty());
}

TEST_F(FacebookSandboxTest, GraphRequestsAreAnsweredFromTheProfile) {
    FacebookSandbox fb(Settings());
    ASSERT_TRUE(Init(fb));
    EXPECT_EQ(Graph(fb, "me?fields=first_name").error, "The player is not logged in");
    LogIn(fb, &FacebookSandbox::Continue);

    const auto me = nlohmann::json::parse(Graph(fb, "me?fields=id,first_name,picture.type(square).width(128).height(128)").rawResult);
    EXPECT_EQ(me["id"], "777");
    EXPECT_EQ(me["first_name"], "Robin");
    EXPECT_EQ(me["picture"]["data"]["url"], "http://127.0.0.1:1/pic.png");
    // The path works with or without the leading slash, and comparing the whole object shows that
    // fields not asked for, such as id, are left out.
    EXPECT_EQ(nlohmann::json::parse(Graph(fb, "/me?fields=first_name").rawResult), (nlohmann::json{{"first_name", "Robin"}}));
    const auto friends = nlohmann::json::parse(Graph(fb, "/me/friends").rawResult);
    ASSERT_EQ(friends["data"].size(), 2u);
    EXPECT_EQ(friends["data"][0]["name"], "Ann");
    EXPECT_EQ(friends["data"][1]["name"], "Bob");
    const auto picture = Graph(fb, "/me/picture?type=square&height=128&width=128");
    ASSERT_NE(picture.texture, nullptr);
    EXPECT_EQ(picture.texture->Width(), 128);
    EXPECT_FALSE(Graph(fb, "me?fields=password").error.empty());
    EXPECT_FALSE(Graph(fb, "/app/secrets").error.empty());
}

TEST_F(FacebookSandboxTest, AnEmptyFriendsListAnswersAnEmptyList) {
    FacebookSandbox fb(FacebookSandboxSettings::From(DeploymentSettings::Parse(""), folder));
    ASSERT_TRUE(Init(fb));
    LogIn(fb, &FacebookSandbox::Continue);
    EXPECT_TRUE(nlohmann::json::parse(Graph(fb, "/me/friends").rawResult)["data"].empty());
}

TEST_F(FacebookSandboxTest, TheLogInSurvivesARelaunchUntilLogOut) {
    {
        // This client is destroyed at the end of the block, so only the file in the folder can
        // carry the log-in to the next one.
        FacebookSandbox fb(Settings());
        ASSERT_TRUE(Init(fb));
        LogIn(fb, &FacebookSandbox::Continue);
    }
    {
        FacebookSandbox relaunched(Settings());
        EXPECT_FALSE(relaunched.IsLoggedIn());  // known only once initialised
        ASSERT_TRUE(Init(relaunched));
        EXPECT_TRUE(relaunched.IsLoggedIn());
        const std::string stored = [&] {
            std::ifstream in(folder / "facebook_session.json");
            return std::string(std::istreambuf_iterator<char>(in), {});
        }();
        EXPECT_EQ(stored.find("token"), std::string::npos);
        relaunched.LogOut();
    }
    // Logging out has to change what is stored, not just the client's own flag: a third client on
    // the same folder must come up logged out.
    FacebookSandbox again(Settings());
    ASSERT_TRUE(Init(again));
    EXPECT_FALSE(again.IsLoggedIn());

    // A damaged session file counts as logged out.
    std::ofstream(folder / "facebook_session.json") << "{not json";
    FacebookSandbox damaged(Settings());
    ASSERT_TRUE(Init(damaged));
    EXPECT_FALSE(damaged.IsLoggedIn());
}

TEST_F(FacebookSandboxTest, TheHideGameHandlerCoversTheDialog) {
    FacebookSandbox fb(Settings());
    std::vector<bool> shown;
    fb.InitWithHideGame([] {}, [&](const bool s) { shown.push_back(s); });
    fb.Pump();
    LogIn(fb, &FacebookSandbox::Cancel);
    // False arrives when the dialog covers the game and true when it is gone. The exact match also
    // means that initialising alone reports nothing.
    EXPECT_THAT(shown, ElementsAre(false, true));
}

TEST_F(FacebookSandboxTest, SharesAndAppRequestsAreRecorded) {
    FacebookSandbox fb(Settings());
    ASSERT_TRUE(Init(fb));
    fb.ShareLink({"https://example.invalid/page", "Check my page:", "nice games", "https://example.invalid/logo.png"});
    fb.AppRequest({"Hey! Come and play this awesome game!", "Snake game", "", {}, {}, {}, 0});
    ASSERT_EQ(fb.shares().size(), 1u);
    EXPECT_EQ(fb.shares()[0].contentTitle, "Check my page:");
    ASSERT_EQ(fb.appRequests().size(), 1u);
    EXPECT_EQ(fb.appRequests()[0].title, "Snake game");
    fb.ActivateApp();
    EXPECT_EQ(fb.activations(), 1);
}

// ---- Apple ------------------------------------------------------------------------------------

TEST(AppleSandbox, NotSupportedByDefaultAndSettable) {
    // Platform support and the installed client are global to the process, so the test sets them
    // at the start and clears them again at the end.
    Apple::Install(nullptr, false);
    EXPECT_FALSE(Apple::IsCurrentPlatformSupported());
    EXPECT_EQ(Apple::CreateClient(), nullptr);
    const auto state = AppleSandboxState::From(DeploymentSettings::Parse(""));
    AppleSignInSandbox::Install(state, false);
    EXPECT_FALSE(Apple::IsCurrentPlatformSupported());
    Apple::SetPlatformSupported(true);
    EXPECT_TRUE(Apple::IsCurrentPlatformSupported());
    EXPECT_NE(Apple::CreateClient(), nullptr);
    Apple::Install(nullptr, false);
}

TEST(AppleSandbox, ScriptedOutcomesArriveFromThePumpInOrder) {
    const auto state = AppleSandboxState::From(DeploymentSettings::Parse("[sandbox.apple]\nuser = \"u.1\"\nemail = \"a@b.example\"\ngiven_name = \"Kim\"\n"));
    state->script.push_back(AppleOutcome::SuccessWithoutCredential());
    state->script.push_back(AppleOutcome::Failure({1001, "canceled", "The user canceled."}));
    AppleSignInSandbox client(state);
    std::vector<std::string> got;
    const auto onSuccess = [&](const AppleIdCredential* c) {
        got.push_back(c ? "credential " + c->user + " " + c->email.value_or("-") + " " + c->fullName->givenName.value_or("-") : "no credential");
    };
    const auto onError = [&](const AppleError& e) { got.push_back("error " + std::to_string(e.code) + " " + e.localizedFailureReason); };
    // Three log-ins meet a script of two: the first two take the scripted outcomes in order, and
    // the third falls back to the configured profile.
    for (int i = 0; i < 3; ++i) client.LoginWithAppleId({true, true, "", ""}, onSuccess, onError);
    EXPECT_TRUE(got.empty());  // nothing before the pump
    client.Update();
    EXPECT_THAT(got, ElementsAre("no credential", "error 1001 canceled", "credential u.1 a@b.example Kim"));
    ASSERT_EQ(state->logins.size(), 3u);
    EXPECT_TRUE(state->logins[0].requestFullName && state->logins[0].requestEmail);
    EXPECT_TRUE(state->logins[0].nonce.empty());
}

TEST(AppleSandbox, CredentialStatesPerUserAndAQueryError) {
    const auto state = AppleSandboxState::From(DeploymentSettings::Parse("[sandbox.apple]\nuser = \"u.1\"\n"));
    // u.1 is the configured user, u.2 gets its state here and "nobody" appears in neither place;
    // only u.1 is expected to be authorised.
    state->states["u.2"] = AppleCredentialState::Revoked;
    AppleSignInSandbox client(state);
    std::vector<std::string> got;
    const auto ask = [&](const std::string& user) {
        client.GetCredentialState(
            user, [&](const AppleCredentialState s) { got.push_back(user + (s == AppleCredentialState::Authorized ? " authorised" : " not")); },
            [&](const AppleError&) { got.push_back(user + " error"); });
    };
    ask("u.1");
    ask("u.2");
    ask("nobody");
    // Set after three queries but before Update. Only the fourth is expected to report the error,
    // so a query's outcome is settled when it is asked, not when Update delivers it.
    state->stateError = AppleError{-1, "offline", "No network."};
    ask("u.1");
    client.Update();
    EXPECT_THAT(got, ElementsAre("u.1 authorised", "u.2 not", "nobody not", "u.1 error"));
}

}  // namespace
}  // namespace sa::sandbox
