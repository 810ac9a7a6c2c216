#pragma once
// How the player is signed in; stored as this integer under "login_method".
#include <cstdint>

namespace sa {

enum class LoginMethod : std::int32_t {
    NOT_LOGGED_IN = 0,  // no sign-in chosen yet, or signed out
    GUEST = 1,
    FACEBOOK = 2,
    APPLE = 3,
};

// Guests and signed-out players keep their progress in memory only.
constexpr bool IsSignedIn(LoginMethod method) {
    return method == LoginMethod::FACEBOOK || method == LoginMethod::APPLE;
}

}  // namespace sa
