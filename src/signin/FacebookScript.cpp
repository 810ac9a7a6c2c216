#include "signin/FacebookScript.h"

#include <nlohmann/json.hpp>

#include "core/Log.h"
#include "frontend/LoadingScreen.h"
#include "platform/facebook.h"
#include "platform/settings_store.h"
#include "profile/DataManager.h"

namespace sa {

namespace {
constexpr const char* kLoadProgressScene = "load_progress_scene";
constexpr const char* kProfileRequest = "me?fields=id,first_name,picture.type(square).width(128).height(128)";

void SetShown(const Ref<GameObject>& object, const bool shown) {
    if (object) object->SetActive(shown);
}

std::string StringMember(const nlohmann::json& object, const char* name) {
    const auto it = object.find(name);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}
}  // namespace

void FacebookScript::Awake() {
    const LoginMethod method = DataManager::CurrentLoginMethod();
    if (SettingsStore::GetInt(kLoadProgressScene, 0) == 1) {
        // Back from a match: nobody is signed in again.
        SetShown(faceLoginPanel, false);
        LoadingScreen::ToggleScreen(false);
        if (method == LoginMethod::GUEST) {
            SetShown(guestFacebookLoginButton, true);
            SetShown(guestAppleLoginButton, false);
            SetShown(signOutButton, false);
        } else {
            SetShown(guestFacebookLoginButton, false);
            SetShown(guestAppleLoginButton, false);
            SetShown(signOutButton, method != LoginMethod::APPLE);
        }
        return;
    }
    if (method != LoginMethod::FACEBOOK) {
        ResetToSignedOut(true);
        return;
    }
    FacebookBackend& client = Facebook::Client();
    if (client.IsInitialized()) {
        client.ActivateApp();
        SignedInWithFacebook();
        return;
    }
    const Ref<FacebookScript> self = this;
    InitFacebook([self](const bool ok) {
        if (!self) return;
        if (ok) {
            self->SignedInWithFacebook();
        } else {
            log::Error("Couldn't initialize");
            self->ResetToSignedOut(true);
        }
    });
}

void FacebookScript::SignedInWithFacebook() {
    if (!Facebook::Client().IsLoggedIn()) {
        FBlogin();
        return;
    }
    const Ref<FacebookScript> self = this;
    GetFacebookData([self] {
        LoadingScreen::ToggleScreen(false);
        if (self) self->DealWithMenus(true);
    });
}

void FacebookScript::InitFacebook(std::function<void(bool)> onComplete) {
    FacebookBackend& client = Facebook::Client();
    if (client.IsInitialized()) {
        if (onComplete) onComplete(true);
        return;
    }
    client.Init([onComplete] {
        FacebookBackend& c = Facebook::Client();
        const bool ok = c.IsInitialized();
        if (ok) {
            c.ActivateApp();
        } else {
            log::Error("!!! ERROR !!! Failed to Initialize the Facebook SDK!");
        }
        if (onComplete) onComplete(ok);
    });
}

void FacebookScript::FBlogin() {
    const Ref<FacebookScript> self = this;
    const auto logIn = [self] {
        Facebook::Client().LogInWithReadPermissions({"public_profile", "email"}, [self](const FacebookLoginResult& result) {
            if (self) self->AuthCallBack(result);
        });
        LoadingScreen::ToggleScreen(true);
    };
    if (Facebook::Client().IsInitialized()) {
        logIn();
        return;
    }
    InitFacebook([logIn](const bool ok) {
        if (ok) logIn();
    });
}

void FacebookScript::AuthCallBack(const FacebookLoginResult& result) {
    if (result.cancelled) {
        log::Error("!!! AuthCallBack ERROR !!! User cancelled");
    } else if (result.error.empty() && Facebook::Client().IsLoggedIn()) {
        const Ref<FacebookScript> self = this;
        GetFacebookData([self] {
            LoadingScreen::ToggleScreen(false);
            if (self) self->DealWithMenus(true);
        });
        return;
    } else {
        log::Error("!!! AuthCallBack ERROR !!! {}", result.error);
    }
    ResetToSignedOut(false);
}

void FacebookScript::GetFacebookData(std::function<void()> onComplete) {
    Facebook::Client().GraphRequest(kProfileRequest, [onComplete](const FacebookGraphResult& result) {
        log::Warning("Raw result from facebook: {}", result.rawResult);
        const auto data = nlohmann::json::parse(result.rawResult, nullptr, false);
        const nlohmann::json empty = nlohmann::json::object();
        const nlohmann::json& fields = data.is_object() ? data : empty;
        DataManager::UpdateFacebookInfo(StringMember(fields, "id"), StringMember(fields, "first_name"),
                                        GetPictureUrlFromResult(result.rawResult));
        DataManager::SetLoginMethod(LoginMethod::FACEBOOK);
        DataManager::SaveLocalPlayerData();
        if (onComplete) onComplete();
    });
}

std::string FacebookScript::GetPictureUrlFromResult(const std::string& rawResult) {
    const auto data = nlohmann::json::parse(rawResult, nullptr, false);
    if (!data.is_object()) return {};
    const auto picture = data.find("picture");
    if (picture == data.end() || !picture->is_object()) return {};
    const auto inner = picture->find("data");
    if (inner == picture->end() || !inner->is_object()) return {};
    return StringMember(*inner, "url");
}

void FacebookScript::DealWithMenus(const bool isLoggedIn) {
    if (isLoggedIn) {
        SetShown(faceLoginPanel, false);
        SetShown(guestFacebookLoginButton, false);
        SetShown(guestAppleLoginButton, false);
        SetShown(signOutButton, DataManager::CurrentLoginMethod() != LoginMethod::APPLE);
    } else {
        SetShown(faceLoginPanel, true);
        SetShown(guestFacebookLoginButton, true);
        SetShown(guestAppleLoginButton, false);
        SetShown(signOutButton, false);
    }
}

void FacebookScript::ResetToSignedOut(const bool save) {
    DataManager::SetLocalPlayerData(PlayerData::DefaultPlayerData());
    DataManager::SetLoginMethod(LoginMethod::NOT_LOGGED_IN);
    if (save) DataManager::SaveLocalPlayerData();
    LoadingScreen::ToggleScreen(false);
    DealWithMenus(false);
}

}  // namespace sa
