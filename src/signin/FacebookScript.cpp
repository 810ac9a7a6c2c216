/*
 * Runs the menu's sign-in and keeps the player record and login method in DataManager, the loading
 * screen and the visible buttons in step. Awake either restores the buttons after a match, resumes
 * a Facebook login or resets to signed out. The Facebook path goes from initialisation through
 * log-in to GetFacebookData, which writes the record before the menus change; a cancelled or
 * failed log-in ends in ResetToSignedOut. Apple calls are forwarded to the owned AppleSignInFlow,
 * whose two callbacks lead to the same menu steps and which Update must pump.
 */
#include "signin/FacebookScript.h"

#include <nlohmann/json.hpp>

#include "core/DeploymentSettings.h"
#include "core/Log.h"
#include "engine/ui/Image.h"
#include "frontend/LoadingScreen.h"
#include "platform/facebook.h"
#include "platform/image.h"
#include "platform/settings_store.h"
#include "profile/DataManager.h"
#include "signin/AppleSignInFlow.h"
#include "signin/NonceHelpers.h"
#include "signin/TextureDownload.h"

namespace sa {

namespace {
constexpr const char* kLoadProgressScene = "load_progress_scene";
constexpr const char* kProfileRequest = "me?fields=id,first_name,picture.type(square).width(128).height(128)";

// The picture the graph asks for is 128 x 128; the cut takes 130 x 130 (a smaller picture is scaled up).
constexpr int kFacebookPicSide = 130;

struct ShareLinks {
    std::string contentUrl;
    std::string pictureUrl;
};

// One slot shared by all instances, because UseSettings is static; both links stay empty until it
// has run.
ShareLinks& ShareLinksSlot() {
    static ShareLinks links;
    return links;
}

void SetShown(const Ref<GameObject>& object, const bool shown) {
    if (object) object->SetActive(shown);
}

// A missing member or one of another type gives an empty string; calling get on a non-string would
// throw.
std::string StringMember(const nlohmann::json& object, const char* name) {
    const auto it = object.find(name);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}
}  // namespace

FacebookScript::FacebookScript() : _apple(std::make_unique<AppleSignInFlow>()) {}

// Defined here, where AppleSignInFlow is complete: the header only forward-declares it, and
// unique_ptr needs the full type to delete it.
FacebookScript::~FacebookScript() = default;

void FacebookScript::UseSettings(const DeploymentSettings& settings) {
    ShareLinksSlot() = {settings.GetString("facebook.share.content_url"), settings.GetString("facebook.share.picture_url")};
}

void FacebookScript::Awake() {
    const Ref<FacebookScript> self = this;
    _apple->OnSignedIn = [self] {
        LoadingScreen::ToggleScreen(false);
        if (self) self->DealWithMenus(true);
    };
    _apple->OnSignInFailed = [self] {
        if (self) self->ResetToSignedOut(false);
    };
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
    // Only a FACEBOOK login is resumed from here on; GUEST and APPLE, like no login, get the
    // default record, which is saved.
    if (method != LoginMethod::FACEBOOK) {
        ResetToSignedOut(true);
        return;
    }
    FacebookBackend& client = Facebook::Client();
    // InitFacebook returns early for a client that is already initialised, without calling
    // ActivateApp, so that call is made here.
    if (client.IsInitialized()) {
        client.ActivateApp();
        SignedInWithFacebook();
        return;
    }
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

// An initialised client may still have no session. FBlogin then takes over, and its answer reaches
// GetFacebookData through AuthCallBack, so a successful log-in finishes with the same steps as
// below.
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
    // The callback carries no result, so success is read back from the client and passed on to
    // onComplete.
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
    // Kept as one lambda because it runs either at once or after initialisation. The loading
    // screen goes up only here, so a failed initialisation does not raise it.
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

// Cancellation is tested first, so it is logged as such whatever the error text holds. An empty
// error is not enough for success: the client must also report a session. Other outcomes fall
// through to the reset, which does not save.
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
    const Ref<FacebookScript> self = this;
    Facebook::Client().GraphRequest(kProfileRequest, [self, onComplete](const FacebookGraphResult& result) {
        log::Warning("Raw result from facebook: {}", result.rawResult);
        const auto data = nlohmann::json::parse(result.rawResult, nullptr, false);
        // A named object, so that both arms of the conditional are const lvalues and fields refers
        // to one of them without a copy.
        const nlohmann::json empty = nlohmann::json::object();
        const nlohmann::json& fields = data.is_object() ? data : empty;
        const std::string pictureUrl = GetPictureUrlFromResult(result.rawResult);
        // The method must be set before onComplete runs, because DealWithMenus reads it to decide
        // on the sign-out button; the save follows both updates so that it comes after the new
        // values.
        DataManager::UpdateFacebookInfo(StringMember(fields, "id"), StringMember(fields, "first_name"), pictureUrl);
        DataManager::SetLoginMethod(LoginMethod::FACEBOOK);
        DataManager::SaveLocalPlayerData();
        // The menu goes on at once; the picture changes when the download ends.
        if (self) {
            self->DownloadTextureFromUrl(pictureUrl, [self](const std::shared_ptr<Texture2D>& picture) {
                if (picture && self) self->ShowFacebookPicture(picture);
            });
        }
        if (onComplete) onComplete();
    });
}

// The menu sprite is a 130 x 130 cut, so a 128 x 128 picture is scaled up for it; DataManager
// receives the uncut picture, even when the menu has no picture control.
void FacebookScript::ShowFacebookPicture(const std::shared_ptr<Texture2D>& picture) {
    if (FacebookPic) {
        if (Image* image = FacebookPic->GetComponent<Image>()) image->sprite = TextureDownload::CutProfileSprite(picture, kFacebookPicSide);
    }
    DataManager::SetLocalProfilePicture(picture);
}

void FacebookScript::DownloadTextureFromUrl(std::string url, std::function<void(std::shared_ptr<Texture2D>)> onComplete) {
    StartTask(TextureDownload::DownloadTextureFromUrl(std::move(url), std::move(onComplete)));
}

// Each level is checked before the next lookup, so a gap at one of them gives an empty string. For
// {"picture":{"data":{"url":"u"}}} the result is "u".
std::string FacebookScript::GetPictureUrlFromResult(const std::string& rawResult) {
    const auto data = nlohmann::json::parse(rawResult, nullptr, false);
    if (!data.is_object()) return {};
    const auto picture = data.find("picture");
    if (picture == data.end() || !picture->is_object()) return {};
    const auto inner = picture->find("data");
    if (inner == picture->end() || !inner->is_object()) return {};
    return StringMember(*inner, "url");
}

// Expects the login method to be set already: after an APPLE login the sign-out button stays
// hidden, after a FACEBOOK one it shows. guestAppleLoginButton is hidden in both states.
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

void FacebookScript::Update() { _apple->Update(); }

bool FacebookScript::HasAppleClient() const { return _apple->HasClient(); }

void FacebookScript::InitAppleSignIn(std::function<void(bool)> onComplete) { _apple->InitAppleSignIn(std::move(onComplete)); }

void FacebookScript::AppleLogin() { _apple->AppleLogin(); }

void FacebookScript::AppleQuickLogin() { _apple->AppleQuickLogin(); }

void FacebookScript::IsAppleCredentialValid(const std::string& userId, std::function<void(bool)> onComplete) {
    _apple->IsAppleCredentialValid(userId, std::move(onComplete));
}

void FacebookScript::AppleAuthCallback(const std::optional<AppleData>& appleData) { _apple->AppleAuthCallback(appleData); }

void FacebookScript::GetAppleData(const AppleData& appleData, std::function<void()> onComplete) {
    _apple->GetAppleData(appleData, std::move(onComplete));
}

void FacebookScript::FacebookLogout() {
    // Ends the client's session as well; if it stayed, SignedInWithFacebook would find it and skip
    // the log-in.
    Facebook::Client().LogOut();
    DataManager::SetLoginMethod(LoginMethod::NOT_LOGGED_IN);
}

// "apple_data" stays: the quick login can still use it.
void FacebookScript::AppleLogout() { DataManager::SetLoginMethod(LoginMethod::NOT_LOGGED_IN); }

void FacebookScript::FacebookShare() {
    const ShareLinks& links = ShareLinksSlot();
    Facebook::Client().ShareLink({links.contentUrl, "Check my page:", "nice games", links.pictureUrl});
}

void FacebookScript::FacebookGameRequest() {
    FacebookAppRequest request;
    request.message = "Hey! Come and play this awesome game!";
    request.title = "Snake game";
    Facebook::Client().AppRequest(request);
}

void FacebookScript::FacebookInvite() {}

void FacebookScript::GetFriendsPlayingThisGame() {
    const Ref<FacebookScript> self = this;
    Facebook::Client().GraphRequest("/me/friends", [self](const FacebookGraphResult& result) {
        if (!self) return;
        // An answer without a "data" array leaves names empty, which clears the text; entries
        // without a string name add nothing.
        const auto data = nlohmann::json::parse(result.rawResult, nullptr, false);
        std::string names;
        if (data.is_object()) {
            if (const auto list = data.find("data"); list != data.end() && list->is_array()) {
                for (const auto& entry : *list) {
                    if (entry.is_object()) names += StringMember(entry, "name");
                }
            }
        }
        // Friends' names are other people's text: shown literally.
        if (self->FriendsText) self->FriendsText->SetPlainText(std::move(names));
    });
}

std::string FacebookScript::GenerateRandomString(const int length) { return NonceHelpers::GenerateRandomString(length); }

std::string FacebookScript::GenerateSHA256NonceFromRawNonce(const std::string_view rawNonce) {
    return NonceHelpers::GenerateSHA256NonceFromRawNonce(rawNonce);
}

// The save comes after the record and the method are replaced, so that it follows the signed-out
// values. The menus change last, once the loading screen is down.
void FacebookScript::ResetToSignedOut(const bool save) {
    DataManager::SetLocalPlayerData(PlayerData::DefaultPlayerData());
    DataManager::SetLoginMethod(LoginMethod::NOT_LOGGED_IN);
    if (save) DataManager::SaveLocalPlayerData();
    LoadingScreen::ToggleScreen(false);
    DealWithMenus(false);
}

}  // namespace sa
