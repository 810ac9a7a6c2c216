/*
 * Answers sign-in and credential-state requests from memory. Each request settles its outcome at
 * once and queues the callback, and Update runs the queue, so no callback fires inside the call
 * that asked for it. The script, the known states and the record of requests sit in one shared
 * state object, while the queue belongs to the single client.
 */
#include "sandbox/AppleSignInSandbox.h"

#include "core/DeploymentSettings.h"

namespace sa::sandbox {

std::shared_ptr<AppleSandboxState> AppleSandboxState::From(const DeploymentSettings& settings) {
    auto state = std::make_shared<AppleSandboxState>();
    AppleIdCredential& c = state->defaultCredential;
    c.user = settings.GetString("sandbox.apple.user", "000123.sandbox.0001");
    c.email = settings.GetString("sandbox.apple.email", "player@privaterelay.example");
    c.fullName = AppleFullName{settings.GetString("sandbox.apple.given_name", "Alex"),
                               settings.GetString("sandbox.apple.family_name", "Sandbox")};
    // The configured user is known from the start, so a state query finds it before any login.
    state->states[c.user] = AppleCredentialState::Authorized;
    return state;
}

AppleSignInSandbox::AppleSignInSandbox(std::shared_ptr<AppleSandboxState> state) : _state(std::move(state)) {}

void AppleSignInSandbox::Install(std::shared_ptr<AppleSandboxState> state, const bool supported) {
    // The factory holds its own share of the state, so each client it makes continues the same
    // script.
    Apple::Install([state] { return std::make_unique<AppleSignInSandbox>(state); }, supported);
}

void AppleSignInSandbox::Answer(OnSuccess onSuccess, OnError onError) {
    AppleOutcome outcome = AppleOutcome::Success(_state->defaultCredential);
    if (!_state->script.empty()) {
        outcome = std::move(_state->script.front());
        _state->script.pop_front();
    }
    // This has to precede the move of the outcome below. It also means a state query made before
    // the next Update already sees the user as authorized.
    if (outcome.kind == AppleOutcome::Kind::Credential) _state->states[outcome.credential.user] = AppleCredentialState::Authorized;
    _due.push_back([outcome = std::move(outcome), onSuccess = std::move(onSuccess), onError = std::move(onError)] {
        switch (outcome.kind) {
            case AppleOutcome::Kind::Credential:
                // The pointer leads into the queued answer, which is destroyed when Update ends,
                // so a receiver must copy what it wants to keep.
                if (onSuccess) onSuccess(&outcome.credential);
                break;
            case AppleOutcome::Kind::NoCredential:
                if (onSuccess) onSuccess(nullptr);
                break;
            case AppleOutcome::Kind::Error:
                if (onError) onError(outcome.error);
                break;
        }
    });
}

void AppleSignInSandbox::LoginWithAppleId(const AppleLoginArgs& args, OnSuccess onSuccess, OnError onError) {
    _state->logins.push_back(args);
    Answer(std::move(onSuccess), std::move(onError));
}

void AppleSignInSandbox::QuickLogin(const AppleLoginArgs& args, OnSuccess onSuccess, OnError onError) {
    _state->logins.push_back(args);
    ++_state->quickLogins;
    Answer(std::move(onSuccess), std::move(onError));
}

void AppleSignInSandbox::GetCredentialState(const std::string& userId, std::function<void(AppleCredentialState)> onState,
                                            OnError onError) {
    _state->stateQueries.push_back(userId);
    // The error is used up by one query; the next query goes back to the stored states.
    if (_state->stateError) {
        const AppleError error = *_state->stateError;
        _state->stateError.reset();
        _due.push_back([error, onError = std::move(onError)] {
            if (onError) onError(error);
        });
        return;
    }
    const auto it = _state->states.find(userId);
    const AppleCredentialState answer = it != _state->states.end() ? it->second : AppleCredentialState::NotFound;
    _due.push_back([answer, onState = std::move(onState)] {
        if (onState) onState(answer);
    });
}

void AppleSignInSandbox::Update() {
    std::deque<std::function<void()>> due;
    // Callbacks may make new requests, and adding to a deque while looping over it would
    // invalidate the iterators. After the swap, such requests land in the empty queue and wait for
    // the next Update.
    due.swap(_due);
    for (auto& answer : due) answer();
}

}  // namespace sa::sandbox
