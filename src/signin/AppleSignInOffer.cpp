/*
 * Sets the Apple button's visibility afresh from platform support on each enable.
 */
#include "signin/AppleSignInOffer.h"

#include "platform/apple.h"

namespace sa {

void AppleSignInOffer::OnEnable() {
    if (appleLoginButton) appleLoginButton->SetActive(Apple::IsCurrentPlatformSupported());
}

}  // namespace sa
