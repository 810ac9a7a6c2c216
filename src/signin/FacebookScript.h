#pragma once
// Sign-in in the menu: decides on arrival whether the player is still signed in, runs the Facebook and
// Apple sign-in flows, fills the player record with the name, id and picture they bring, and offers
// Facebook sharing, a game request and the friends list.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine.h"
#include "platform/richtext.h"

namespace sa {

class DeploymentSettings;
class Texture2D;
class AppleSignInFlow;
struct AppleData;
struct FacebookLoginResult;

class FacebookScript : public Component {
public:
    Ref<Text> FriendsText;
    Ref<GameObject> faceLoginPanel;
    Ref<GameObject> FacebookPic;
    Ref<GameObject> guestFacebookLoginButton;
    Ref<GameObject> guestAppleLoginButton;
    Ref<GameObject> signOutButton;

    FacebookScript();
    ~FacebookScript() override;
    FacebookScript(const FacebookScript&) = delete;
    FacebookScript& operator=(const FacebookScript&) = delete;

    // The share links ("facebook.share.content_url", "facebook.share.picture_url").
    static void UseSettings(const DeploymentSettings& settings);

    // Arrival in the menu runs here, before the menu's first frame.
    void Awake() override;
    // Delivers the Apple client's callbacks.
    void Update() override;

    void FBlogin();
    void AppleLogin();
    void AppleQuickLogin();
    void FacebookLogout();
    void AppleLogout();
    void FacebookShare();
    void FacebookGameRequest();
    void FacebookInvite();
    void GetFriendsPlayingThisGame();

    void InitFacebook(std::function<void(bool)> onComplete);
    void InitAppleSignIn(std::function<void(bool)> onComplete);
    void GetFacebookData(std::function<void()> onComplete);
    void GetAppleData(const AppleData& appleData, std::function<void()> onComplete);
    void AuthCallBack(const FacebookLoginResult& result);
    void AppleAuthCallback(const std::optional<AppleData>& appleData);
    void IsAppleCredentialValid(const std::string& userId, std::function<void(bool)> onComplete);
    void DealWithMenus(bool isLoggedIn);
    // Starts the download as this component's frame task; none arrives on failure.
    void DownloadTextureFromUrl(std::string url, std::function<void(std::shared_ptr<Texture2D>)> onComplete);

    // The picture URL of a graph answer: "picture" -> "data" -> "url", empty when absent.
    static std::string GetPictureUrlFromResult(const std::string& rawResult);
    static std::string GenerateRandomString(int length);
    static std::string GenerateSHA256NonceFromRawNonce(std::string_view rawNonce);

    bool HasAppleClient() const;

private:
    void ResetToSignedOut(bool save);
    void SignedInWithFacebook();
    void ShowFacebookPicture(const std::shared_ptr<Texture2D>& picture);

    std::unique_ptr<AppleSignInFlow> _apple;
};

}  // namespace sa
