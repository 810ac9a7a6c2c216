#pragma once
// Sign in with Apple as the game uses it: whether the platform supports it, a client that logs in
// with an Apple ID (optionally asking for full name and e-mail), logs in quickly with what the
// service remembers, tells the credential state of a user, and delivers its callbacks from Update(),
// called every frame. The default platform supports none.
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace sa {

struct AppleFullName {
    std::optional<std::string> givenName;
    std::optional<std::string> familyName;
};

// What a successful login returns; e-mail and name only when the service gave them.
struct AppleIdCredential {
    std::string user;
    std::optional<std::string> email;
    std::optional<AppleFullName> fullName;
};

struct AppleError {
    int code = 0;
    std::string localizedFailureReason;
    std::string localizedDescription;
};

enum class AppleCredentialState { Revoked, Authorized, NotFound, Transferred };

struct AppleLoginArgs {
    bool requestFullName = false;
    bool requestEmail = false;
    std::string nonce;  // empty: none
    std::string state;  // empty: none
};

class AppleAuthClient {
public:
    using OnSuccess = std::function<void(const AppleIdCredential*)>;  // none: success without a credential
    using OnError = std::function<void(const AppleError&)>;

    virtual ~AppleAuthClient() = default;
    virtual void LoginWithAppleId(const AppleLoginArgs& args, OnSuccess onSuccess, OnError onError) = 0;
    virtual void QuickLogin(const AppleLoginArgs& args, OnSuccess onSuccess, OnError onError) = 0;
    virtual void GetCredentialState(const std::string& userId, std::function<void(AppleCredentialState)> onState,
                                    OnError onError) = 0;
    // Delivers the answers that arrived since the last call.
    virtual void Update() = 0;
};

class Apple {
public:
    using Factory = std::function<std::unique_ptr<AppleAuthClient>()>;

    static bool IsCurrentPlatformSupported() { return Slot().supported && Slot().factory; }
    // None when the platform does not support it.
    static std::unique_ptr<AppleAuthClient> CreateClient() {
        return IsCurrentPlatformSupported() ? Slot().factory() : nullptr;
    }
    // Installs the client maker and says whether this platform counts as supported.
    static void Install(Factory factory, const bool supported) { Slot() = {std::move(factory), supported}; }
    static void SetPlatformSupported(const bool supported) { Slot().supported = supported; }

private:
    struct State {
        Factory factory;
        bool supported = false;
    };
    static State& Slot() {
        static State state;
        return state;
    }
};

}  // namespace sa
