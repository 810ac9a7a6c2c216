/*
 * Polls the network every frame and shows a lost room first, else a running reconnect, else hides
 * the panel; HOME starts the GameManager's menu load.
 */
#include "arena/ConnectionNotice.h"

#include "arena/GameManager.h"
#include "core/Log.h"
#include "net/view/Network.h"

namespace sa {

void ConnectionNotice::Update() {
    const std::string lost = Network::RoomLost();
    if (!lost.empty()) {
        Show(kLostPrefix + lost, true);
    } else if (Network::IsReconnecting()) {
        Show(kReconnecting, false);
    } else if (panel && panel->activeSelf()) {
        panel->SetActive(false);
    }
}

void ConnectionNotice::Show(const std::string& message, const bool offerHome) {
    // Update calls this every frame, so the text is written and logged only when it changes.
    if (messageText && messageText->text() != message) {
        // The reason may carry the service's words: shown as they are, never read as markup.
        messageText->SetPlainText(message);
        log::Info("### ConnectionNotice ### {}", message);
    }
    if (homeButton) homeButton->SetActive(offerHome);
    if (panel && !panel->activeSelf()) panel->SetActive(true);
}

void ConnectionNotice::OnHomeButtonClickedHandler() {
    // The flag is never cleared here, so repeated clicks start a single load.
    if (_goingHome || !GameManager::instance) return;
    _goingHome = true;
    GameManager::instance->StartTask(GameManager::instance->LoadMainMenuScene());
}

}  // namespace sa
