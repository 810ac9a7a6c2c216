// The Apple sign-in paths with scripted outcomes of the sandbox client: login with and without a
// credential, errors, the quick login from "apple_data", revoked credentials, and an unsupported
// platform. A live player data store records what each path writes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "core/DeploymentSettings.h"
#include "core/Log.h"
#include "platform/engine.h"
#include "platform/settings_store.h"
#include "profile/DataManager.h"
#include "sandbox/AppleSignInSandbox.h"
#include "signin/AppleSignInFlow.h"

namespace sa {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using sandbox::AppleOutcome;

// Engine, settings store and Apple client are global, so each test starts by resetting them and
// installing its own. The sandbox state is shared with the installed client: a test queues
// outcomes in its script beforehand and reads the recorded logins afterwards. With nothing queued,
// the sandbox answers with the user configured in SetUp.
class AppleSignInFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        // A fixed step keeps frame times independent of the speed of the machine.
        Time::UseFixedStep(0.02);
        SettingsStore::Close();
        SettingsStore::DeleteAll();
        Application::SetPersistentDataPath(std::filesystem::temp_directory_path() / "sa_apple_flow_tests");
        GameObject::Create("DataManager").AddComponent<DataManager>();
        FrameLoop::RunFrames(1);
        state = sandbox::AppleSandboxState::From(DeploymentSettings::Parse(
            "[sandbox.apple]\nuser = \"001.apple.user\"\nemail = \"kim@relay.example\"\ngiven_name = \"Kim\"\n"));
        sandbox::AppleSignInSandbox::Install(state, true);
        flow = std::make_unique<AppleSignInFlow>();
        // Both callbacks write to one list, so a test sees which came, how often and in what
        // order.
        flow->OnSignedIn = [this] { outcomes.push_back("signed in"); };
        flow->OnSignInFailed = [this] { outcomes.push_back("failed"); };
    }
    void TearDown() override {
        // The flow goes first, while the client and the engine it works with are still there.
        flow.reset();
        Apple::Install(nullptr, false);
        Engine::Reset();
        SettingsStore::DeleteAll();
    }
    // Logs written while `action` runs and the flow is pumped once.
    std::vector<std::string> Run(const std::function<void()>& action) {
        // The log is shared and may still hold lines from SetUp or an earlier run; the mark shows
        // where this run begins.
        log::Info("--- apple mark ---");
        action();
        // Both updates come before the log is read, so what a callback writes during either of
        // them is included.
        flow->Update();
        flow->Update();
        std::vector<std::string> lines;
        for (const std::string& line : log::Recent(64)) {
            // Meeting the mark throws away all that was gathered so far, the mark included. It is
            // compared by its ending because a log line starts with its level. As just 64 lines
            // are fetched, a run that writes more would lose its earliest ones.
            if (line.ends_with("--- apple mark ---")) lines.clear();
            else lines.push_back(line);
        }
        return lines;
    }

    std::shared_ptr<sandbox::AppleSandboxState> state;
    std::unique_ptr<AppleSignInFlow> flow;
    std::vector<std::string> outcomes;
};

