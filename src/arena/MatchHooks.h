#pragma once
// The few screen-wide services of other areas that the match calls (the ads manager's banner, the
// loading overlay, the match chat, the food field's spawn points). Those areas fill the slots at
// start-up; an empty slot is skipped.
#include <functional>
#include <optional>

#include "platform/engine_math.h"

namespace sa {

struct MatchHooks {
    static inline std::function<void()> HideBanner;                  // AdsManager.HideBanner
    static inline std::function<void(bool)> ToggleLoadingScreen;     // LoadingScreen.ToggleScreen
    static inline std::function<void(bool)> ToggleChat;              // VantorChatManager.ToggleChat
    // FoodMaster.RandomPosition(true) once the field is ready; none before.
    static inline std::function<std::optional<Vec3>()> GrassSpawnPoint;

    static void CallHideBanner() { if (HideBanner) HideBanner(); }
    static void CallToggleLoadingScreen(bool on) { if (ToggleLoadingScreen) ToggleLoadingScreen(on); }
    static void CallToggleChat(bool on) { if (ToggleChat) ToggleChat(on); }
    static std::optional<Vec3> CallGrassSpawnPoint() { return GrassSpawnPoint ? GrassSpawnPoint() : std::nullopt; }
};

}  // namespace sa
