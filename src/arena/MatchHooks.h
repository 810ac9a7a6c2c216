#pragma once
// The few screen-wide services of other areas that the match calls (the ads manager's banner, the
// loading overlay, the match chat). Those areas fill the slots at start-up; an empty slot is skipped.
#include <functional>

namespace sa {

struct MatchHooks {
    static inline std::function<void()> HideBanner;                  // AdsManager.HideBanner
    static inline std::function<void(bool)> ToggleLoadingScreen;     // LoadingScreen.ToggleScreen
    static inline std::function<void(bool)> ToggleChat;              // VantorChatManager.ToggleChat

    static void CallHideBanner() { if (HideBanner) HideBanner(); }
    static void CallToggleLoadingScreen(bool on) { if (ToggleLoadingScreen) ToggleLoadingScreen(on); }
    static void CallToggleChat(bool on) { if (ToggleChat) ToggleChat(on); }
};

}  // namespace sa