TEST_F(AppleSignInFlowTest, ALoginWithACredentialStoresAppleDataAndSignsIn) {
    const auto lines = Run([&] { flow->AppleLogin(); });
    EXPECT_THAT(outcomes, ElementsAre("signed in"));
    // The entry is compared as text, so the order of the fields and the lack of spaces count as
    // well.
    EXPECT_EQ(SettingsStore::GetString("apple_data"), R"({"User":"001.apple.user","Email":"kim@relay.example","GivenName":"Kim"})");
    EXPECT_EQ(DataManager::CurrentLoginMethod(), LoginMethod::APPLE);
    EXPECT_EQ(DataManager::CurrentPlayerData()->appleId, "kim@relay.example");  // the e-mail, not the user id
    EXPECT_EQ(DataManager::CurrentPlayerData()->displayName, "Kim");
    // The complete list in order: one extra or missing log line fails the test.
    EXPECT_THAT(lines, ElementsAre("[warning] ### AppleLogin ###", "[warning] ### LoginWithAppleId ###",
                                   "[warning] ### appleIdCredential != null ###",
                                   R"([warning] ### AppleAuthCallback ### User data: {"User":"001.apple.user","Email":"kim@relay.example","GivenName":"Kim"})"));
    // An ASSERT, because the next lines index the first login.
    ASSERT_EQ(state->logins.size(), 1u);
    EXPECT_TRUE(state->logins[0].requestFullName && state->logins[0].requestEmail);
    EXPECT_TRUE(state->logins[0].nonce.empty() && state->logins[0].state.empty());

    // With the client already made, the success path first says whose credentials came.
    const auto again = Run([&] { flow->AppleLogin(); });
    // The second line is meant, after the one that announces the login. at() throws if the run
    // wrote less, instead of reading past the end.
    EXPECT_EQ(again.at(1), "[warning] ### Login complete ### USER credentials (string): 001.apple.user");
}

TEST_F(AppleSignInFlowTest, MissingValuesAreStoredAsNull) {
    state->script.push_back(AppleOutcome::Success(AppleIdCredential{"u.2", std::nullopt, std::nullopt}));
    Run([&] { flow->AppleLogin(); });
    // A value that did not come is written as an explicit null; the key stays and no empty string
    // takes its place.
    EXPECT_EQ(SettingsStore::GetString("apple_data"), R"({"User":"u.2","Email":null,"GivenName":null})");
    EXPECT_THAT(outcomes, ElementsAre("signed in"));
}

TEST_F(AppleSignInFlowTest, AnErrorOrNoCredentialFailsTheSignIn) {
    // The log line is built from the three parts in order, as "code - second / third".
    state->script.push_back(AppleOutcome::Failure({1001, "Cancelled", "The user cancelled the sign-in."}));
    auto lines = Run([&] { flow->AppleLogin(); });
    EXPECT_THAT(lines, Contains("[error] ### Sign In With Apple Error ### 1001 - Cancelled / The user cancelled the sign-in."));
    EXPECT_THAT(lines, Contains("[warning] ### AppleAuthCallback ### User data: null"));
    EXPECT_THAT(lines, Contains("[error] !!! AuthCallBack ERROR !!!"));
    // A login uses up its scripted outcome, so this one answers the second login and not the
    // first.
    state->script.push_back(AppleOutcome::SuccessWithoutCredential());
    lines = Run([&] { flow->AppleLogin(); });
    EXPECT_THAT(lines, Contains("[warning] ### appleIdCredential is null!!! ###"));
    // The list is not cleared between the two logins, so this is one failure for each and no
    // success.
    EXPECT_THAT(outcomes, ElementsAre("failed", "failed"));
    EXPECT_FALSE(SettingsStore::HasKey("apple_data"));
    EXPECT_NE(DataManager::CurrentLoginMethod(), LoginMethod::APPLE);
}

TEST_F(AppleSignInFlowTest, WithoutPlatformSupportTheLoginEndsSilently) {
    // Unsupported is not treated as a failure: neither callback runs and no client is made, so a
    // caller waiting for one of them would wait on.
    Apple::SetPlatformSupported(false);
    const auto lines = Run([&] { flow->AppleLogin(); });
    EXPECT_TRUE(lines.empty());
    EXPECT_TRUE(outcomes.empty());
    EXPECT_FALSE(flow->HasClient());
    // Starts as true so that only a real call with false can change it. No update runs in between,
    // so the answer has to come during the call itself.
    bool reported = true;
    flow->InitAppleSignIn([&](const bool ok) { reported = ok; });
    EXPECT_FALSE(reported);
}

