#pragma once
// The Apple half of the menu's sign-in: the client made on the first Apple login where the platform
// supports it, the login and the quick login from the stored "apple_data", the credential check, and
// the step that writes the Apple details into the player record. The sign-in component owns one and
// pumps it every frame; it hears the outcome through OnSignedIn / OnSignInFailed.
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace sa {

class AppleAuthClient;

// The details kept under "apple_data"; a value the service did not return is none (JSON null).
struct AppleData {
    std::optional<std::string> User;
    std::optional<std::string> Email;
    std::optional<std::string> GivenName;

    // Compact JSON, members in the order User, Email, GivenName.
    std::string ToJson() const;
    // None for text that is not such an object.
    static std::optional<AppleData> FromJson(const std::string& text);
};

class AppleSignInFlow {
public:
    static constexpr const char* kAppleDataKey = "apple_data";

    AppleSignInFlow();
    ~AppleSignInFlow();

    // The record holds the Apple details and the login method is APPLE (saved): ToggleScreen(false),
    // DealWithMenus(true) in the sign-in component.
    std::function<void()> OnSignedIn;
    // No details came: the sign-in component resets to signed out (without saving).
    std::function<void()> OnSignInFailed;

    bool HasClient() const { return _client != nullptr; }
    void InitAppleSignIn(std::function<void(bool)> onComplete);
    void AppleLogin();
    void AppleQuickLogin();
    void IsAppleCredentialValid(const std::string& userId, std::function<void(bool)> onComplete);
    void AppleAuthCallback(const std::optional<AppleData>& appleData);
    void GetAppleData(const AppleData& appleData, std::function<void()> onComplete);
    // Every frame: delivers the client's callbacks.
    void Update();

private:
    std::unique_ptr<AppleAuthClient> _client;
    std::shared_ptr<bool> _alive;  // answers that arrive after the flow is gone are dropped
};

}  // namespace sa
