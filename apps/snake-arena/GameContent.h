#pragma once
// Where the game's scenes and templates are registered before the first frame. Each area adds its
// registration call to RegisterGameContent (the authored content lives in src/content/).

namespace sa {

// Registers every scene and template the game knows. Build index 0 is the start-up scene.
void RegisterGameContent();

}  // namespace sa
