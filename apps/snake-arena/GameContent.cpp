#include "GameContent.h"

#include "content/ArenaContent.h"
#include "platform/engine.h"
#include "profile/DataManager.h"

namespace sa {

void RegisterGameContent() {
    ArenaContent::Register();
    // The start-up scene until the front end authors the real one: a root object and the player
    // data store, so a headless run and the driver have a scene to stand in.
    if (!SceneManager::NameOfBuildIndex(0).empty()) return;
    SceneManager::Register("Startup", 0, [] {
        GameObject::Create("Startup");
        GameObject::Create("DataManager").AddComponent<DataManager>();
    });
}

}  // namespace sa
