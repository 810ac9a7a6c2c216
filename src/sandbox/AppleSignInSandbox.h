#pragma once
// Sign in with Apple as a local stand-in: every login or quick login takes the next scripted
// outcome (or the configured default: success with the configured credential), credential states are
// kept per user, and every answer is delivered from Update(), as the real client's pump would.
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/apple.h"

namespace sa {
class DeploymentSettings;
}

namespace sa::sandbox {

// One scripted outcome: a credential, success without a credential, or an error.
struct AppleOutcome {
    enum class Kind { Credential, NoCredential, Error };
    Kind kind = Kind::Credential;
    AppleIdCredential credential;
    AppleError error;

    static AppleOutcome Success(AppleIdCredential credential) { return {Kind::Credential, std::move(credential), {}}; }
    static AppleOutcome SuccessWithoutCredential() { return {Kind::NoCredential, {}, {}}; }
    static AppleOutcome Failure(AppleError error) { return {Kind::Error, {}, std::move(error)}; }
};

// What every client the sandbox makes shares: the script, the states, and what was asked.
struct AppleSandboxState {
    AppleIdCredential defaultCredential;
    std::deque<AppleOutcome> script;                         // taken first to last; empty: the default
    std::map<std::string, AppleCredentialState> states;      // users not named: NotFound
    std::optional<AppleError> stateError;                    // the next credential-state query fails
    std::vector<AppleLoginArgs> logins;                      // every login and quick login asked for
    std::vector<std::string> stateQueries;
    int quickLogins = 0;

    // "sandbox.apple.{supported,user,email,given_name,family_name}".
    static std::shared_ptr<AppleSandboxState> From(const DeploymentSettings& settings);
};

class AppleSignInSandbox final : public AppleAuthClient {
public:
    explicit AppleSignInSandbox(std::shared_ptr<AppleSandboxState> state);

    void LoginWithAppleId(const AppleLoginArgs& args, OnSuccess onSuccess, OnError onError) override;
    void QuickLogin(const AppleLoginArgs& args, OnSuccess onSuccess, OnError onError) override;
    void GetCredentialState(const std::string& userId, std::function<void(AppleCredentialState)> onState,
                            OnError onError) override;
    void Update() override;

    // Installs clients over `state` as the platform's Apple sign-in, supported or not.
    static void Install(std::shared_ptr<AppleSandboxState> state, bool supported);

private:
    void Answer(OnSuccess onSuccess, OnError onError);

    std::shared_ptr<AppleSandboxState> _state;
    std::deque<std::function<void()>> _due;
};

}  // namespace sa::sandbox
