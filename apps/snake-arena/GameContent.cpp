#include "GameContent.h"

#include "platform/engine.h"

namespace sa {

void RegisterGameContent() {
    // The start-up scene until the front end authors the real one: a single root object, so a
    // headless run and the driver have a scene to stand in.
    if (!SceneManager::NameOfBuildIndex(0).empty()) return;
    SceneManager::Register("Startup", 0, [] { GameObject::Create("Startup"); });
}

}  // namespace sa
