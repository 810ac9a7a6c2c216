#pragma once
// The front end's authored scenes: the start-up scene (build index 0) and "MainMenu" (index 1); and
// the registration point of the match scene "GameScene222" (index 2), which the arena authors.
#include "platform/engine_scene.h"

namespace sa::content {

void RegisterFrontendScenes();
// The arena calls this with its builder; the menu's play control loads the scene by name.
void RegisterMatchScene(SceneBuilder builder);

// The builders themselves (tests build a scene without going through a load).
void BuildStartupScene();
void BuildMainMenuScene();

// The loading overlay's hints.
const std::vector<std::string>& LoadingHints();

}  // namespace sa::content
