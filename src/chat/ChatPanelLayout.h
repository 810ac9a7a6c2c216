#pragma once
// The chat panel as the match scene places it: the chat client object with its "ChatUI" child, the
// live-chat button "CHAT", the message window with its list, text field, "SEND" and minimise
// controls, and the inactive message entry template.
#include "platform/engine_gameobject.h"

namespace sa {

class VantorChatManager;
class ChatUI;

struct ChatPanelParts {
    VantorChatManager* manager = nullptr;
    ChatUI* panel = nullptr;
};

class ChatPanelLayout {
public:
    // Builds "VantorChat" (with its chat client) under `canvas`, wiring every control.
    static ChatPanelParts Build(Transform& canvas);
};

}  // namespace sa
