/*
 * Signs a player in with an Apple ID, either through a full login or by reusing the details an
 * earlier login saved under kAppleDataKey in the settings. The full login saves what the
 * credential held; the quick login reads it back and has the client check the user id before
 * logging in with it. Both report through AppleAuthCallback, which writes the details to the
 * player record and fires OnSignedIn, or fires OnSignInFailed when there are none. The client is
 * created on first need.
 */
#include "signin/AppleSignInFlow.h"

#include <nlohmann/json.hpp>

#include "core/Log.h"
#include "platform/apple.h"
#include "platform/settings_store.h"
#include "profile/DataManager.h"

namespace sa {

namespace {

// Keeps the key in the JSON with a null value when there is nothing to store, so the saved object
// has the same three keys whatever the credential held.
nlohmann::ordered_json OrNull(const std::optional<std::string>& value) {
    return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
}

// A missing key, a null and a value of another type all read as nullopt. An absent e-mail is
// therefore written as "Email":null and comes back absent instead of throwing.
std::optional<std::string> Member(const nlohmann::json& object, const char* name) {
    const auto it = object.find(name);
    if (it == object.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

void LogAppleError(const AppleError& error) {
    log::Error("### Sign In With Apple Error ### {} - {} / {}", error.code, error.localizedFailureReason, error.localizedDescription);
}

AppleData FromCredential(const AppleIdCredential& credential) {
    AppleData data;
    data.User = credential.user;
    data.Email = credential.email;
    // fullName may be absent, so it is tested before use and GivenName then stays unset.
    if (credential.fullName) data.GivenName = credential.fullName->givenName;
    return data;
}

}  // namespace

std::string AppleData::ToJson() const {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["User"] = OrNull(User);
    j["Email"] = OrNull(Email);
    j["GivenName"] = OrNull(GivenName);
    return j.dump();
}

std::optional<AppleData> AppleData::FromJson(const std::string& text) {
    // With exceptions turned off, broken text parses to a discarded value, which is not an object,
    // so the next test rejects it along with arrays and bare values.
    const auto j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object()) return std::nullopt;
    return AppleData{Member(j, "User"), Member(j, "Email"), Member(j, "GivenName")};
}

AppleSignInFlow::AppleSignInFlow() : _alive(std::make_shared<bool>(true)) {}

// Pending callbacks hold only weak pointers to the flag, so they see it expired once the member is
// released, just after this body runs.
AppleSignInFlow::~AppleSignInFlow() { *_alive = false; }

void AppleSignInFlow::InitAppleSignIn(std::function<void(bool)> onComplete) {
    const bool supported = Apple::IsCurrentPlatformSupported();
    if (supported) _client = Apple::CreateClient();
    // Support alone is not enough: success also needs a client to have been created.
    if (onComplete) onComplete(supported && _client);
}

void AppleSignInFlow::AppleLogin() {
    const bool existedBefore = HasClient();
    if (!existedBefore) {
        bool ready = false;
        // Capturing a local by reference works because InitAppleSignIn calls back before it
        // returns.
        InitAppleSignIn([&ready](const bool ok) { ready = ok; });
        if (!ready) return;  // no Apple sign-in here: silently nothing
    }
    log::Warning("### AppleLogin ###");
    // Tested first in each callback, before any use of this. The test holds no lock, so callbacks
    // and destruction must not run at the same time on different threads.
    const std::weak_ptr<bool> alive = _alive;
    _client->LoginWithAppleId(
        AppleLoginArgs{true, true, "", ""},
        [this, alive, existedBefore](const AppleIdCredential* credential) {
            if (alive.expired()) return;
            if (existedBefore && credential) log::Warning("### Login complete ### USER credentials (string): {}", credential->user);
            log::Warning("### LoginWithAppleId ###");
            if (!credential) {
                log::Warning("### appleIdCredential is null!!! ###");
                AppleAuthCallback(std::nullopt);
                return;
            }
            log::Warning("### appleIdCredential != null ###");
            const AppleData data = FromCredential(*credential);
            // Saved before the result is reported, so the details are on record for
            // AppleQuickLogin whatever the handler does.
            SettingsStore::SetString(kAppleDataKey, data.ToJson());
            SettingsStore::Save();
            AppleAuthCallback(data);
        },
        [this, alive](const AppleError& error) {
            if (alive.expired()) return;
            LogAppleError(error);
            AppleAuthCallback(std::nullopt);
        });
}

void AppleSignInFlow::AppleQuickLogin() {
    const std::string stored = SettingsStore::GetString(kAppleDataKey, "");
    if (stored.empty()) {
        AppleAuthCallback(std::nullopt);
        return;
    }
    const std::optional<AppleData> data = AppleData::FromJson(stored);
    if (!data) {
        AppleAuthCallback(std::nullopt);  // a damaged entry counts as none
        return;
    }
    const std::weak_ptr<bool> alive = _alive;
    IsAppleCredentialValid(data->User.value_or(""), [this, alive, data](const bool valid) {
        if (alive.expired()) return;
        if (!valid) {
            log::Error("### Sign In With Apple Error ### User credentials not valid (revoked or not found)!");
            // With the entry gone, the next quick login fails at the empty check without asking
            // the client again.
            SettingsStore::DeleteKey(kAppleDataKey);
            SettingsStore::Save();
            AppleAuthCallback(std::nullopt);
            return;
        }
        // _client is set here, since IsAppleCredentialValid reports true only through an existing
        // client.
        _client->QuickLogin(
            AppleLoginArgs{},
            [this, alive, data](const AppleIdCredential*) {
                if (alive.expired()) return;
                log::Warning("### LoginWithAppleId ###");
                log::Warning("### appleIdCredential != null ###");
                AppleAuthCallback(data);  // the stored details, not the new credential
            },
            [this, alive](const AppleError& error) {
                if (alive.expired()) return;
                LogAppleError(error);
                AppleAuthCallback(std::nullopt);
            });
    });
}

void AppleSignInFlow::IsAppleCredentialValid(const std::string& userId, std::function<void(bool)> onComplete) {
    // The empty function is allowed because InitAppleSignIn tests it before calling.
    if (!_client) InitAppleSignIn({});
    if (!_client) {
        if (onComplete) onComplete(false);
        return;
    }
    _client->GetCredentialState(
        userId, [onComplete](const AppleCredentialState state) {
            // Any state other than Authorized counts as not valid, and so does a failed query
            // below.
            if (onComplete) onComplete(state == AppleCredentialState::Authorized);
        },
        [onComplete](const AppleError&) {
            if (onComplete) onComplete(false);
        });
}

void AppleSignInFlow::AppleAuthCallback(const std::optional<AppleData>& appleData) {
    log::Warning("### AppleAuthCallback ### User data: {}", appleData ? appleData->ToJson() : "null");
    if (appleData) {
        const std::weak_ptr<bool> alive = _alive;
        // The continuation runs only after the player record has been saved, so OnSignedIn
        // handlers see the updated record.
        GetAppleData(*appleData, [this, alive] {
            if (!alive.expired() && OnSignedIn) OnSignedIn();
        });
        return;
    }
    log::Error("!!! AuthCallBack ERROR !!!");
    if (OnSignInFailed) OnSignInFailed();
}

void AppleSignInFlow::GetAppleData(const AppleData& appleData, std::function<void()> onComplete) {
    // The record's appleId is the e-mail; the Apple user id lives only in "apple_data".
    DataManager::UpdateAppleInfo(appleData.Email.value_or(""), appleData.GivenName.value_or(""));
    DataManager::SetLoginMethod(LoginMethod::APPLE);
    // Must come after both changes above so that one save covers them.
    DataManager::SaveLocalPlayerData();
    if (onComplete) onComplete();
}

void AppleSignInFlow::Update() {
    // Does nothing until InitAppleSignIn has created a client.
    if (_client) _client->Update();
}

}  // namespace sa
