#pragma once
// The menu's play control: hands the display name to the match and switches to the match scene
// behind the overlay.
#include "platform/engine.h"

namespace sa {

class LevelLoader : public Component {
public:
    static constexpr const char* kLogPrefix = "### LOADING GAME SCENE ### Progress: ";

    void OnPlayButtonClickedHandler();
};

}  // namespace sa
