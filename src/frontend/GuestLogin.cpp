/*
 * The handler passes the switch straight to the scene manager and keeps no state.
 */
#include "frontend/GuestLogin.h"

namespace sa {

void GuestLogin::LoadScene() { SceneManager::LoadScene(1); }

}  // namespace sa
