#pragma once
// Sign-in on arrival in the menu: decides whether the player is still signed in, brings the loading
// overlay down and shows or hides the sign-in panel and its offers.
#include <functional>
#include <string>

#include "platform/engine.h"
#include "platform/richtext.h"

namespace sa {

struct FacebookLoginResult;

class FacebookScript : public Component {
public:
    Ref<Text> FriendsText;
    Ref<GameObject> faceLoginPanel;
    Ref<GameObject> FacebookPic;
    Ref<GameObject> guestFacebookLoginButton;
    Ref<GameObject> guestAppleLoginButton;
    Ref<GameObject> signOutButton;

    // Arrival in the menu runs here, before the menu's first frame.
    void Awake() override;

    void FBlogin();
    void InitFacebook(std::function<void(bool)> onComplete);
    void GetFacebookData(std::function<void()> onComplete);
    void AuthCallBack(const FacebookLoginResult& result);
    void DealWithMenus(bool isLoggedIn);

    // The picture URL of a graph answer: "picture" -> "data" -> "url", empty when absent.
    static std::string GetPictureUrlFromResult(const std::string& rawResult);

private:
    void ResetToSignedOut(bool save);
    void SignedInWithFacebook();
};

}  // namespace sa
