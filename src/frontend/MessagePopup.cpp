#include "frontend/MessagePopup.h"

namespace sa {

void MessagePopup::Show(const std::string& message, std::function<void()> onCloseCallback) {
    if (messageText) messageText->SetText(message);
    OnClose = std::move(onCloseCallback);
    gameObject().SetActive(true);
}

void MessagePopup::Hide() {
    gameObject().SetActive(false);
    if (OnClose) {
        const auto callback = OnClose;  // the callback may Show again and replace itself
        callback();
    }
}

}  // namespace sa
