#pragma once
// The menu's one-button message box. The close callback stays until the next Show, so every later
// Hide runs it again.
#include <functional>
#include <string>

#include "platform/engine.h"
#include "platform/richtext.h"

namespace sa {

class MessagePopup : public Component {
public:
    Ref<Text> messageText;
    std::function<void()> OnClose;

    void Show(const std::string& message, std::function<void()> onCloseCallback);
    void Hide();
    void OnCloseButtonClickedHandler() { Hide(); }
};

}  // namespace sa
