#pragma once
// Tells the player what their connection is doing during a match: "Reconnecting…" while the rooms
// client gets its seat back (the match stays on screen), and, once the room is lost for good, why,
// with HOME back to the menu, so a stranded player never faces a frozen arena.
#include <string>

#include "platform/engine_component.h"
#include "platform/engine_object.h"
#include "platform/ui.h"

namespace sa {

class ConnectionNotice final : public Component {
public:
    static constexpr const char* kReconnecting = "Reconnecting…";
    static constexpr const char* kLostPrefix = "The match was lost: ";

    Ref<GameObject> panel;       // shown only while there is something to say
    Ref<Text> messageText;
    Ref<GameObject> homeButton;  // only once the room is lost

    void Update() override;
    void OnHomeButtonClickedHandler();

private:
    void Show(const std::string& message, bool offerHome);
    bool _goingHome = false;
};

}  // namespace sa
