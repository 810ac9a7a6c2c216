#pragma once
// Entry points the frame loop and Engine::Reset use inside the engine; not part of the platform.

namespace sa::detail {

void BeginInputFrame(float unscaledDeltaTime);  // applies fed events, updates axes
void ResetInput();
void ResetTemplates();
void ResetPhysics();
void ResetScenes();

}  // namespace sa::detail
