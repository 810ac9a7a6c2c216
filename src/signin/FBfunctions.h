#pragma once
// A small self-contained Facebook panel: initialises the client on creation, shows the logged-in or
// logged-out dialog, greets the player by first name with the profile picture, and pauses the game
// while the client's own screens cover it.
#include "platform/engine.h"

namespace sa {

struct FacebookGraphResult;
struct FacebookLoginResult;

class FBfunctions : public Component {
public:
    Ref<GameObject> DialogLoggedIn;
    Ref<GameObject> DialogLoggedOut;
    Ref<GameObject> DialogUsername;    // carries a text label
    Ref<GameObject> DialogProfilePic;  // carries an image

    void Awake() override;

    void FBlogin();
    void SetInit();
    void OnHideUnity(bool isGameShown);
    void AuthCallBack(const FacebookLoginResult& result);
    void DealWithFBMenus(bool isLoggedIn);
    void DisplayUsername(const FacebookGraphResult& result);
    void DisplayProfilePic(const FacebookGraphResult& result);

private:
    void LogStateAndShowMenus();
};

}  // namespace sa
