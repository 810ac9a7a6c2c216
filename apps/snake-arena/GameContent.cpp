#include "GameContent.h"

#include "arena/MatchHooks.h"
#include "chat/VantorChatManager.h"
#include "content/ArenaContent.h"
#include "content/FrontendScenes.h"
#include "frontend/LoadingScreen.h"
#include "platform/ads.h"

namespace sa {

void RegisterGameContent() {
    // Start-up (0) and "MainMenu" (1) from the front end; the match scene "GameScene222" (2) and its
    // templates from the arena.
    content::RegisterFrontendScenes();
    ArenaContent::Register();

    // The match reaches the overlay, the banner and the chat only through these slots.
    MatchHooks::ToggleLoadingScreen = [](bool on) { LoadingScreen::ToggleScreen(on); };
    MatchHooks::HideBanner = [] { Ads::HideBanner(); };
    MatchHooks::ToggleChat = [](bool on) {
        if (auto* chat = VantorChatManager::Instance()) chat->ToggleChat(on);
    };
}

}  // namespace sa
