/*
 * Drives a Facebook panel from client callbacks. Awake starts initialisation, and both its
 * completion and a log-in without error end in LogStateAndShowMenus, which asks the client for the
 * current state rather than deriving it from the event. When logged in, the panel sends two graph
 * requests whose answers fill the name and the picture separately. Callbacks hold a Ref to the
 * component and test it first, since they can arrive after it is gone.
 */
#include "signin/FBfunctions.h"

#include <nlohmann/json.hpp>

#include "core/Log.h"
#include "engine/ui/Image.h"
#include "platform/facebook.h"
#include "platform/image.h"
#include "platform/richtext.h"
#include "signin/TextureDownload.h"

namespace sa {

namespace {
// Matches the 128 x 128 asked for in the picture request; a larger side would make
// CutProfileSprite scale that answer up.
constexpr int kProfilePicSide = 128;
}  // namespace

void FBfunctions::Awake() {
    const Ref<FBfunctions> self = this;
    Facebook::Client().InitWithHideGame([self] { if (self) self->SetInit(); },
                                        [self](const bool isGameShown) { if (self) self->OnHideUnity(isGameShown); });
}

void FBfunctions::FBlogin() {
    const Ref<FBfunctions> self = this;
    Facebook::Client().LogInWithReadPermissions({"public_profile"}, [self](const FacebookLoginResult& result) {
        if (self) self->AuthCallBack(result);
    });
}

void FBfunctions::SetInit() { LogStateAndShowMenus(); }

// A scale of 0 stops scaled game time while the game is hidden; showing it sets 1, whatever the
// scale was before.
void FBfunctions::OnHideUnity(const bool isGameShown) { Time::SetTimeScale(isGameShown ? 1.0f : 0.0f); }

void FBfunctions::AuthCallBack(const FacebookLoginResult& result) {
    // A cancelled log-in carries no error text and shows the logged-out dialog again.
    if (!result.error.empty()) {
        log::Error("!!! AuthCallBack ERROR !!! {}", result.error);
        return;
    }
    LogStateAndShowMenus();
}

void FBfunctions::LogStateAndShowMenus() {
    const bool loggedIn = Facebook::Client().IsLoggedIn();
    log::Info(loggedIn ? "FB is logged in" : "FB is not logged in");
    DealWithFBMenus(loggedIn);
}

void FBfunctions::DealWithFBMenus(const bool isLoggedIn) {
    if (DialogLoggedIn) DialogLoggedIn->SetActive(isLoggedIn);
    if (DialogLoggedOut) DialogLoggedOut->SetActive(!isLoggedIn);
    if (!isLoggedIn) return;
    const Ref<FBfunctions> self = this;
    Facebook::Client().GraphRequest("/me?fields=first_name", [self](const FacebookGraphResult& result) {
        if (self) self->DisplayUsername(result);
    });
    Facebook::Client().GraphRequest("/me/picture?type=square&height=128&width=128", [self](const FacebookGraphResult& result) {
        if (self) self->DisplayProfilePic(result);
    });
}

void FBfunctions::DisplayUsername(const FacebookGraphResult& result) {
    if (!result.error.empty()) {
        log::Error("!!! DisplayUsername ERROR !!! {}", result.error);
        return;
    }
    // Parsing with exceptions off turns malformed text into a value that is not an object, so the
    // greeting then has an empty name.
    const auto data = nlohmann::json::parse(result.rawResult, nullptr, false);
    std::string firstName;
    if (data.is_object()) {
        if (const auto it = data.find("first_name"); it != data.end() && it->is_string()) firstName = it->get<std::string>();
    }
    Text* const label = DialogUsername ? DialogUsername->GetComponent<Text>() : nullptr;
    // The name is the player's own text from the service: never read as markup.
    if (label) label->SetPlainText("Hi there, " + firstName);
}

void FBfunctions::DisplayProfilePic(const FacebookGraphResult& result) {
    // Without a usable texture the image keeps its current sprite.
    if (!result.texture || result.texture->IsEmpty() || !DialogProfilePic) return;
    Image* const image = DialogProfilePic->GetComponent<Image>();
    if (!image) return;
    image->sprite = TextureDownload::CutProfileSprite(result.texture, kProfilePicSide);
}

}  // namespace sa