TEST_F(AppleSignInFlowTest, TheQuickLoginUsesTheStoredDetails) {
    // One stored entry and the state reported for its user, with what must follow: the callback,
    // whether the entry survives, and one log line that tells the reason.
    struct Case {
        const char* name;
        std::string stored;
        AppleCredentialState credentialState;
        bool stateQueryFails;
        const char* outcome;
        bool keptAfter;
        const char* line;
    };
    // E-mail and name differ from those the sandbox is set up with, so the player data shows which
    // source was used.
    const std::string stored = R"({"User":"001.apple.user","Email":"old@relay.example","GivenName":"Old"})";
    // A revoked or unknown user loses the stored entry, and so does one whose state cannot be
    // queried. A damaged entry fails the sign-in but stays in the store.
    const std::vector<Case> cases = {
        {"authorised", stored, AppleCredentialState::Authorized, false, "signed in", true, "[warning] ### appleIdCredential != null ###"},
        {"revoked", stored, AppleCredentialState::Revoked, false, "failed", false,
         "[error] ### Sign In With Apple Error ### User credentials not valid (revoked or not found)!"},
        {"not found", stored, AppleCredentialState::NotFound, false, "failed", false,
         "[error] ### Sign In With Apple Error ### User credentials not valid (revoked or not found)!"},
        {"state query error", stored, AppleCredentialState::Authorized, true, "failed", false,
         "[error] ### Sign In With Apple Error ### User credentials not valid (revoked or not found)!"},
        {"nothing stored", "", AppleCredentialState::Authorized, false, "failed", false, "[warning] ### AppleAuthCallback ### User data: null"},
        {"damaged entry", "{oops", AppleCredentialState::Authorized, false, "failed", true, "[warning] ### AppleAuthCallback ### User data: null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture lives through all cases, so the list has to be emptied for each one.
        outcomes.clear();
        // Empty text stands for no entry at all, so the key is removed and not set to an empty
        // string.
        if (c.stored.empty()) SettingsStore::DeleteKey("apple_data");
        else SettingsStore::SetString("apple_data", c.stored);
        // Set on each pass, since the state of the previous case would otherwise still apply.
        state->states["001.apple.user"] = c.credentialState;
        if (c.stateQueryFails) state->stateError = AppleError{-1, "offline", "No network"};
        const int quickBefore = state->quickLogins;
        const auto lines = Run([&] { flow->AppleQuickLogin(); });
        EXPECT_THAT(outcomes, ElementsAre(c.outcome));
        EXPECT_THAT(lines, Contains(c.line));
        EXPECT_EQ(SettingsStore::HasKey("apple_data"), c.keptAfter);
        // The counter runs on over the cases, so only its growth matters: 1 for the authorised
        // case and 0 for the others, which must fail before a quick login is sent.
        EXPECT_EQ(state->quickLogins - quickBefore, std::string(c.outcome) == "signed in" ? 1 : 0);
    }
    // The authorised case signed in with the stored details, not a new credential's.
    SettingsStore::SetString("apple_data", stored);
    state->states["001.apple.user"] = AppleCredentialState::Authorized;
    Run([&] { flow->AppleQuickLogin(); });
    EXPECT_EQ(DataManager::CurrentPlayerData()->appleId, "old@relay.example");
    EXPECT_EQ(DataManager::CurrentPlayerData()->displayName, "Old");
}

// Here the stored entry is good and the failure comes from the quick login itself. The scripted
// error in the log proves that the flow got past the credential check, and that quick logins draw
// on the same script as full ones.
TEST_F(AppleSignInFlowTest, AQuickLoginErrorFailsTheSignIn) {
    SettingsStore::SetString("apple_data", R"({"User":"001.apple.user","Email":"e","GivenName":"G"})");
    state->script.push_back(AppleOutcome::Failure({1004, "Failed", "Not handled."}));
    const auto lines = Run([&] { flow->AppleQuickLogin(); });
    EXPECT_THAT(lines, Contains("[error] ### Sign In With Apple Error ### 1004 - Failed / Not handled."));
    EXPECT_THAT(outcomes, ElementsAre("failed"));
}

}  // namespace
}  // namespace sa
