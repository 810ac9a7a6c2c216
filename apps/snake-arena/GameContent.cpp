#include "GameContent.h"

#include "content/FrontendScenes.h"

namespace sa {

void RegisterGameContent() {
    // Start-up (0) and "MainMenu" (1). The match scene "GameScene222" (2) comes from the arena
    // through content::RegisterMatchScene.
    content::RegisterFrontendScenes();
}

}  // namespace sa
